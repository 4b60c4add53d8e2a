/*
 * Shows a description field's HTML as formatted text, lets the user format it, insert non-breaking
 * spaces, symbols and links, and on Save writes the converted HTML back into the field. The menus
 * and toolbar are built from one command table, and both trigger the same slots. Links is shared
 * by the loading conversion, the link dialog and the conversion back to HTML, so ShowModal empties
 * it before each load. DescriptionChanged is set by edits and cleared by loading and applying;
 * closeEvent asks about saving while it is set. The field's key and mouse hooks send edits inside
 * a link to the link dialog through EditingLink, which OpenLinkDialog and ApplyLink both read.
 */
#include "authoring/TfrmHtmlEditor.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QToolBar>
#include <QToolButton>

#include "authoring/EditorIcons.h"
#include "authoring/HtmlEditField.h"
#include "authoring/TfrmLinkInfo.h"
#include "authoring/TfrmSymbols.h"
#include "core/Globals.h"
#include "core/ProgramSettings.h"
#include "ui/BusyGuards.h"
#include "ui/ModalRun.h"
#include "ui/SpellChecker.h"
#include "ui/TextField.h"
#include "ui/WindowPlace.h"
#include "ui_TfrmHtmlEditor.h"

using authoring::IsLinkFormat;

namespace {

// Asked by closeEvent while DescriptionChanged is set: Yes applies first, No discards, any other
// answer keeps the window open.
const char* const kSaveQuestion = "Changes have been made to the description. Do you want to save them before closing?";
// Shown by ApplyLink when a new link's text equals an existing table entry exactly, case included.
const char* const kDuplicateLink = "Duplicate link text is not allowed.  Please modify the link's text field.";

}  // namespace

// The child dialogs are parented to this window; the link dialog's Apply returns ApplyLink's
// result, which is false for a duplicate new link text.
TfrmHtmlEditor::TfrmHtmlEditor(TRichField* description, bool channel, TSpellChecker* checker, QWidget* parent)
    : QMainWindow(parent, Qt::Window),
      ui(std::make_unique<Ui::TfrmHtmlEditor>()),
      description_(description),
      channel_(channel),
      checker_(checker) {
    ui->setupUi(this);
    setObjectName("frmHtmlEditor");
    // Closing only hides the window, so the object survives, the hide ends RunModal's loop and
    // ShowModal can be called again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    dlgMessage = new TMessageDialog(this);
    dlgMessage->setObjectName("dlgMessage");
    frmLinkInfo = new TfrmLinkInfo(this);
    frmLinkInfo->Apply = [this](const QString& text, const QString& url) { return ApplyLink(text, url); };
    frmSymbols = new TfrmSymbols(this);
    frmSymbols->Chosen = [this](const QString& symbol) {
        // A symbol takes the place of the selection; it does not count as a change.
        ui->redHtmlEditor->textCursor().insertText(symbol);
    };
    CreateCommands();
    CreatePopup();
    THtmlEditField* field = ui->redHtmlEditor;
    // The key hook gets true back when the key was turned into a link edit instead of text.
    field->BeforeKey = [this](QKeyEvent* event) { return redHtmlEditorKeyDown(event); };
    field->AfterPress = [this] { redHtmlEditorMouseDown(); };
    field->Popup = [this](const QPoint& at) { pumEdit->popup(at); };
    // Attach here pairs with Detach in the destructor; both are skipped without a checker.
    if (checker_) checker_->Attach(field);
}

TfrmHtmlEditor::~TfrmHtmlEditor() {
    if (checker_) checker_->Detach(ui->redHtmlEditor);
}

THtmlEditField* TfrmHtmlEditor::Editor() const { return ui->redHtmlEditor; }

QAction* TfrmHtmlEditor::Action(const char* name) const { return findChild<QAction*>(name); }

