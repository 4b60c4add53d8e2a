// The shared text field and its edit pop-up, driven with real key and focus
// events on the offscreen platform.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMimeData>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ui/EditPopup.h"
#include "ui/TextField.h"
#include "support/QtPrinters.h"
#include "../support/CaseNames.h"


namespace {
using test_support::operator<<;

// Counts the Enter key presses that reach the widget it watches.
class EnterWatcher : public QObject {
public:
    // Counts Return or keypad Enter presses with Control held that reach the window.
    int ctrlEnterPresses = 0;

protected:
    // Installed on the window, so it sees only key events sent to the window itself. One arrives
    // there when the focused field ignores the key and Qt passes it up to the parent. Returning
    // the base result lets the event go on.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                (key->modifiers() & Qt::ControlModifier)) {
                ++ctrlEnterPresses;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

// A zero length leaves a plain caret at `start`. setTextCursor is needed because textCursor()
// returns a copy.
void Select(TRichField* field, int start, int length) {
    QTextCursor cursor = field->textCursor();
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    field->setTextCursor(cursor);
}

// An empty text means an empty clipboard, so table cases write "" for "nothing to paste".
void SetClipboard(const QString& text) {
    if (text.isEmpty())
        QApplication::clipboard()->clear();
    else
        QApplication::clipboard()->setText(text);
}

// Finds a pop-up entry by its object name, such as "mnuPaste", among the menu's children.
QAction* Entry(const TEditPopup& popup, const char* name) {
    return popup.Menu()->findChild<QAction*>(QString::fromLatin1(name));
}

// A window with two single-line fields, a description and its edit pop-up.
class TextFieldTest : public testing::Test {
protected:
    // Puts three fields in a shown window: title and link are single-line, description uses HTML
    // breaks, and the object names appear in traces. The pop-up is parented to the window, which
    // is how TEditPopup::ForField finds it for these fields.
    void SetUp() override {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        title = new TRichField(window.get());
        title->setObjectName(QStringLiteral("edtTitle"));
        link = new TRichField(window.get());
        link->setObjectName(QStringLiteral("edtLink"));
        description = new TRichField(window.get());
        description->setObjectName(QStringLiteral("edtDescription"));
        description->SetMode(FieldMode::MultiLineHtmlBreaks);
        layout->addWidget(title);
        layout->addWidget(link);
        layout->addWidget(description);
        popup = new TEditPopup(window.get());
        // Installed before the window is shown, so every Ctrl+Enter that reaches the window during
        // a test is counted.
        window->installEventFilter(&enterWatcher);
        window->resize(400, 300);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    void TearDown() override {
        // A test may leave the menu open, so it is hidden before the window and the pop-up it owns
        // are destroyed.
        if (popup && popup->Menu()) popup->Menu()->hide();
        // Destroys the window here, while enterWatcher still exists as its event filter.
        // enterWatcher is declared after window, so member destruction alone would destroy it
        // first.
        window.reset();
        QApplication::clipboard()->clear();
    }

    // Single-line cases use the title. Every other mode is set on the description, so one fixture
    // serves each case's mode.
    TRichField* FieldFor(FieldMode mode) {
        if (mode == FieldMode::SingleLine) return title;
        description->SetMode(mode);
        return description;
    }

    // Gives `field` the focus.
    void Focus(TRichField* field) {
        // Focus reaches the field at once because the window is already active.
        field->setFocus(Qt::OtherFocusReason);
        // A fatal failure here only returns from Focus; the calling test then goes on with its own
        // checks.
        ASSERT_TRUE(field->hasFocus());
    }

    std::unique_ptr<QWidget> window;
    EnterWatcher enterWatcher;
    TRichField* title = nullptr;
    TRichField* link = nullptr;
    TRichField* description = nullptr;
    TEditPopup* popup = nullptr;
};

// ---- Text and SetText ------------------------------------------------------

TEST_F(TextFieldTest, SetTextIsNoUserChange) {
    // The typed key leaves an undo step first, so the checks below show that SetText clears it as
    // well as the modified flag.
    title->SetText(QStringLiteral("typed"));
    QTest::keyClicks(title, QStringLiteral("x"));
    ASSERT_TRUE(title->document()->isUndoAvailable());
    title->SetText(QStringLiteral("Feed title"));
    EXPECT_EQ(title->Text(), QStringLiteral("Feed title"));
    EXPECT_FALSE(title->document()->isUndoAvailable());
    EXPECT_FALSE(title->document()->isModified());
}

struct LineEndCase {
    std::string name;
    FieldMode mode;
    // The value as stored, with its original line ends.
    QString given;
    QString afterEdit;  // the text after typing "!" at its end
};

// Failing table cases print their name, not their bytes.
void PrintTo(const LineEndCase& c, std::ostream* os) {
    *os << c.name;
}

class TextFieldLineEndTest : public TextFieldTest, public testing::WithParamInterface<LineEndCase> {};

// A value is read back exactly as it was shown; once edited, lines are joined
// with CR LF whatever line ends the value had.
TEST_P(TextFieldLineEndTest, ShownValueReadsBackUnchangedUntilEdited) {
    const LineEndCase& c = GetParam();
    // For any mode but SingleLine, FieldFor changes the description's mode before the text goes
    // in.
    TRichField* field = FieldFor(c.mode);
    field->SetText(c.given);
    EXPECT_EQ(field->Text(), c.given);
    Focus(field);
    field->moveCursor(QTextCursor::End);
    QTest::keyClicks(field, QStringLiteral("!"));
    EXPECT_EQ(field->Text(), c.afterEdit);
    // The single undo must restore the exact given text, original line ends included, not the CR
    // LF form.
    field->undo();
    EXPECT_EQ(field->Text(), c.given);
}

// "a\rb\r" has a trailing CR, which makes an empty last line: after typing, both breaks come back
// as CR LF and "!" lands on that empty line. A single-line field given an LF keeps the break and
// writes it as CR LF, and a non-breaking space stays as it is.
INSTANTIATE_TEST_SUITE_P(
    Field, TextFieldLineEndTest,
    testing::ValuesIn(std::vector<LineEndCase>{
        {"DescriptionCrLf", FieldMode::MultiLineHtmlBreaks, "a<br>\r\nb", "a<br>\r\nb!"},
        {"DescriptionLf", FieldMode::MultiLineHtmlBreaks, "a<br>\nb", "a<br>\r\nb!"},
        {"MultiLineCr", FieldMode::MultiLine, "a\rb\r", "a\r\nb\r\n!"},
        {"SingleLineHoldingLf", FieldMode::SingleLine, "a\nb", "a\r\nb!"},
        {"SingleLineNonBreakingSpace", FieldMode::SingleLine, QString::fromUtf8("a\u00a0b"),
         QString::fromUtf8("a\u00a0b!")},
    }),
    [](const auto& info) { return info.param.name; });

// ---- Paste clean-up --------------------------------------------------------

enum class PasteBy { CtrlV, ShiftInsert, PopupPaste, SentShiftInsert };

// One paste: the field's starting text, the part selected, how the paste is started and the text
// the field must end with.
struct PasteCase {
    std::string name;
    FieldMode mode;
    PasteBy by;
    QString before;
    int selectStart;
    int selectLength;
    QString clipboard;
    QString after;
};

void PrintTo(const PasteCase& c, std::ostream* os) {
    *os << c.name;
}

class TextFieldPasteTest : public TextFieldTest, public testing::WithParamInterface<PasteCase> {};

// The pasted text replaces the selection, nothing stays selected, and one undo returns the field
// to its text before the paste.
TEST_P(TextFieldPasteTest, CleansReplacesSelectionInOneUndoStep) {
    const PasteCase& c = GetParam();
    TRichField* field = FieldFor(c.mode);
    field->SetText(c.before);
    Focus(field);
    Select(field, c.selectStart, c.selectLength);
    SetClipboard(c.clipboard);
    switch (c.by) {
        case PasteBy::CtrlV: QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier); break;
        case PasteBy::ShiftInsert: QTest::keyClick(field, Qt::Key_Insert, Qt::ShiftModifier); break;
        case PasteBy::PopupPaste:
            Focus(link);  // the entry acts on the field clicked, not the focused one
            // Opening the menu over the field makes that field the pop-up target. The menu is
            // hidden before the entry is triggered, as a click would close it.
            popup->PopupEditMenu(field, field->mapToGlobal(QPoint(5, 5)));
            ASSERT_TRUE(Entry(*popup, "mnuPaste")->isEnabled());
            popup->Menu()->hide();
            Entry(*popup, "mnuPaste")->trigger();
            // The entry moves the focus back to the field it acted on.
            EXPECT_TRUE(field->hasFocus());
            break;
        case PasteBy::SentShiftInsert: {
            // What the window's Edit menu does: a key event to the focused control.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Insert, Qt::ShiftModifier);
            // Sent straight to whatever has focus, so the key goes through the field's own
            // handling like a real press.
            QApplication::sendEvent(QApplication::focusWidget(), &press);
            break;
        }
    }
    EXPECT_EQ(field->Text(), c.after);
    EXPECT_FALSE(field->textCursor().hasSelection());
    field->undo();
    EXPECT_EQ(field->Text(), c.before);
    // SetText left no history, so any undo step still left over means the cleaning was a step
    // separate from the insert.
    EXPECT_FALSE(field->document()->isUndoAvailable()) << "the paste took more than one undo step";
}

// A break written in capitals followed by CR LF, then a closing paragraph tag. Traced through the
// cases: the break becomes one line break and "</p>" becomes two. A single-line field therefore
// gets "a b  c", one space per break; a description gets "a<br>\r\nb<br>\r\n<br>\r\nc"; a plain
// multi-line field gets CR LF pairs.
const QString kMessy = QStringLiteral("a<BR>\r\nb</p>c");

// In the last case the escapes are split into separate literals because a hex escape runs on
// through the hex digits that follow. Written together, "\x01b" would be one character instead of
// a control character followed by "b". The control characters and U+FFFE are all dropped from the
// paste.
INSTANTIATE_TEST_SUITE_P(
    Field, TextFieldPasteTest,
    testing::ValuesIn(std::vector<PasteCase>{
        {"SingleLineCtrlV", FieldMode::SingleLine, PasteBy::CtrlV, "[xx]", 1, 2, kMessy, "[a b  c]"},
        {"SingleLineShiftInsert", FieldMode::SingleLine, PasteBy::ShiftInsert, "[xx]", 1, 2, kMessy,
         "[a b  c]"},
        {"SingleLinePopup", FieldMode::SingleLine, PasteBy::PopupPaste, "[xx]", 1, 2, kMessy,
         "[a b  c]"},
        {"SingleLineEditMenuKey", FieldMode::SingleLine, PasteBy::SentShiftInsert, "[xx]", 1, 2,
         kMessy, "[a b  c]"},
        {"SingleLineAtCaret", FieldMode::SingleLine, PasteBy::CtrlV, "ab", 1, 0, "x\ny", "ax yb"},
        {"SingleLineBreakBeforeLetterStays", FieldMode::SingleLine, PasteBy::CtrlV, "", 0, 0,
         "a<br>b", "a<br>b"},
        {"DescriptionCtrlV", FieldMode::MultiLineHtmlBreaks, PasteBy::CtrlV, "[xx]", 1, 2, kMessy,
         "[a<br>\r\nb<br>\r\n<br>\r\nc]"},
        {"DescriptionShiftInsert", FieldMode::MultiLineHtmlBreaks, PasteBy::ShiftInsert, "[xx]", 1, 2,
         kMessy, "[a<br>\r\nb<br>\r\n<br>\r\nc]"},
        {"DescriptionPopup", FieldMode::MultiLineHtmlBreaks, PasteBy::PopupPaste, "[xx]", 1, 2,
         kMessy, "[a<br>\r\nb<br>\r\n<br>\r\nc]"},
        {"DescriptionSelfClosingBreaks", FieldMode::MultiLineHtmlBreaks, PasteBy::CtrlV, "", 0, 0,
         "a<br/>b<BR />c", "a<br>\r\nb<br>\r\nc"},
        {"MultiLineCtrlV", FieldMode::MultiLine, PasteBy::CtrlV, "[xx]", 1, 2, kMessy,
         "[a\r\nb\r\n\r\nc]"},
        {"SingleLineUnicodeSeparators", FieldMode::SingleLine, PasteBy::CtrlV, "", 0, 0,
         QString::fromUtf8("a\u2028b\u2029c"), "a b c"},
        {"DescriptionUnicodeSeparators", FieldMode::MultiLineHtmlBreaks, PasteBy::CtrlV, "", 0, 0,
         QString::fromUtf8("a\u2028b\u2029c"), "a<br>\r\nb<br>\r\nc"},
        {"CharactersXmlForbidsLeftOut", FieldMode::SingleLine, PasteBy::CtrlV, "[]", 1, 0,
         QString::fromUtf8("a\x01" "b\x0C" "c\x1F" "d\uFFFE" "e"), "[abcde]"},
    }),
    [](const auto& info) { return info.param.name; });

// With an empty clipboard, Ctrl+V changes nothing and the whole word stays selected.
TEST_F(TextFieldTest, PasteOfNothingKeepsTheSelection) {
    title->SetText(QStringLiteral("keep"));
    Focus(title);
    Select(title, 0, 4);
    QApplication::clipboard()->clear();
    QTest::keyClick(title, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(title->Text(), QStringLiteral("keep"));
    EXPECT_EQ(title->textCursor().selectedText(), QStringLiteral("keep"));
}

// Drives a drag by hand: enter, then a move that must be accepted or the drop would not be taken,
// then the drop. The dropped text is cleaned for the single-line field: the break tag and the CR
// LF each become one space.
TEST_F(TextFieldTest, DroppedTextIsCleaned) {
    title->SetText(QString());
    QMimeData data;
    data.setText(QStringLiteral("a<br/>b\r\nc"));
    const QPointF pos(5, 5);
    QDragEnterEvent enter(pos.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(title->viewport(), &enter);
    QDragMoveEvent move(pos.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(title->viewport(), &move);
    ASSERT_TRUE(move.isAccepted());
    // QDropEvent takes a QPointF, while the enter and move events take a QPoint.
    QDropEvent drop(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(title->viewport(), &drop);
    EXPECT_EQ(title->Text(), QStringLiteral("a b c"));
}

// ---- Edit keys the Edit menu sends -----------------------------------------

struct EditKeyCase {
    std::string name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QString after;
    QString clipboard;
};

void PrintTo(const EditKeyCase& c, std::ostream* os) {
    *os << c.name;
}

class TextFieldEditKeyTest : public TextFieldTest, public testing::WithParamInterface<EditKeyCase> {};

// "world" is selected and the clipboard holds "XY", so each key shows both the field's text and
// what it left on the clipboard.
TEST_P(TextFieldEditKeyTest, ActsOnTheSelection) {
    const EditKeyCase& c = GetParam();
    title->SetText(QStringLiteral("hello world"));
    Focus(title);
    Select(title, 6, 5);
    SetClipboard(QStringLiteral("XY"));
    QTest::keyClick(title, c.key, c.modifiers);
    EXPECT_EQ(title->Text(), c.after);
    EXPECT_EQ(QApplication::clipboard()->text(), c.clipboard);
}

INSTANTIATE_TEST_SUITE_P(
    Field, TextFieldEditKeyTest,
    testing::ValuesIn(std::vector<EditKeyCase>{
        {"ShiftDeleteCuts", Qt::Key_Delete, Qt::ShiftModifier, "hello ", "world"},
        {"CtrlInsertCopies", Qt::Key_Insert, Qt::ControlModifier, "hello world", "world"},
        {"ShiftInsertPastes", Qt::Key_Insert, Qt::ShiftModifier, "hello XY", "XY"},
    }),
    [](const auto& info) { return info.param.name; });

// ---- Enter -----------------------------------------------------------------

struct EnterCase {
    std::string name;
    FieldMode mode;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QString after;         // from "ab" with the caret between a and b
    int exits;             // Exited signals
    bool reachesWindow;    // the key goes on to the window
};

void PrintTo(const EnterCase& c, std::ostream* os) {
    *os << c.name;
}

class TextFieldEnterTest : public TextFieldTest, public testing::WithParamInterface<EnterCase> {};

// The caret sits between a and b with nothing selected. The watcher count tells whether the key
// went on past the field.
TEST_P(TextFieldEnterTest, InsertsCommitsOrPassesOn) {
    const EnterCase& c = GetParam();
    TRichField* field = FieldFor(c.mode);
    field->SetText(QStringLiteral("ab"));
    Focus(field);
    Select(field, 1, 0);
    QSignalSpy exited(field, &TRichField::Exited);
    QTest::keyClick(field, c.key, c.modifiers);
    EXPECT_EQ(field->Text(), c.after);
    EXPECT_EQ(exited.count(), c.exits);
    // No Enter case moves the focus away, not even one that emits Exited.
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(enterWatcher.ctrlEnterPresses, c.reachesWindow ? 1 : 0);
    // Only cases that changed the text have something to undo, and the break must go in one step.
    if (c.after != QStringLiteral("ab")) {
        field->undo();
        EXPECT_EQ(field->Text(), QStringLiteral("ab")) << "the line break took more than one undo step";
    }
}

// Short names for the modifier sets used in the Enter table.
const Qt::KeyboardModifiers kNone = Qt::NoModifier;
const Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
const Qt::KeyboardModifiers kShift = Qt::ShiftModifier;

// A single-line field never takes a line break: Return, keypad Enter and Shift+Return emit Exited
// once and leave "ab" as it was. Ctrl+Return goes on to the window in both modes, without Exited.
// The description writes "<br>" plus CR LF at the caret, and a plain multi-line field writes CR
// LF.
INSTANTIATE_TEST_SUITE_P(
    Field, TextFieldEnterTest,
    testing::ValuesIn(std::vector<EnterCase>{
        {"SingleLineEnterCommits", FieldMode::SingleLine, Qt::Key_Return, kNone, "ab", 1, false},
        {"SingleLineKeypadEnterCommits", FieldMode::SingleLine, Qt::Key_Enter, Qt::KeypadModifier,
         "ab", 1, false},
        {"SingleLineShiftEnterCommits", FieldMode::SingleLine, Qt::Key_Return, kShift, "ab", 1, false},
        {"SingleLineCtrlEnterGoesToWindow", FieldMode::SingleLine, Qt::Key_Return, kCtrl, "ab", 0,
         true},
        {"DescriptionEnterAddsBreakTag", FieldMode::MultiLineHtmlBreaks, Qt::Key_Return, kNone,
         "a<br>\r\nb", 0, false},
        {"DescriptionShiftEnterAddsBreakTag", FieldMode::MultiLineHtmlBreaks, Qt::Key_Return, kShift,
         "a<br>\r\nb", 0, false},
        {"DescriptionCtrlEnterGoesToWindow", FieldMode::MultiLineHtmlBreaks, Qt::Key_Return, kCtrl,
         "ab", 0, true},
        {"MultiLineEnterBreaksLine", FieldMode::MultiLine, Qt::Key_Return, kNone, "a\r\nb", 0, false},
    }),
    [](const auto& info) { return info.param.name; });

// The selected space between the words is replaced by the break, and the x typed next lands at the
// start of the new line.
TEST_F(TextFieldTest, EnterInDescriptionReplacesTheSelection) {
    description->SetText(QStringLiteral("one two"));
    Focus(description);
    Select(description, 3, 1);
    QTest::keyClick(description, Qt::Key_Return);
    QTest::keyClicks(description, QStringLiteral("x"));
    EXPECT_EQ(description->Text(), QStringLiteral("one<br>\r\nxtwo"));
}

// ---- Leaving a field -------------------------------------------------------

TEST_F(TextFieldTest, FocusLeavingEmitsExitedOnce) {
    // Moving focus to another field emits Exited exactly once.
    Focus(title);
    QSignalSpy exited(title, &TRichField::Exited);
    link->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(exited.count(), 1);
}

// Tab in either mode takes the focus to the next control, leaves the text "x" untouched and emits
// one Exited.
TEST_F(TextFieldTest, TabMovesOnWithoutTypingATab) {
    for (TRichField* field : {title, description}) {
        SCOPED_TRACE(field->objectName().toStdString());
        field->SetText(QStringLiteral("x"));
        Focus(field);
        QSignalSpy exited(field, &TRichField::Exited);
        QTest::keyClick(field, Qt::Key_Tab);
        EXPECT_FALSE(field->hasFocus());
        EXPECT_EQ(exited.count(), 1);
        EXPECT_EQ(field->Text(), QStringLiteral("x"));
    }
}

// A context-menu event sent to the viewport stands in for a right click. The window's pop-up opens
// for the title without the field counting as left, both while the menu is open and after it
// closes.
TEST_F(TextFieldTest, RightClickOpensTheWindowPopupWithoutLeaving) {
    title->SetText(QStringLiteral("abc"));
    Focus(title);
    QSignalSpy exited(title, &TRichField::Exited);
    const QPoint pos(5, 5);
    QContextMenuEvent click(QContextMenuEvent::Mouse, pos, title->viewport()->mapToGlobal(pos));
    QApplication::sendEvent(title->viewport(), &click);
    EXPECT_EQ(popup->PopupTarget(), title);
    EXPECT_TRUE(popup->Menu()->isVisible());
    // The menu belongs to the window, not to the field.
    EXPECT_EQ(popup->Menu()->parent(), window.get());
    EXPECT_EQ(exited.count(), 0);
    popup->Menu()->hide();
    EXPECT_EQ(exited.count(), 0);
}

// `other` has no pop-up until ForField makes one, parented to that window. A second call returns
// the same pop-up, and title still gets the fixture's pop-up.
TEST_F(TextFieldTest, WindowWithoutPopupGetsItsOwn) {
    QWidget other;
    // Owned by `other` and destroyed with it.
    auto* field = new TRichField(&other);
    EXPECT_EQ(TEditPopup::OfWindow(&other), nullptr);
    TEditPopup* made = TEditPopup::ForField(field);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->parent(), &other);
    EXPECT_EQ(TEditPopup::ForField(field), made);
    EXPECT_EQ(TEditPopup::ForField(title), popup);
}

// ---- Edit pop-up -----------------------------------------------------------

TEST_F(TextFieldTest, PopupEntriesInOrder) {
    // Separators are written as "-" so the whole menu compares as one string.
    QStringList entries;
    for (QAction* action : popup->Menu()->actions())
        entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(entries.join(QLatin1Char('|')),
              QStringLiteral("Undo|-|Cut|Copy|Paste|Delete|-|Select All"));
    EXPECT_EQ(popup->Menu()->objectName(), QStringLiteral("pumEdit"));
}

struct EnablingCase {
    std::string name;
    QString text;
    QString typed;  // typed at the end after SetText
    int selectStart;
    int selectLength;
    QString clipboard;
    bool readOnly;
    std::string enabled;  // U undo, T cut, C copy, P paste, D delete, A select all
};

void PrintTo(const EnablingCase& c, std::ostream* os) {
    *os << c.name;
}

class TextFieldEnablingTest : public TextFieldTest, public testing::WithParamInterface<EnablingCase> {};

// The target is set and enabling updated directly, without showing the menu. The letters of the
// enabled entries are joined in menu order for comparison.
TEST_P(TextFieldEnablingTest, EnablesWhatCanAct) {
    const EnablingCase& c = GetParam();
    title->SetText(c.text);
    Focus(title);
    title->moveCursor(QTextCursor::End);
    if (!c.typed.isEmpty()) QTest::keyClicks(title, c.typed);
    // Select runs after typing, so a zero length removes any selection and leaves the caret at
    // selectStart.
    Select(title, c.selectStart, c.selectLength);
    // Read-only is set after typing, since a read-only field would not take the keys.
    title->setReadOnly(c.readOnly);
    SetClipboard(c.clipboard);
    popup->SetPopupTarget(title);
    popup->UpdateEnabling();
    std::string enabled;
    for (auto [letter, name] : {std::pair{'U', "mnuUndo"}, {'T', "mnuCut"}, {'C', "mnuCopy"},
                                {'P', "mnuPaste"}, {'D', "mnuDelete"}, {'A', "mnuSelectAll"}}) {
        if (Entry(*popup, name)->isEnabled()) enabled += letter;
    }
    EXPECT_EQ(enabled, c.enabled);
}

// The cases show: Paste needs clipboard text and a writable field; Cut and Delete need a selection
// and a writable field; Copy needs only a selection; Select All needs any text; Undo needs a typed
// change, since SetText leaves none.
INSTANTIATE_TEST_SUITE_P(
    Popup, TextFieldEnablingTest,
    testing::ValuesIn(std::vector<EnablingCase>{
        {"EmptyFieldClipboardText", "", "", 0, 0, "clip", false, "P"},
        {"EmptyFieldEmptyClipboard", "", "", 0, 0, "", false, ""},
        {"UntouchedText", "abc", "", 0, 0, "", false, "A"},
        {"AfterTyping", "abc", "d", 0, 0, "", false, "UA"},
        {"TypedIntoEmptyField", "", "d", 0, 0, "clip", false, "UPA"},
        {"SelectionEmptyClipboard", "abc", "", 1, 1, "", false, "TCDA"},
        {"SelectionAndClipboard", "abc", "", 0, 3, "clip", false, "TCPDA"},
        {"ReadOnlyWithSelection", "abc", "", 1, 1, "clip", true, "CA"},
    }),
    [](const auto& info) { return info.param.name; });

// With no target nothing is enabled, even with text on the clipboard.
TEST_F(TextFieldTest, PopupWithoutTargetEnablesNothing) {
    SetClipboard(QStringLiteral("clip"));
    popup->SetPopupTarget(nullptr);
    popup->UpdateEnabling();
    for (QAction* action : popup->Menu()->actions()) {
        if (action->isSeparator()) continue;
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    }
}

struct PopupActionCase {
    std::string name;
    const char* entry;
    QString after;
    QString selected;
    QString clipboard;
};

void PrintTo(const PopupActionCase& c, std::ostream* os) {
    *os << c.name;
}

class TextFieldPopupActionTest : public TextFieldTest,
                                 public testing::WithParamInterface<PopupActionCase> {};

// The entries act on the field right-clicked, even when another field had
// the focus, and leave the focus in it.
TEST_P(TextFieldPopupActionTest, ActsOnPopupTarget) {
    // Title's selection is made before the focus moves to link, and it is still there when the
    // entry acts.
    const PopupActionCase& c = GetParam();
    title->SetText(QStringLiteral("hello world"));
    link->SetText(QStringLiteral("other"));
    Select(title, 6, 5);
    Focus(link);
    SetClipboard(QStringLiteral("XY"));
    // title is the target while link has the focus.
    popup->PopupEditMenu(title, title->mapToGlobal(QPoint(5, 5)));
    ASSERT_TRUE(Entry(*popup, c.entry)->isEnabled());
    popup->Menu()->hide();
    Entry(*popup, c.entry)->trigger();
    EXPECT_TRUE(title->hasFocus());
    EXPECT_EQ(title->Text(), c.after);
    EXPECT_EQ(title->textCursor().selectedText(), c.selected);
    EXPECT_EQ(QApplication::clipboard()->text(), c.clipboard);
    // The focused field is left untouched.
    EXPECT_EQ(link->Text(), QStringLiteral("other"));
}

INSTANTIATE_TEST_SUITE_P(
    Popup, TextFieldPopupActionTest,
    testing::ValuesIn(std::vector<PopupActionCase>{
        {"Delete", "mnuDelete", "hello ", "", "XY"},
        {"Cut", "mnuCut", "hello ", "", "world"},
        {"Copy", "mnuCopy", "hello world", "world", "world"},
        {"Paste", "mnuPaste", "hello XY", "", "XY"},
        {"SelectAll", "mnuSelectAll", "hello world", "hello world", "XY"},
    }),
    [](const auto& info) { return info.param.name; });

// Undo acts on the target even though link has the focus, and gives the focus back to title.
TEST_F(TextFieldTest, PopupUndoUndoesTheLastChange) {
    title->SetText(QStringLiteral("abc"));
    Focus(title);
    title->moveCursor(QTextCursor::End);
    QTest::keyClicks(title, QStringLiteral("d"));
    Focus(link);
    popup->PopupEditMenu(title, title->mapToGlobal(QPoint(5, 5)));
    ASSERT_TRUE(Entry(*popup, "mnuUndo")->isEnabled());
    popup->Menu()->hide();
    Entry(*popup, "mnuUndo")->trigger();
    EXPECT_EQ(title->Text(), QStringLiteral("abc"));
    EXPECT_TRUE(title->hasFocus());
}

// The pop-up forgets its target once the field is deleted, so enabling sees no target. Every click
// handler, called directly as a queued click would be, does nothing. The clipboard still holding
// "clip" shows that cut and copy made no change.
TEST_F(TextFieldTest, PopupSurvivesItsTargetBeingDeleted) {
    auto* field = new TRichField(window.get());
    popup->PopupEditMenu(field, QPoint(5, 5));
    popup->Menu()->hide();
    delete field;
    EXPECT_EQ(popup->PopupTarget(), nullptr);
    SetClipboard(QStringLiteral("clip"));
    popup->UpdateEnabling();
    EXPECT_FALSE(Entry(*popup, "mnuPaste")->isEnabled());
    // Entries that still run (a queued click) do nothing.
    popup->mnuUndoClick();
    popup->mnuCutClick();
    popup->mnuCopyClick();
    popup->mnuPasteClick();
    popup->mnuDeleteClick();
    popup->mnuSelectAllClick();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("clip"));
}

// ---- Look ------------------------------------------------------------------

TEST_F(TextFieldTest, SingleLineFieldShowsExactlyOneLine) {
    // The viewport must hold the document but leave less than one more line of room. The height
    // follows the size hint and is fixed vertically, with no wrap and no vertical scroll bar.
    title->SetText(QStringLiteral("one line"));
    const qreal line = QFontMetricsF(title->document()->defaultFont()).lineSpacing();
    const qreal docHeight = title->document()->size().height();
    EXPECT_GE(title->viewport()->height(), docHeight) << "the line does not fit";
    EXPECT_LT(title->viewport()->height(), docHeight + line) << "room for a second line";
    EXPECT_EQ(title->height(), title->sizeHint().height());
    EXPECT_EQ(title->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(title->lineWrapMode(), QTextEdit::NoWrap);
    EXPECT_EQ(title->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // The description keeps more height than the single-line title.
    EXPECT_GT(description->height(), title->height());
}

// pointSizeF is -1 for a font set in pixels, so the size is doubled in whichever unit the font
// uses.
TEST_F(TextFieldTest, SingleLineHeightFollowsTheFont) {
    const int before = title->height();
    QFont font = title->font();
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 2);
    else
        font.setPixelSize(font.pixelSize() * 2);
    title->setFont(font);
    // Lets the font change update the height before it is measured.
    QApplication::processEvents();
    EXPECT_GT(title->height(), before);
    EXPECT_GE(title->viewport()->height(), title->document()->size().height());
}

// A field put into MultiLine mode takes any height it is given and wraps at the widget width, so
// no single-line limit stays behind.
TEST_F(TextFieldTest, LeavingSingleLineModeReleasesTheHeight) {
    auto* field = new TRichField(window.get());
    field->SetMode(FieldMode::MultiLine);
    field->resize(200, 200);
    EXPECT_EQ(field->height(), 200);
    EXPECT_EQ(field->lineWrapMode(), QTextEdit::WidgetWidth);
}

}  // namespace
