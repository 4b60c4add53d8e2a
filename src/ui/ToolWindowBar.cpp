/*
 * Builds the icons and the fixed, non-floating tool bar of a tool window, whose buttons show
 * 22-pixel icons with their captions beside them.
 */
#include "ui/ToolWindowBar.h"

#include <QMainWindow>
#include <QSize>

namespace ui {

QIcon Glyph(const char* name) { return QIcon(QStringLiteral(":/icons/") + QLatin1String(name)); }

QToolBar* AddToolWindowBar(QMainWindow* window, const QString& title, const QString& name) {
    QToolBar* bar = window->addToolBar(title);
    bar->setObjectName(name);
    bar->setIconSize(QSize(22, 22));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return bar;
}

}  // namespace ui