// Menu entries and their toolbar twins, in the toolbar's order.
void TfrmHtmlEditor::CreateCommands() {
    // One row gives a menu action and a toolbar button that share an icon and a slot; `code` is
    // the button's text and names the drawn icon when `icon` is empty.
    struct Command {
        const char* menu;
        const char* action;
        const char* caption;
        const char* button;
        const char* hint;
        const char* code;
        const char* icon;  // a picture of the program's, or empty for a drawn one
        void (TfrmHtmlEditor::*slot)();
    };
    // Rows of one menu must be consecutive, since a new menu is opened whenever the title changes,
    // and the separators depend on the row positions.
    static const Command kCommands[] = {
        {"&File", "mnuFileSave", "&Save", "btnSave", "Apply and Close", "SV", "feed-save", &TfrmHtmlEditor::mnuFileSaveClick},
        {"&File", "mnuFileExit", "E&xit", "btnExit", "Close", "XT", "exit", &TfrmHtmlEditor::mnuFileExitClick},
        {"F&ormat", "mnuFormatNormal", "&Normal", "btnNormal", "Normal", "NL", "", &TfrmHtmlEditor::mnuFormatNormalClick},
        {"F&ormat", "mnuFormatBold", "&Bold", "btnBold", "Bold", "BD", "", &TfrmHtmlEditor::mnuFormatBoldClick},
        {"F&ormat", "mnuFormatItalics", "&Italics", "btnItalic", "Italic", "IS", "", &TfrmHtmlEditor::mnuFormatItalicsClick},
        {"F&ormat", "mnuFormatUnderline", "&Underline", "btnUnderline", "Underline", "UL", "",
         &TfrmHtmlEditor::mnuFormatUnderlineClick},
        {"F&ormat", "mnuFormatBlack", "Blac&k", "btnBlack", "Black", "BK", "", &TfrmHtmlEditor::mnuFormatBlackClick},
        {"F&ormat", "mnuFormatRed", "&Red", "btnRed", "Red", "RD", "", &TfrmHtmlEditor::mnuFormatRedClick},
        {"F&ormat", "mnuFormatGreen", "&Green", "btnGreen", "Green", "GN", "", &TfrmHtmlEditor::mnuFormatGreenClick},
        {"F&ormat", "mnuFormatBlue", "B&lue", "btnBlue", "Blue", "BL", "", &TfrmHtmlEditor::mnuFormatBlueClick},
        {"&Insert", "mnuInsertNbsp", "&Non-breaking Space", "btnNbsp", "Non-breaking space", "NB", "",
         &TfrmHtmlEditor::mnuInsertNbspClick},
        {"&Insert", "mnuInsertSymbol", "&Symbol", "btnSymbol", "Symbol", "SY", "", &TfrmHtmlEditor::mnuInsertSymbolClick},
        {"&Insert", "mnuInsertLink", "&Link", "btnLink", "Link", "LK", "", &TfrmHtmlEditor::mnuInsertLinkClick},
    };
    QMenu* menu = nullptr;
    QString menuTitle;
    int index = 0;
    for (const Command& c : kCommands) {
        // For example "F&ormat" opens a menu named "mnuFormat", the ampersand removed from the
        // object name only.
        if (menuTitle != QLatin1StringView(c.menu)) {
            menuTitle = QLatin1StringView(c.menu);
            menu = ui->mnuHtmlEditor->addMenu(menuTitle);
            menu->setObjectName(QStringLiteral("mnu") + QString(menuTitle).remove('&'));
        }
        // "feed-save" loads ":/icons/feed-save"; an empty name draws the icon from the code, such
        // as "NL".
        const QIcon icon = *c.icon ? QIcon(QStringLiteral(":/icons/%1").arg(QLatin1StringView(c.icon)))
                                   : authoring::FormatIcon(QLatin1StringView(c.code));
        QAction* action = menu->addAction(icon, QString::fromLatin1(c.caption));
        action->setObjectName(c.action);
        action->setIconVisibleInMenu(false);
        connect(action, &QAction::triggered, this, c.slot);
        // The groups of the toolbar: Save, Exit | formats | colours | inserts.
        if (index == 2 || index == 6 || index == 10) ui->tlbHtmlEditor->addSeparator();
        // Buttons take no focus, so clicking one leaves the caret and selection in the editor for
        // the slot to use.
        auto* button = new QToolButton(this);
        button->setObjectName(c.button);
        button->setIcon(icon);
        button->setText(QString::fromLatin1(c.code));
        button->setToolTip(QString::fromLatin1(c.hint));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        ui->tlbHtmlEditor->addWidget(button);
        connect(button, &QToolButton::clicked, this, c.slot);
        ++index;
    }
}

