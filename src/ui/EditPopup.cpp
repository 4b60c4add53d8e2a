/*
 * Builds one edit menu per window and routes its six entries to whichever rich field is the
 * current target. The constructor creates the menu with one action per entry, each wired to its
 * click slot, and ties the menu's aboutToShow signal to UpdateEnabling, so the entries match the
 * target's state each time the menu opens. PopupEditMenu or SetPopupTarget sets the target before
 * a choice arrives. Every click slot then goes through FocusTarget, which gives the field the
 * focus first; because target_ is a QPointer, it reads as null once the field is destroyed.
 */
#include "ui/EditPopup.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTextCursor>
#include <QTextDocument>

#include "ui/TextField.h"

TEditPopup::TEditPopup(QWidget* window) : QObject(window) {
    setObjectName(QStringLiteral("TEditPopup"));
    menu_ = new QMenu(window);
    // With a window, the menu is the window's child and goes with it; with no window, the menu has
    // no parent, so the destructor must delete it.
    ownsMenu_ = window == nullptr;
    menu_->setObjectName(QStringLiteral("pumEdit"));

    // Each action gets an object name so it can be looked up by name, and its triggered signal
    // runs the matching slot of this object.
    const auto addEntry = [this](const char* name, const QString& text, void (TEditPopup::*handler)()) {
        QAction* action = menu_->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    mnuUndo = addEntry("mnuUndo", QStringLiteral("Undo"), &TEditPopup::mnuUndoClick);
    menu_->addSeparator();
    mnuCut = addEntry("mnuCut", QStringLiteral("Cut"), &TEditPopup::mnuCutClick);
    mnuCopy = addEntry("mnuCopy", QStringLiteral("Copy"), &TEditPopup::mnuCopyClick);
    mnuPaste = addEntry("mnuPaste", QStringLiteral("Paste"), &TEditPopup::mnuPasteClick);
    mnuDelete = addEntry("mnuDelete", QStringLiteral("Delete"), &TEditPopup::mnuDeleteClick);
    menu_->addSeparator();
    mnuSelectAll = addEntry("mnuSelectAll", QStringLiteral("Select All"), &TEditPopup::mnuSelectAllClick);

    connect(menu_, &QMenu::aboutToShow, this, &TEditPopup::UpdateEnabling);
}

TEditPopup::~TEditPopup() {
    // menu_ is a QPointer, so a menu already destroyed elsewhere reads as null here, and deleting
    // null does nothing.
    if (ownsMenu_) delete menu_;
}

TEditPopup* TEditPopup::OfWindow(const QWidget* window) {
    // Direct children only: a dialog owned by this window has its own pop-up.
    return window ? window->findChild<TEditPopup*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// A pop-up made here belongs to the field's window and goes with it, so it
// never outlives the widgets it acts on.
TEditPopup* TEditPopup::ForField(TRichField* field) {
    QWidget* window = field->window();
    // Reusing the existing pop-up keeps one per window: a second field in the same window shares
    // it and only changes the target.
    if (TEditPopup* popup = OfWindow(window)) return popup;
    return new TEditPopup(window);
}

void TEditPopup::SetPopupTarget(TRichField* target) {
    target_ = target;
}

void TEditPopup::PopupEditMenu(TRichField* target, const QPoint& globalPos) {
    target_ = target;
    // popup() returns at once; the chosen slot runs later and acts on whatever target_ holds by
    // then.
    if (menu_) menu_->popup(globalPos);
}

void TEditPopup::UpdateEnabling() {
    if (!menu_) return;
    const TRichField* target = target_;
    // Copy needs only a selection, so it stays enabled in a read-only field; Undo, Cut, Delete and
    // Paste also need the field to be editable.
    const bool editable = target && !target->isReadOnly();
    const bool selection = target && target->textCursor().hasSelection();
    mnuUndo->setEnabled(editable && target->document()->isUndoAvailable());
    mnuCut->setEnabled(editable && selection);
    mnuCopy->setEnabled(selection);
    mnuDelete->setEnabled(editable && selection);
    mnuSelectAll->setEnabled(target && !target->document()->isEmpty());
    // Paste is enabled only when the clipboard offers non-empty plain text.
    mnuPaste->setEnabled(editable && !QApplication::clipboard()->text().isEmpty());
}

TRichField* TEditPopup::FocusTarget() {
    if (target_) target_->setFocus(Qt::OtherFocusReason);
    return target_;
}

void TEditPopup::mnuUndoClick() {
    if (TRichField* target = FocusTarget()) target->undo();
}

void TEditPopup::mnuCutClick() {
    if (TRichField* target = FocusTarget()) target->cut();
}

void TEditPopup::mnuCopyClick() {
    if (TRichField* target = FocusTarget()) target->copy();
}

// The field cleans what it is given, whichever way the paste arrives.
void TEditPopup::mnuPasteClick() {
    TRichField* target = FocusTarget();
    // The read-only check is repeated because the slot is public and can run without the menu's
    // enabling having been applied.
    if (target && !target->isReadOnly()) target->paste();
}

void TEditPopup::mnuDeleteClick() {
    TRichField* target = FocusTarget();
    if (!target || target->isReadOnly()) return;
    // The edit is made on a copy of the field's cursor and written back, so the caret stays where
    // the selection was; with no selection, nothing is removed.
    QTextCursor cursor = target->textCursor();
    cursor.removeSelectedText();
    target->setTextCursor(cursor);
}

void TEditPopup::mnuSelectAllClick() {
    if (TRichField* target = FocusTarget()) target->selectAll();
}
