/*
 * Sets up the HTML editor's text field and passes its key, press and right-click events to
 * optional callbacks that the owner assigns. It also copies the active selection colours into the
 * inactive ones.
 */
#include "authoring/HtmlEditField.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>

THtmlEditField::THtmlEditField(QWidget* parent) : TRichField(parent) {
    SetMode(FieldMode::MultiLine);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(14);
    setFont(font);
    document()->setDefaultFont(font);
    // The selection stays visible while another window has the focus.
    QPalette p = palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(p);
}

void THtmlEditField::keyPressEvent(QKeyEvent* event) {
    // A key that BeforeKey reports as handled never reaches the base field.
    if (BeforeKey && BeforeKey(event)) {
        event->accept();
        return;
    }
    TRichField::keyPressEvent(event);
}

void THtmlEditField::mousePressEvent(QMouseEvent* event) {
    // The base handler runs first, so the caret has already moved when AfterPress runs.
    TRichField::mousePressEvent(event);
    if ((event->button() == Qt::LeftButton || event->button() == Qt::MiddleButton) && AfterPress) AfterPress();
}

void THtmlEditField::contextMenuEvent(QContextMenuEvent* event) {
    if (Popup) Popup(event->globalPos());
    // The event is accepted even when no Popup is set, so the base context menu never opens.
    event->accept();
}