void TfrmHtmlEditor::CreatePopup() {
    // Shown by the field's Popup hook at the point it passes.
    pumEdit = new QMenu(this);
    pumEdit->setObjectName("pumEdit");
    auto add = [this](const char* name, const QString& caption, const char* icon, void (TfrmHtmlEditor::*slot)()) {
        QAction* a = pumEdit->addAction(QIcon(QStringLiteral(":/icons/%1").arg(QLatin1StringView(icon))), caption);
        a->setObjectName(name);
        if (slot) connect(a, &QAction::triggered, this, slot);
        return a;
    };
    // Undo and the separator after it stay hidden, yet Undo can still be found by name through
    // Action and still focuses the editor and undoes.
    QAction* undo = add("mnuUndo", "Undo", "edit-undo", nullptr);
    connect(undo, &QAction::triggered, this, [this] {
        ui->redHtmlEditor->setFocus();
        ui->redHtmlEditor->undo();
    });
    undo->setVisible(false);
    pumEdit->addSeparator()->setVisible(false);
    add("mnuCut", "Cut", "edit-cut", &TfrmHtmlEditor::mnuCutClick);
    add("mnuCopy", "Copy", "edit-copy", &TfrmHtmlEditor::mnuCopyClick);
    add("mnuPaste", "Paste", "edit-paste", &TfrmHtmlEditor::mnuPasteClick);
    add("mnuDelete", "Delete", "edit-delete", &TfrmHtmlEditor::mnuDeleteClick);
    pumEdit->addSeparator();
    add("mnuSelectAll", "Select All", "edit-select-all", &TfrmHtmlEditor::mnuSelectAllClick);
}

// --- Showing and closing -------------------------------------------------------------

void TfrmHtmlEditor::ShowModal() {
    // Links is emptied first so that it holds only the links this description appends while
    // loading; everything is loaded and placed before the modal loop starts.
    setWindowTitle(channel_ ? "Feed Description HTML Editor" : "Item Description HTML Editor");
    Links = {};
    LoadDescription();
    PlaceWindow();
    ui::RunModal(this, ModalScript);
}

void TfrmHtmlEditor::LoadDescription() {
    THtmlEditField* field = ui->redHtmlEditor;
    field->clear();
    field->setCurrentCharFormat(authoring::PlainFormat());
    // Without a field the editor loads an empty text.
    authoring::LoadHtml(description_ ? description_->Text() : QString(), Links, *field->document());
    // Loading is not a user edit: undo cannot reach the cleared state, and the changed flag starts
    // false.
    field->document()->clearUndoRedoStacks();
    field->moveCursor(QTextCursor::Start);
    DescriptionChanged = false;
}

void TfrmHtmlEditor::ApplyDescription() {
    QString html;
    {
        ui::WaitCursor wait;
        // The wait cursor lasts only for the conversion, which can take time on a long text.
        html = authoring::RichTextToHtml(*ui->redHtmlEditor->document(), Links);
    }
    // The field is written, and the feed marked changed, only when the HTML differs; the flag is
    // cleared either way.
    if (description_ && description_->Text() != html) {
        description_->SetText(html);
        description_->document()->setModified(true);
        core::FeedChanged = true;
    }
    DescriptionChanged = false;
}

void TfrmHtmlEditor::PlaceWindow() {
    ui::RestoreWindowPlace(this, core::Settings->Place("htmlEdit"), true);
}

void TfrmHtmlEditor::StoreWindowPlace() {
    ui::StoreWindowPlace(this, core::Settings->Place("htmlEdit"));
}

void TfrmHtmlEditor::closeEvent(QCloseEvent* event) {
    // The place is stored before the question, so it is kept even when the close is then
    // cancelled.
    StoreWindowPlace();
    if (DescriptionChanged) {
        switch (dlgMessage->Execute(TMsgKind::Warning, TMsgButtons::YesNoCancel, kSaveQuestion)) {
            case TMsgResult::Yes: ApplyDescription(); break;
            case TMsgResult::No: break;
            // Cancel, or closing the question, ignores the event, so the window stays visible and
            // the modal loop goes on.
            default: event->ignore(); return;
        }
    }
    event->accept();
}

