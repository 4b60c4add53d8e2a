#pragma once
// The tool bar of a tool window (source, export, preferences): fixed in place,
// icons of 22 pixels with their captions beside them.

#include <QAction>
#include <QIcon>
#include <QString>
#include <QToolBar>
#include <QToolButton>

class QMainWindow;

namespace ui {

// The program's icon of that name (a resource alias under :/icons).
QIcon Glyph(const char* name);

// Adds the window's tool bar, titled `title`, with the object name `name`.
QToolBar* AddToolWindowBar(QMainWindow* window, const QString& title, const QString& name);

// Adds a button with the icon `glyph` and `caption` (its tool tip too) that
// calls `onClick` on `window`; returns the button, named `name`.
template <class Window>
QToolButton* AddToolButton(QToolBar* bar, Window* window, const char* name, const char* glyph, const char* caption,
                           void (Window::*onClick)()) {
    QAction* action = bar->addAction(Glyph(glyph), QString::fromUtf8(caption));
    action->setToolTip(QString::fromUtf8(caption));
    QObject::connect(action, &QAction::triggered, window, onClick);
    auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

}  // namespace ui