void TfrmHtmlEditor::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // On becoming active again, after the link or symbol dialog for instance, the editor is
    // repainted and given the focus.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        ui->redHtmlEditor->viewport()->update();
        ui->redHtmlEditor->setFocus(Qt::ActiveWindowFocusReason);
    }
}

// --- Commands -------------------------------------------------------------------------

void TfrmHtmlEditor::mnuFileSaveClick() {
    // Applying first clears DescriptionChanged, so the close that follows asks nothing.
    ApplyDescription();
    close();
}

void TfrmHtmlEditor::mnuFileExitClick() { close(); }

void TfrmHtmlEditor::MergeFormat(const QTextCharFormat& format) {
    // Merges into the selection, or into the format for the next typed text; the flag is set even
    // when nothing differs.
    ui->redHtmlEditor->mergeCurrentCharFormat(format);
    DescriptionChanged = true;
}

void TfrmHtmlEditor::mnuFormatNormalClick() {
    // Only weight, italic, underline and strike-out are reset; colour and any link address are
    // left as they are.
    QTextCharFormat format;
    format.setFontWeight(QFont::Normal);
    format.setFontItalic(false);
    format.setFontUnderline(false);
    format.setFontStrikeOut(false);
    MergeFormat(format);
}

void TfrmHtmlEditor::mnuFormatBoldClick() {
    QTextCharFormat format;
    format.setFontWeight(QFont::Bold);
    MergeFormat(format);
}

void TfrmHtmlEditor::mnuFormatItalicsClick() {
    QTextCharFormat format;
    format.setFontItalic(true);
    MergeFormat(format);
}

void TfrmHtmlEditor::mnuFormatUnderlineClick() {
    QTextCharFormat format;
    format.setFontUnderline(true);
    MergeFormat(format);
}

// A colour, or the default one for nullptr, over the selection or for the
// text typed next; each piece of the selection keeps its other formatting.
void TfrmHtmlEditor::SetColour(const QColor* colour) {
    THtmlEditField* field = ui->redHtmlEditor;
    QTextCursor cursor = field->textCursor();
    auto recolour = [colour](QTextCharFormat format) {
        if (colour) format.setForeground(*colour);
        else format.clearForeground();
        return format;
    };
    if (!cursor.hasSelection()) {
        field->setCurrentCharFormat(recolour(field->currentCharFormat()));
        DescriptionChanged = true;
        return;
    }
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    // The pieces are recoloured as one edit block, so a single undo restores them all.
    cursor.beginEditBlock();
    int position = start;
    // setCharFormat replaces a whole format, so each run of equal formatting gets its own format
    // with only the colour changed; e.g. a selection 10..20 bold up to 15 takes two passes, 10..15
    // and 15..20.
    while (position < end) {
        // One piece of the same formatting at a time.
        const QTextCharFormat format = FormatOfCharAt(position);
        int next = position + 1;
        while (next < end && FormatOfCharAt(next) == format) ++next;
        QTextCursor piece(field->document());
        piece.setPosition(position);
        piece.setPosition(next, QTextCursor::KeepAnchor);
        piece.setCharFormat(recolour(format));
        position = next;
    }
    cursor.endEditBlock();
    DescriptionChanged = true;
}

void TfrmHtmlEditor::mnuFormatBlackClick() { SetColour(nullptr); }
void TfrmHtmlEditor::mnuFormatRedClick() { SetColour(&authoring::kRed); }
void TfrmHtmlEditor::mnuFormatGreenClick() { SetColour(&authoring::kGreen); }
void TfrmHtmlEditor::mnuFormatBlueClick() { SetColour(&authoring::kBlue); }

void TfrmHtmlEditor::mnuInsertNbspClick() {
    THtmlEditField* field = ui->redHtmlEditor;
    // A non-breaking space is a space struck out; the conversion back writes "&nbsp;" for it. It
    // replaces any selection.
    QTextCharFormat struck = field->currentCharFormat();
    struck.setFontStrikeOut(true);
    QTextCursor cursor = field->textCursor();
    cursor.insertText(QStringLiteral(" "), struck);
    field->setTextCursor(cursor);
    // Text typed after it is unformatted apart from its colour, so the strike-out does not spread
    // to the next characters.
    QTextCharFormat plain = field->currentCharFormat();
    plain.setFontWeight(QFont::Normal);
    plain.setFontItalic(false);
    plain.setFontUnderline(false);
    plain.setFontStrikeOut(false);
    field->setCurrentCharFormat(plain);
    DescriptionChanged = true;
}

void TfrmHtmlEditor::mnuInsertSymbolClick() { frmSymbols->ShowModal(); }

void TfrmHtmlEditor::mnuInsertLinkClick() { OpenLinkDialog(); }

void TfrmHtmlEditor::mnuCutClick() {
    ui->redHtmlEditor->setFocus();
    ui->redHtmlEditor->cut();
}

void TfrmHtmlEditor::mnuCopyClick() {
    ui->redHtmlEditor->setFocus();
    ui->redHtmlEditor->copy();
}

void TfrmHtmlEditor::mnuPasteClick() {
    ui->redHtmlEditor->setFocus();
    ui->redHtmlEditor->paste();
}

void TfrmHtmlEditor::mnuDeleteClick() {
    ui->redHtmlEditor->setFocus();
    ui->redHtmlEditor->textCursor().removeSelectedText();
}

void TfrmHtmlEditor::mnuSelectAllClick() {
    ui->redHtmlEditor->setFocus();
    ui->redHtmlEditor->selectAll();
}

// --- Links ------------------------------------------------------------------------------

int TfrmHtmlEditor::TextEnd() const { return ui->redHtmlEditor->document()->characterCount() - 1; }

// The fragment walk finds the run holding `position`; a position past the document gives an empty
// format. E.g. a block "abc" at 0 has length 4, so position 3 is its line end and takes the next
// block's format, or an empty one on the last line.
QTextCharFormat TfrmHtmlEditor::FormatOfCharAt(int position) const {
    const QTextDocument* doc = ui->redHtmlEditor->document();
    const QTextBlock block = doc->findBlock(position);
    if (!block.isValid()) return {};
    if (position == block.position() + block.length() - 1) {
        // The line end: its formatting is the next line's.
        return block.next().isValid() ? block.next().charFormat() : QTextCharFormat();
    }
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (position >= f.position() && position < f.position() + f.length()) return f.charFormat();
    }
    return {};
}

bool TfrmHtmlEditor::LinkBefore(int position) const {
    // Position 0 has no character before it.
    return position > 0 && IsLinkFormat(FormatOfCharAt(position - 1));
}

bool TfrmHtmlEditor::redHtmlEditorKeyDown(QKeyEvent* event) {
    THtmlEditField* field = ui->redHtmlEditor;
    const int key = event->key();
    // Backspace and Enter count as typing even without text; Delete, Escape, Tab and Backtab do
    // not, even when they carry text.
    const bool producesCharacter =
        key == Qt::Key_Backspace || key == Qt::Key_Return || key == Qt::Key_Enter ||
        (!event->text().isEmpty() && key != Qt::Key_Delete && key != Qt::Key_Escape && key != Qt::Key_Tab &&
         key != Qt::Key_Backtab);
    // Typing never continues a non-breaking space.
    QTextCursor cursor = field->textCursor();
    // The strike-out is dropped without a selection or for a typed character, so a space typed
    // after a non-breaking one is a normal space.
    if (!cursor.hasSelection() || producesCharacter) {
        QTextCharFormat unstruck;
        unstruck.setFontStrikeOut(false);
        field->mergeCurrentCharFormat(unstruck);
    }
    // Other keys go on to the field unchanged.
    if (!producesCharacter) return false;
    DescriptionChanged = true;
    if (!IsLinkFormat(field->currentCharFormat())) return false;
    const int caret = cursor.position();
    // TextEnd is the character count less the final paragraph separator, e.g. 3 for "abc".
    const bool atEnd = caret >= TextEnd();
    const bool atStart = caret == 0 && !cursor.hasSelection();
    // With a link "abc" at 5..8, caret 6 has link format before and after it, so the dialog opens;
    // at caret 8 the character at 8 is not a link, so typing continues plainly.
    if (!atEnd && !atStart && IsLinkFormat(FormatOfCharAt(caret))) {
        // Inside a link: the key edits the link instead.
        EditingLink = true;
        OpenLinkDialog();
        EditingLink = false;
        // The key is reported as handled, so it is not typed into the link.
        return true;
    }
    // At either end of a link the text typed is plain.
    QTextCharFormat plain = authoring::PlainFormat();
    field->setCurrentCharFormat(plain);
    return false;
}

void TfrmHtmlEditor::redHtmlEditorMouseDown() {
    THtmlEditField* field = ui->redHtmlEditor;
    const QTextCursor cursor = field->textCursor();
    const int caret = cursor.position();
    // Only a caret with link text on both sides opens the dialog; a click at either edge of a
    // link, or at the very start or end, does nothing.
    if (!IsLinkFormat(cursor.charFormat())) return;
    if (caret >= TextEnd() || (caret == 0 && !cursor.hasSelection())) return;
    if (!IsLinkFormat(FormatOfCharAt(caret))) return;
    EditingLink = true;
    OpenLinkDialog();
    EditingLink = false;
}

void TfrmHtmlEditor::OpenLinkDialog() {
    THtmlEditField* field = ui->redHtmlEditor;
    frmLinkInfo->move(pos() + QPoint(50, 100));
    QString text;
    QString url = QStringLiteral("http://");
    // Cleared so that a new link cannot match an old entry in ApplyLink.
    editedText_.clear();
    editedUrl_.clear();
    if (!EditingLink) {
        text = field->textCursor().selectedText();
    } else {
        // Select the whole link around the caret.
        const int end = TextEnd();
        // With "abc" at 5..8 and caret 6, the forward loop stops at 9, the step back gives 8, and
        // the backward loop stops at 5, selecting exactly "abc"; the first step moves a caret that
        // has no link before it into the link.
        int p = field->textCursor().position();
        if (!LinkBefore(p) && p < end) ++p;
        while (LinkBefore(p) && p < end) ++p;
        if (!LinkBefore(p)) --p;
        const int linkEnd = p;
        while (LinkBefore(p) && p > 0) --p;
        QTextCursor selection(field->document());
        selection.setPosition(p);
        selection.setPosition(linkEnd, QTextCursor::KeepAnchor);
        field->setTextCursor(selection);
        text = selection.selectedText();
        // The address the link carries, else the table's for its text.
        const QTextCharFormat format = FormatOfCharAt(p);
        const int entry = Links.Find(text, Qt::CaseInsensitive);
        if (format.hasProperty(QTextFormat::AnchorHref)) url = format.anchorHref();
        else if (entry >= 0) url = Links.LinkUrls[entry];
        // Kept so that ApplyLink can find and replace this link's table entry.
        editedText_ = text;
        editedUrl_ = url;
    }
    frmLinkInfo->ShowModal(text, url);
}

bool TfrmHtmlEditor::ApplyLink(const QString& text, const QString& url) {
    // Only new links are checked for a duplicate text; an edited link may keep its own text.
    if (!EditingLink && Links.Find(text, Qt::CaseSensitive) >= 0) {
        frmLinkInfo->dlgMessage->Execute(TMsgKind::Error, TMsgButtons::Ok, kDuplicateLink);
        return false;
    }
    THtmlEditField* field = ui->redHtmlEditor;
    QTextCursor cursor = field->textCursor();
    // The selection is replaced by the text in link format as one undo step, and the caret ends
    // after it, e.g. start 5 and "abc" give caret 8.
    const int start = cursor.selectionStart();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    cursor.insertText(text, authoring::LinkFormat(url));
    cursor.endEditBlock();
    cursor.setPosition(start + static_cast<int>(text.size()));
    field->setTextCursor(cursor);
    // An edited link takes the place of its old entry.
    int entry = -1;
    if (EditingLink) {
        for (int i = 0; i < Links.Count(); ++i) {
            // The entry must match both the text and the address the dialog opened with; when none
            // matches, for instance because the address came from the link's anchor, the link is
            // appended instead.
            if (Links.LinkTexts[i] == editedText_ && Links.LinkUrls[i] == editedUrl_) {
                entry = i;
                break;
            }
        }
    }
    if (entry >= 0) {
        Links.LinkTexts[entry] = text;
        Links.LinkUrls[entry] = url;
    } else {
        Links.Append(text, url);
    }
    DescriptionChanged = true;
    return true;
}
