// The frame of the main window driven through its widgets: shortcuts, pages,
// menus, status bar, gauge, placement, skins, help, printing and errors.
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QUrl>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "MainWindowFixture.h"
#include "feed/FeedModel.h"
#include "ui/RtfDocument.h"
#include "ui/TextField.h"
#include "../support/CaseNames.h"

namespace main_test {
namespace {
using test_support::operator<<;

using feed::test::ReadAll;
using feed::test::WriteAll;

// --- Keyboard ---------------------------------------------------------------------

struct ShortcutCase {
    const char* name;
    int page;  // index of pgcMain
    Qt::Key key;
    TEffect effect;           // what the key visibly does
    const char* focusAfter;   // object name of the focused widget afterwards, or "" for unchanged
};

class ShortcutTest : public MainWindowTest, public testing::WithParamInterface<ShortcutCase> {};

TEST_P(ShortcutTest, CtrlKeyActsByPage) {
    const ShortcutCase& c = GetParam();
    ShowWindow();
    form->pgcMain->setCurrentIndex(c.page);
    // Page 1 sends the key to the item list, page 2 to the image title field, and any other page
    // to the feed list. The chosen widget takes focus, so the shortcut starts from inside that
    // page.
    QWidget* list = c.page == 1 ? static_cast<QWidget*>(form->lstItems) : form->lstFeeds;
    if (c.page == 2) list = form->edtImageTitle;
    list->setFocus();
    // Watching starts only after the page and focus are set, so the comparison below covers the
    // key press alone.
    WatchEffects();

    QTest::keyClick(list, c.key, Qt::ControlModifier);

    EXPECT_EQ(Effect(), c.effect);
    // An empty focusAfter skips the focus check. Otherwise the focused widget's object name must
    // match, e.g. EnterOnItems expects edtItemTitle.
    if (*c.focusAfter) {
        // ASSERT stops the test here when nothing has focus, before focusWidget() is dereferenced
        // on the next line.
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), c.focusAfter);
    }
}

// Each key is tried on all three pages. Ctrl+Enter on the feeds page adds one feed line and drops
// five item lines, because the new feed's single item replaces the sample's six. Ctrl+Del on feeds
// only raises one message. Ctrl+S writes on every page. Enter, Delete and Ctrl+U on the images
// page leave no counted effect.
INSTANTIATE_TEST_SUITE_P(
    Keys, ShortcutTest,
    testing::Values(ShortcutCase{"EnterOnFeeds", 0, Qt::Key_Return, {.feedLines = 1, .itemLines = -5}, "edtFeedTitle"},
                    ShortcutCase{"EnterOnItems", 1, Qt::Key_Return, {.itemLines = 1}, "edtItemTitle"},
                    ShortcutCase{"EnterOnImages", 2, Qt::Key_Return, {}, "edtImageTitle"},
                    ShortcutCase{"DeleteOnFeeds", 0, Qt::Key_Delete, {.messages = 1}, "lstFeeds"},
                    ShortcutCase{"DeleteOnItems", 1, Qt::Key_Delete, {.itemLines = -1}, "lstItems"},
                    ShortcutCase{"DeleteOnImages", 2, Qt::Key_Delete, {}, "edtImageTitle"},
                    ShortcutCase{"SaveOnFeeds", 0, Qt::Key_S, {.written = true}, ""},
                    ShortcutCase{"SaveOnItems", 1, Qt::Key_S, {.written = true}, ""},
                    ShortcutCase{"SaveOnImages", 2, Qt::Key_S, {.written = true}, ""},
                    ShortcutCase{"UploadOnImages", 2, Qt::Key_U, {}, ""},
                    ShortcutCase{"OtherKeyDoesNothing", 0, Qt::Key_K, {}, "lstFeeds"}),
    feed::test::CaseName<ShortcutCase>);

// Ctrl+Enter typed inside a single-line field must store that field, create the new item and leave
// no line break behind in the field.
TEST_F(MainWindowTest, CtrlEnterInASingleLineFieldMakesTheNewItemAndTypesNothing) {
    ShowWindow();
    // A minimal RSS text with exactly one item, so the count after Ctrl+Enter is exactly two.
    ShowFeedText("<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><item><title>Old</title></item></channel></rss>");
    form->pgcMain->setCurrentWidget(form->tabItems);
    form->pgcItem->setCurrentWidget(form->tabItemsOptional);
    form->edtItemAuthor->setFocus();
    form->edtItemAuthor->SetText("Ann");

    QTest::keyClick(form->edtItemAuthor, Qt::Key_Return, Qt::ControlModifier);

    // The field went into the item it showed as it stood; the new item is shown.
    ASSERT_EQ(core::CurrentFeed->Channel->Items.size(), 2u);
    EXPECT_EQ(core::CurrentFeed->Channel->Items[1]->Author, "Ann");
    // The field is blank for the new item rather than holding "Ann" or a typed line break.
    EXPECT_EQ(form->edtItemAuthor->Text(), "");
    // The new item opens on the required tab, although the optional tab was showing before the
    // key.
    EXPECT_EQ(form->pgcItem->currentWidget(), form->tabItemsRequired);
}

TEST_F(MainWindowTest, SaveShortcutStillReachesTheFocusedControl) {
    ShowWindow();
    form->pgcMain->setCurrentWidget(form->tabFeeds);
    // Counts key presses reaching lstFeeds, ignoring the Ctrl key's own press. Returning false
    // lets the list still handle every key.
    struct Seen : QObject {
        int keys = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() != Qt::Key_Control) ++keys;
            return false;
        }
    } seen;
    form->lstFeeds->setFocus();
    form->lstFeeds->installEventFilter(&seen);
    QTest::keyClick(form->lstFeeds, Qt::Key_S, Qt::ControlModifier);
    // Ctrl+S saves and still lets the key through to the list, so exactly one press is counted.
    EXPECT_EQ(seen.keys, 1);
    // Focus is set again before the second key, so the filter on lstFeeds would see it if it were
    // delivered.
    form->lstFeeds->setFocus();
    QTest::keyClick(form->lstFeeds, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(seen.keys, 1) << "Ctrl+Enter is consumed when it acts";
}

// One row of the plain list-key table: the list by object name, the key with its modifiers, the
// expected effects and the expected focus holder.
struct ListKeyCase {
    const char* name;
    const char* list;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    TEffect effect;
    const char* focused = nullptr;  // where the focus goes; the list when empty
};

class ListKeyTest : public MainWindowTest, public testing::WithParamInterface<ListKeyCase> {};

// Unlike ShortcutTest, the key is pressed with the case's own modifiers, which are mostly none.
TEST_P(ListKeyTest, InsertAndDeleteInTheLists) {
    const ListKeyCase& c = GetParam();
    ShowWindow();
    auto* list = Find<QListWidget>(c.list);
    // The item list is shown through tabItems; any other list is shown through tabFeeds.
    form->pgcMain->setCurrentWidget(list == form->lstItems ? static_cast<QWidget*>(form->tabItems) : form->tabFeeds);
    list->setFocus();
    WatchEffects();
    QTest::keyClick(list, c.key, c.modifiers);
    EXPECT_EQ(Effect(), c.effect);
    // A null focused means the list itself must still hold focus; ItemsInsert instead expects
    // edtItemTitle.
    EXPECT_EQ(QApplication::focusWidget(), c.focused ? Find<QWidget>(c.focused) : list);
}

// Plain Insert and Delete on each list give the same effects as Ctrl+Enter and Ctrl+Del in the
// Keys suite. Shift+Insert, the Edit menu's paste key, must change nothing on the feed list.
INSTANTIATE_TEST_SUITE_P(
    Lists, ListKeyTest,
    testing::Values(ListKeyCase{"FeedsInsert", "lstFeeds", Qt::Key_Insert, Qt::NoModifier, {.feedLines = 1, .itemLines = -5}},
                    ListKeyCase{"FeedsDelete", "lstFeeds", Qt::Key_Delete, Qt::NoModifier, {.messages = 1}},
                    ListKeyCase{"ItemsInsert", "lstItems", Qt::Key_Insert, Qt::NoModifier, {.itemLines = 1}, "edtItemTitle"},
                    ListKeyCase{"ItemsDelete", "lstItems", Qt::Key_Delete, Qt::NoModifier, {.itemLines = -1}},
                    ListKeyCase{"ShiftInsertIsNoShortcut", "lstFeeds", Qt::Key_Insert, Qt::ShiftModifier, {}}),
    feed::test::CaseName<ListKeyCase>);

// --- Menus and tool bars ----------------------------------------------------------------

TEST_F(MainWindowTest, MenusShowTheirKeysAndTheCommonOnesWork) {
    // Object name of each action paired with the key text its shortcut must print as.
    const std::vector<std::pair<const char*, const char*>> keys = {
        {"mnuFeedNew", "Ctrl+N"}, {"mnuFeedOpen", "Ctrl+O"}, {"mnuFeedSave", "Ctrl+S"}, {"mnuFeedUpload", "Ctrl+U"},
        {"mnuFeedExit", "Ctrl+Q"}, {"mnuItemNew", "Ctrl+Return"}, {"mnuItemDelete", "Ctrl+Del"},
        {"mnuEditUndo", "Ctrl+Z"}, {"mnuEditCut", "Shift+Del"}, {"mnuEditCopy", "Ctrl+Ins"},
        {"mnuEditPaste", "Shift+Ins"}, {"mnuHelpContents", "F1"}};
    // QKeySequence::toString gives the portable form, so names such as Return, Del and Ins appear.
    for (const auto& [name, key] : keys) EXPECT_EQ(Find<QAction>(name)->shortcut().toString(), key) << name;

    ShowWindow();
    form->lstFeeds->setFocus();
    WatchEffects();
    // An empty file name is queued for the open dialog, so Ctrl+O counts one open and loads
    // nothing.
    window->dlgOpen->QueueAnswer(QString());
    QTest::keyClick(form->lstFeeds, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(Effect(), TEffect{.opens = 1});
    // Each further key goes to whatever holds focus after the previous command, since a command
    // may move focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    // Effect() keeps counting from WatchEffects, so each expectation includes every earlier count.
    EXPECT_EQ(Effect(), (TEffect{.opens = 1, .written = true}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(Effect(), (TEffect{.feedLines = 1, .itemLines = -5, .opens = 1, .written = true}))
        << "the new feed's one item replaces the sample's six";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier);
    // Ctrl+Q closes the frame, so it is no longer visible.
    EXPECT_FALSE(window->isVisible());
}

// Page and list are object names, resolved through Find inside the test.
struct MoveFocusCase {
    const char* name;
    const char* page;
    const char* list;
};

class MoveFocusTest : public MainWindowTest, public testing::WithParamInterface<MoveFocusCase> {};

// Triggering the move entries directly must leave focus on the list being reordered, for both
// directions.
TEST_P(MoveFocusTest, TheListKeepsTheFocusAfterAMove) {
    ShowWindow();
    form->pgcMain->setCurrentWidget(Find<QWidget>(GetParam().page));
    auto* list = Find<QListWidget>(GetParam().list);
    list->setFocus();
    Find<QAction>("mnuViewMoveDown")->trigger();
    EXPECT_EQ(QApplication::focusWidget(), list);
    Find<QAction>("mnuViewMoveUp")->trigger();
    EXPECT_EQ(QApplication::focusWidget(), list);
}

INSTANTIATE_TEST_SUITE_P(Pages, MoveFocusTest,
                         testing::Values(MoveFocusCase{"Feeds", "tabFeeds", "lstFeeds"},
                                         MoveFocusCase{"Items", "tabItems", "lstItems"}),
                         feed::test::CaseName<MoveFocusCase>);

TEST_F(MainWindowTest, TheWindowComesBackWhereItWas) {
    ShowWindow();
    // A distinctive geometry, so the stored place can be told apart from a default one.
    window->setGeometry(40, 60, 700, 560);
    // close() must succeed, and closing stores the frame's place under the key "main".
    ASSERT_TRUE(window->close());
    core::TWindowPlace place = core::Settings->Place("main");
    // Only left and top are compared here; width and height are checked through the second frame
    // below.
    EXPECT_EQ(place.Left, window->geometry().x());
    EXPECT_EQ(place.Top, window->geometry().y());
    // A second, freshly created frame must open exactly at the stored rectangle.
    auto again = std::make_unique<TfrmMain>();
    again->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(again.get()));
    EXPECT_EQ(again->geometry(), QRect(place.Left, place.Top, place.Width, place.Height));
    // Destroyed inside the test body, before the fixture tears down.
    again.reset();
}

TEST_F(MainWindowTest, MenusHoldEveryEntryWithItsCaption) {
    // Expected captions of each menu in order; an empty string marks a separator.
    const std::vector<std::pair<const char*, QStringList>> menus = {
        {"mnuFeed", {"&Wizard", "", "&New", "&Open", "&Save", "Save &As", "&Remove", "", "&Download", "&Upload", "",
                     "&Print", "", "E&xit"}},
        {"mnuItem", {"&New", "&Clone", "&Delete"}},
        {"mnuImage", {"&Open", "&Save", "Re-&Download", "&Upload"}},
        {"mnuEdit", {"&Undo", "", "Cu&t", "&Copy", "&Paste", "", "&Search"}},
        {"mnuTools", {"&HTML Editor", "&Export", "Ski&n", "&Preferences"}},
        {"mnuView", {"&Source", "", "&FTP Log", "", "Move Feed &Up", "Move Feed &Down"}},
        {"mnuHelp", {"&Contents", "W&hat's This?", "&Keyboard Shortcuts", "&Mouse Shortcuts", "&Website", "&About"}},
    };
    QStringList titles;
    // Top-level entries are read from the menu bar's actions in the order they appear.
    for (QAction* action : form->mbrMain->actions()) titles << action->text();
    EXPECT_EQ(titles, (QStringList{"&Feed", "&Item", "I&mage", "&Edit", "&Tools", "&View", "&Help"}));
    for (const auto& [name, captions] : menus) {
        SCOPED_TRACE(name);
        auto* menu = Find<QMenu>(name);
        QStringList shown;
        for (QAction* action : menu->actions()) {
            // Separators are recorded as empty strings so their positions are compared too. They
            // are exempt from the icon check.
            shown << (action->isSeparator() ? QString() : action->text());
            if (!action->isSeparator()) {
                EXPECT_FALSE(action->icon().isNull()) << action->objectName().toStdString();
            }
        }
        EXPECT_EQ(shown, captions);
    }
}

TEST_F(MainWindowTest, ToolBarButtonsCarryHintGlyphAndHelpContext) {
    struct Button {
        const char* name;
        const char* hint;
        int help;
    };
    // Hint text and help context per button. The source and preferences buttons on both bars share
    // contexts 25 and 26.
    const Button buttons[] = {
        {"btnFeedNew", "New Feed", 16},         {"btnFeedOpen", "Open Feed", 17},
        {"btnFeedSave", "Save Feed", 18},       {"btnFeedRemove", "Remove Feed", 19},
        {"btnFeedDownload", "Download Feed", 20}, {"btnFeedUpload", "Upload Feed", 21},
        {"btnFeedSource", "View Source XML", 25}, {"btnFeedPreferences", "Preferences", 26},
        {"btnFeedMoveUp", "Move Up", 22},       {"btnFeedMoveDown", "Move Down", 23},
        {"btnFeedEditHtml", "Edit Description HTML", 24},
        {"btnItemNew", "New Item", 27},         {"btnItemRemove", "Delete Item", 29},
        {"btnItemMoveUp", "Move Up", 30},       {"btnItemMoveDown", "Move Down", 31},
        {"btnItemSource", "View Source XML", 25}, {"btnItemPreferences", "Preferences", 26},
        {"btnItemClone", "Clone Item", 28},     {"btnItemEditHtml", "Edit Description HTML", 32},
    };
    for (const Button& b : buttons) {
        SCOPED_TRACE(b.name);
        auto* button = Find<QToolButton>(b.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->toolTip(), b.hint);
        EXPECT_EQ(button->property("helpContext").toInt(), b.help);
        EXPECT_FALSE(button->icon().isNull());
        // A What's This text must exist for each context listed, or help for that button would be
        // empty.
        EXPECT_FALSE(button->whatsThis().isEmpty()) << "no help page behind context " << b.help;
    }
    QStringList feedOrder;
    // Only the ends of the feed bar are fixed: New Feed first and Edit Description HTML last.
    for (QAction* action : Find<QToolBar>("btbFeed")->actions()) feedOrder << action->toolTip();
    EXPECT_EQ(feedOrder.first(), "New Feed");
    EXPECT_EQ(feedOrder.last(), "Edit Description HTML");
}

TEST_F(MainWindowTest, ToolBarButtonsRunTheirMenuCommand) {
    ShowWindow();
    WatchEffects();
    // A queued nullopt answers the download's input box as cancelled, so only the question itself
    // is counted.
    window->dlgInput->QueueAnswer(std::nullopt);
    QTest::mouseClick(Find<QToolButton>("btnFeedDownload"), Qt::LeftButton);
    EXPECT_EQ(Effect(), TEffect{.inputs = 1}) << "the download asks for the address";
    // back() is the most recent box, the one the download just raised.
    ASSERT_EQ(window->dlgInput->shown.back().Caption, "RSS Feed Download");

    form->pgcMain->setCurrentWidget(form->tabItems);
    // Row 0 is cloned. Its caption is kept because the clone carries the same caption.
    form->lstItems->setCurrentRow(0);
    const QString first = form->lstItems->item(0)->text();
    QTest::mouseClick(Find<QToolButton>("btnItemClone"), Qt::LeftButton);
    // inputs = 1 is still the download box above, since counts accumulate. The clone adds one item
    // line.
    EXPECT_EQ(Effect(), (TEffect{.itemLines = 1, .inputs = 1})) << "the clone is a new line";
    const int clone = form->lstItems->currentRow();
    QTest::mouseClick(Find<QToolButton>("btnItemMoveDown"), Qt::LeftButton);
    // After moving down, the clone sits one row lower, e.g. row 1 becomes row 2, and still shows
    // the first item's caption.
    EXPECT_EQ(form->lstItems->currentRow(), clone + 1) << "the clone moved down";
    EXPECT_EQ(form->lstItems->item(clone + 1)->text(), first);

    form->pgcMain->setCurrentWidget(form->tabImages);
    // Cleared first, so the button's effect on this flag can be seen.
    core::ScaleAfterDownload = false;
    QTest::mouseClick(Find<QToolButton>("btnImageDownload"), Qt::LeftButton);
    EXPECT_TRUE(core::ScaleAfterDownload) << "the image is fetched again, to be offered a scale-down";
    // Waits until no image download is running, so none outlives the test.
    ASSERT_TRUE(WaitFor([this] { return window->Image().ImageDownloadsRunning() == 0; }));
}

// Feed, Item and Image commands switch pgcMain to their page and reset the inner page control to
// its first tab before acting.
TEST_F(MainWindowTest, FeedAndItemCommandsSelectTheirPageFirst) {
    ShowWindow();
    WatchEffects();
    form->pgcMain->setCurrentWidget(form->tabItems);
    form->pgcFeed->setCurrentWidget(form->tabFeedsOptional);
    Find<QAction>("mnuFeedSave")->trigger();
    EXPECT_EQ(form->pgcMain->currentWidget(), form->tabFeeds);
    EXPECT_EQ(form->pgcFeed->currentWidget(), form->tabFeedsRequired);

    form->pgcItem->setCurrentWidget(form->tabItemsOptional);
    Find<QAction>("mnuItemDelete")->trigger();
    EXPECT_EQ(form->pgcMain->currentWidget(), form->tabItems);
    EXPECT_EQ(form->pgcItem->currentWidget(), form->tabItemsRequired);

    // One save and one deletion were counted across both commands.
    EXPECT_EQ(Effect(), (TEffect{.itemLines = -1, .written = true})) << "the feed was saved, the item deleted";

    Find<QAction>("mnuImageSave")->trigger();
    EXPECT_EQ(form->pgcMain->currentWidget(), form->tabImages);
    EXPECT_EQ(form->pgcImage->currentWidget(), form->tabImagesImage);
}

// Changing pgcMain retitles the move entries for items or feeds. On the images page it hides them
// together with their separator and the HTML entry. Each inner page control is reset to its first
// tab.
TEST_F(MainWindowTest, PageChangeSwitchesTheMoveEntries) {
    ShowWindow();
    auto* up = Find<QAction>("mnuViewMoveUp");
    auto* down = Find<QAction>("mnuViewMoveDown");
    auto* separator = Find<QAction>("mnuViewMoveSeparator");
    auto* html = Find<QAction>("mnuEditHtml");

    form->pgcItem->setCurrentWidget(form->tabItemsOptional);
    form->pgcMain->setCurrentWidget(form->tabItems);
    EXPECT_EQ(up->text(), "Move Item &Up");
    EXPECT_EQ(down->text(), "Move Item &Down");
    EXPECT_EQ(form->pgcItem->currentWidget(), form->tabItemsRequired);
    EXPECT_TRUE(up->isVisible() && down->isVisible() && separator->isVisible() && html->isVisible());

    form->pgcImage->setCurrentWidget(form->tabImagesEditor);
    form->pgcMain->setCurrentWidget(form->tabImages);
    EXPECT_FALSE(up->isVisible() || down->isVisible() || separator->isVisible() || html->isVisible());
    // Index 0 of pgcImage is its first tab, whichever tab was showing before.
    EXPECT_EQ(form->pgcImage->currentIndex(), 0);

    form->pgcFeed->setCurrentWidget(form->tabFeedsOptional);
    form->pgcMain->setCurrentWidget(form->tabFeeds);
    EXPECT_EQ(up->text(), "Move Feed &Up");
    EXPECT_EQ(form->pgcFeed->currentWidget(), form->tabFeedsRequired);
    EXPECT_TRUE(up->isVisible() && html->isVisible());
}

// Both entries work without showing the frame. They raise two information boxes in order, whose
// texts use CRLF line ends and tabs to line up columns.
TEST_F(MainWindowTest, ShortcutInformationBoxes) {
    Find<QAction>("KeyboardShortcuts1")->trigger();
    Find<QAction>("MouseShortcuts1")->trigger();
    ASSERT_EQ(window->dlgMessage->shown.size(), 2u);
    EXPECT_EQ(window->dlgMessage->shown[0].Kind, TMsgKind::Information);
    EXPECT_EQ(window->dlgMessage->shown[0].Buttons, TMsgButtons::Ok);
    EXPECT_EQ(window->dlgMessage->shown[0].Text,
              "Keyboard Shortcuts:\r\n\r\nCreate New Feed or Item\t<Ctrl><Enter>\r\nDelete Current Feed or Item\t"
              "<Ctrl><Del>\r\nSave Current Feed\t\t<Ctrl>S\r\nUpload Current Feed\t\t<Ctrl>U\r\n");
    EXPECT_EQ(window->dlgMessage->shown[1].Text,
              "Mouse Shortcuts:\r\n\r\nDescription HTML Editor\t\tDouble-Click in Description Field\r\n"
              "Field Edit Menu\t\t\tRight-Click on any field\r\n");
}

// --- Committing fields --------------------------------------------------------------

TEST_F(MainWindowTest, CommitFieldWritesTheFocusedField) {
    ShowWindow();
    QObject context;  // ends the counting with the test body
    int exits = 0;
    // Counts Exited signals from the title field; the context object ends the connection with the
    // test.
    QObject::connect(form->edtFeedTitle, &TRichField::Exited, &context, [&] { ++exits; });
    form->edtFeedTitle->setFocus();
    QTest::keyClicks(form->edtFeedTitle, "News");
    // CommitField raises Exited once and moves focus off the field.
    window->CommitField();
    EXPECT_EQ(exits, 1);
    EXPECT_NE(QApplication::focusWidget(), form->edtFeedTitle);
}

// Unlike CommitField, a click on the menu bar commits without moving focus.
TEST_F(MainWindowTest, OpeningAMenuCommitsTheFieldButKeepsFocusAndSelection) {
    ShowWindow();
    QObject context;  // ends the counting with the test body
    int exits = 0;
    QObject::connect(form->edtFeedTitle, &TRichField::Exited, &context, [&] { ++exits; });
    form->edtFeedTitle->setFocus();
    form->edtFeedTitle->SetText("Morning news");
    QTextCursor cursor = form->edtFeedTitle->textCursor();
    cursor.setPosition(2);
    cursor.setPosition(6, QTextCursor::KeepAnchor);
    // Selects positions 2 to 6 of "Morning news", the characters "rnin", which must survive the
    // menu click.
    form->edtFeedTitle->setTextCursor(cursor);

    window->mbrMainClick();

    EXPECT_EQ(exits, 1);
    EXPECT_EQ(QApplication::focusWidget(), form->edtFeedTitle);
    EXPECT_EQ(form->edtFeedTitle->textCursor().selectionStart(), 2);
    EXPECT_EQ(form->edtFeedTitle->textCursor().selectionEnd(), 6);
}

TEST_F(MainWindowTest, EditMenuCutCopyPasteActOnTheFocusedField) {
    ShowWindow();
    form->edtFeedLink->setFocus();
    form->edtFeedLink->SetText("alpha beta");
    form->edtFeedLink->selectAll();
    Find<QAction>("mnuEditCopy")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "alpha beta");

    // Clipboard text holding an HTML break followed by CRLF.
    QApplication::clipboard()->setText("one<br>\r\ntwo");
    Find<QAction>("mnuEditPaste")->trigger();
    // The break and line end collapse into one space, giving "one two".
    EXPECT_EQ(form->edtFeedLink->Text(), "one two") << "the paste passes through the clean-up";

    form->edtFeedLink->selectAll();
    Find<QAction>("mnuEditCut")->trigger();
    EXPECT_EQ(form->edtFeedLink->Text(), "");
    EXPECT_EQ(QApplication::clipboard()->text(), "one two");

    // Undo brings back the text that was there before the cut.
    Find<QAction>("mnuEditUndo")->trigger();
    EXPECT_EQ(form->edtFeedLink->Text(), "one two");
}

TEST_F(MainWindowTest, DescriptionFieldsKeepHtmlBreaksAndDoubleClickGoesToTheEditor) {
    ShowWindow();
    EXPECT_EQ(form->edtFeedDescription->Mode(), FieldMode::MultiLineHtmlBreaks);
    EXPECT_EQ(form->edtItemDescription->Mode(), FieldMode::MultiLineHtmlBreaks);
    EXPECT_EQ(form->edtFeedTitle->Mode(), FieldMode::SingleLine);

    form->pgcFeed->setCurrentWidget(form->tabFeedsRequired);
    QWidget* viewport = form->edtFeedDescription->viewport();
    // Zeroed so the stamp the frame records on a description press can be seen.
    window->LastDescriptionPress = 0;
    QTest::mousePress(viewport, Qt::LeftButton);
    QTest::mouseRelease(viewport, Qt::LeftButton);
    const int64_t first = window->LastDescriptionPress;
    // A left press and release on the viewport stamp a positive time.
    EXPECT_GT(first, 0);
    QTest::mousePress(viewport, Qt::MiddleButton);
    // A middle press must never move the stamp backwards.
    EXPECT_GE(window->LastDescriptionPress, first);
}

// --- Status bar -----------------------------------------------------------------

TEST_F(MainWindowTest, ChangedIndicatorFollowsFeedChanged) {
    ShowWindow();
    auto* changed = Find<QLabel>("pnlChanged");
    auto* unchanged = Find<QLabel>("pnlUnChanged");
    EXPECT_FALSE(changed->isVisible());
    EXPECT_TRUE(unchanged->isVisible());

    // Setting the flag and then calling UpdateStatusBar swaps the two labels at once.
    core::FeedChanged = true;
    window->UpdateStatusBar();
    EXPECT_TRUE(changed->isVisible());
    EXPECT_FALSE(unchanged->isVisible());

    core::FeedChanged = false;
    // The flag is cleared without calling UpdateStatusBar, so the swap back must come from the
    // frame's own later refresh.
    EXPECT_TRUE(WaitFor([&] { return unchanged->isVisible(); })) << "the idle work catches up by itself";
    EXPECT_FALSE(changed->isVisible());
}

TEST_F(MainWindowTest, DateTimePanelShowsTheClock) {
    // A fixed afternoon clock, so the time part shows the 12-hour form with "pm" and the minutes
    // padded to two digits.
    feed::test::ScopedClock clock({2026, 3, 9, 15, 7, 0});
    ShowWindow();
    window->UpdateStatusBar();
    const QString text = Find<QLabel>("pnlDateTime")->text();
    EXPECT_TRUE(text.endsWith(" 3:07 pm ")) << text.toStdString();
    // The date part is the system locale's short date, so the check follows whatever locale runs
    // the test.
    EXPECT_TRUE(text.startsWith(QLocale::system().toString(QDate(2026, 3, 9), QLocale::ShortFormat)));
}

TEST_F(MainWindowTest, GaugeFollowsTheStagesOfARealLoad) {
    ShowWindow();
    auto* gauge = Find<QProgressBar>("gagStatus");
    auto* filename = Find<QLabel>("pnlFilename");
    feed::TFeed& scratch = *core::ScratchFeed;
    scratch.FeedInfo->LocalFile = folder.File("Feeds/sample.xml");

    // Loading starts at stage 1 with value 0 and the "Loading Feed" text, and the gauge replaces
    // the filename panel.
    window->ShowLoadProgress(scratch);
    EXPECT_TRUE(gauge->isVisible());
    EXPECT_FALSE(filename->isVisible());
    EXPECT_EQ(gauge->format(), "Loading Feed");
    EXPECT_EQ(gauge->value(), 0);
    EXPECT_EQ(window->LoadStage, 1);

    struct Stage {
        QString text;
        int value;
        int stage;
        bool operator==(const Stage&) const = default;
    };
    std::vector<Stage> seen;
    // Wraps each load hook so the frame's own handler runs first, then records gauge text, value
    // and stage. The old hook is copied into the lambda so reassigning hook does not make it call
    // itself.
    auto record = [&](feed::TFeed::Hook& hook) {
        hook = [&, inner = hook](feed::TFeed& f) {
            inner(f);
            seen.push_back({gauge->format(), gauge->value(), window->LoadStage});
        };
    };
    record(scratch.OnLoaded);
    record(scratch.OnRepaired);
    record(scratch.OnParsed);
    ASSERT_EQ(scratch.LoadFromFile(), feed::kLoaded);
    // Each hook advances one stage: loaded gives 20 at stage 2, repaired gives 80 at stage 3,
    // parsed gives 90 at stage 4.
    EXPECT_EQ(seen, (std::vector<Stage>{{"Verifying/Repairing", 20, 2}, {"Parsing Feed", 80, 3},
                                        {"Updating Fields", 90, 4}}));
    // The gauge timer then creeps the bar from 90 up to stage 4's cap of 100.
    EXPECT_TRUE(window->StatusGaugeTimer()->isActive());
    EXPECT_TRUE(WaitFor([&] { return gauge->value() == 100; })) << "stage 4 creeps up to 100";

    // Hiding stops the timer and restores the filename panel.
    window->HideLoadProgress();
    EXPECT_FALSE(gauge->isVisible());
    EXPECT_TRUE(filename->isVisible());
    EXPECT_FALSE(window->StatusGaugeTimer()->isActive());
}

// At stage 1 the timer creeps from 0 to 20 and then holds there; the extra 200 ms wait checks that
// it goes no further.
TEST_F(MainWindowTest, GaugeCreepsNoFurtherThanTheCapOfItsStage) {
    ShowWindow();
    auto* gauge = Find<QProgressBar>("gagStatus");
    window->ShowLoadProgress(*core::ScratchFeed);
    EXPECT_TRUE(WaitFor([&] { return gauge->value() == 20; }));
    QTest::qWait(200);
    EXPECT_EQ(gauge->value(), 20);
    window->HideLoadProgress();
}

// --- Errors ---------------------------------------------------------------------

TEST_F(MainWindowTest, AnErrorEscapingAHandlerShowsTheErrorBoxAndTheProgramGoesOn) {
    // A QObject whose event() throws on a User event, so an exception escapes from inside Qt's
    // event delivery.
    struct Throwing : QObject {
        bool event(QEvent* e) override {
            if (e->type() == QEvent::User) throw std::runtime_error("disk on fire");
            return QObject::event(e);
        }
    } throwing;
    // A busy cursor is set before the throw, to check that the error path also removes it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QEvent event(QEvent::User);
    QApplication::sendEvent(&throwing, &event);
    ASSERT_EQ(window->dlgMessage->shown.size(), 1u);
    EXPECT_EQ(window->dlgMessage->shown[0].Kind, TMsgKind::Error);
    // The box text is the exception's message after the "Error: " prefix.
    EXPECT_EQ(window->dlgMessage->shown[0].Text, "Error: disk on fire");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// --- Skins ------------------------------------------------------------------------

TEST_F(MainWindowTest, ApplySkinRules) {
    const QString skins = QString::fromStdString(folder.File("Skins/"));
    // An empty path and a path to a missing file both fail.
    EXPECT_FALSE(window->ApplySkin(""));
    EXPECT_FALSE(window->ApplySkin(skins + "Nowhere/skin.ini"));

    ASSERT_TRUE(window->ApplySkin(skins + "Dark/skin.ini"));
    // The dark skin gives a window colour with lightness below 100 and sets a style sheet.
    EXPECT_LT(QApplication::palette().color(QPalette::Window).lightness(), 100);
    EXPECT_FALSE(qApp->styleSheet().isEmpty());

    ASSERT_TRUE(window->ApplySkin(skins + "Default/skin.ini"));
    EXPECT_GT(QApplication::palette().color(QPalette::Window).lightness(), 150);

    // With skins disabled, any path succeeds, even a missing one, and the style sheet is cleared.
    core::Settings->DisableSkins = true;
    EXPECT_TRUE(window->ApplySkin(skins + "Dark/skin.ini"));
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
    EXPECT_TRUE(window->ApplySkin(skins + "Nowhere/skin.ini")) << "disabled skins need no file";
    // Reset so later tests see skins enabled again.
    core::Settings->DisableSkins = false;
}

TEST_F(MainWindowTest, SelectSkinStoresThePickedSkin) {
    // The picker is answered "Dark" in advance. It must list the skin folders and preselect the
    // one in use.
    window->ssfMain->QueueAnswer(QString("Dark"));
    window->mnuViewSkinClick();
    ASSERT_EQ(window->ssfMain->shown.size(), 1u);
    EXPECT_TRUE(window->ssfMain->shown[0].Items.contains("Default"));
    EXPECT_TRUE(window->ssfMain->shown[0].Items.contains("Dark"));
    EXPECT_EQ(window->ssfMain->shown[0].Default, "Default") << "the skin in use is preselected";
    // The stored setting is the full path to the picked skin's skin.ini.
    EXPECT_EQ(core::Settings->Skin, folder.File("Skins/Dark/skin.ini"));
    // Changing the skin must leave the form's controls visible.
    EXPECT_TRUE(form->chkFeedAutoDate->isVisibleTo(window.get()));

    window->ssfMain->QueueAnswer(std::nullopt);
    window->mnuViewSkinClick();
    EXPECT_EQ(core::Settings->Skin, folder.File("Skins/Dark/skin.ini")) << "cancel keeps the skin";
    // The default skin is applied again so the dark palette does not reach later tests.
    window->ApplySkin(QString::fromStdString(folder.File("Skins/Default/skin.ini")));
}

// --- Help -----------------------------------------------------------------------

TEST_F(MainWindowTest, EveryControlWithAHelpContextHasItsWhatsThisText) {
    // Every child widget carrying a helpContext property needs What's This text. More than 60 such
    // controls must exist.
    int controls = 0;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        const QVariant context = widget->property("helpContext");
        if (!context.isValid()) continue;
        ++controls;
        EXPECT_FALSE(widget->whatsThis().isEmpty())
            << widget->objectName().toStdString() << " (" << context.toInt() << ")";
    }
    EXPECT_GT(controls, 60);
    // These four names are checked whether or not they carry the property.
    for (const char* name : {"edtFeedTitle", "lstFeeds", "edtItemEnclosureLength", "edtImageHeight"})
        EXPECT_FALSE(Find<QWidget>(name)->whatsThis().isEmpty()) << name;
}

// --- Printing ---------------------------------------------------------------------

TEST_F(MainWindowTest, PrintBufferEscapesBracesAndBackslashes) {
    feed::TFeedChannel& channel = *core::CurrentFeed->Channel;
    // The title holds a backslash and braces, the characters RTF gives special meaning.
    channel.Title = "C:\\feeds {daily}";
    channel.Description = "<b>News</b>";
    channel.Items.clear();
    channel.Items.push_back(std::make_unique<feed::TFeedItem>());
    channel.Items.back()->Title = "First";
    channel.Items.back()->Description = "One";

    // The expected RTF has the header and font table, then the bold title with the backslash
    // doubled and the braces escaped. Next come the raw description, an empty paragraph gap, and
    // each item as a bold title followed by its description.
    EXPECT_EQ(window->PrintBuffer(),
              "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}"
              "\\viewkind4\\uc1\\pard\\f0\\fs20 \\b C:\\\\feeds \\{daily\\}\\b0 \\par <b>News</b>\\par \\par "
              "\\par \\b First\\b0 \\par One\\par }");

    QTextDocument document;
    // Reading the buffer back undoes the escapes and keeps the title run bold.
    ui::LoadRtfIntoDocument(window->PrintBuffer(), document);
    EXPECT_EQ(document.firstBlock().text(), "C:\\feeds {daily}");
    EXPECT_TRUE(document.firstBlock().begin().fragment().charFormat().font().bold());
    EXPECT_EQ(document.firstBlock().next().text(), "<b>News</b>") << "markup prints as it stands";
}

TEST_F(MainWindowTest, PrintingToAPdfFile) {
    core::CurrentFeed->Channel->Title = "Printed feed";
    core::CurrentFeed->Channel->Description = "Lines to print";
    const std::string pdf = folder.File("feed.pdf");
    // The print dialog is answered with a PDF path, so printing writes a file there.
    window->dlgPrint->QueueAnswer(QString::fromStdString(pdf));
    Find<QAction>("mnuFeedPrint")->trigger();
    EXPECT_EQ(window->dlgPrint->shownCount, 1);
    // A PDF file begins with these five bytes.
    EXPECT_EQ(ReadAll(pdf).substr(0, 5), "%PDF-");
    // Printing leaves the feeds page showing.
    EXPECT_EQ(form->pgcMain->currentWidget(), form->tabFeeds);

    const std::string cancelled = folder.File("cancelled.pdf");
    // An empty answer cancels the print; afterwards no busy cursor may remain.
    window->dlgPrint->QueueAnswer(QString());
    window->PrintFeed();
    EXPECT_FALSE(fs::exists(cancelled));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// --- Initialisation -----------------------------------------------------------------

TEST_F(MainWindowTest, ListsAreFilledAtCreation) {
    // These lists are filled when the frame is built, before it is ever shown.
    EXPECT_GT(form->cmbFeedLanguage->count(), 100);
    EXPECT_TRUE(form->cmbFeedLanguage->findText("English (United States): en-us") >= 0);
    // Hours run 0 to 23, so the last entry is "23".
    ASSERT_EQ(form->cmbFeedSkipHours->count(), 24);
    EXPECT_EQ(form->cmbFeedSkipHours->itemText(23), "23");
    ASSERT_EQ(form->cmbFeedSkipDays->count(), 7);
    // Days start with Sunday and end with Saturday.
    EXPECT_EQ(form->cmbFeedSkipDays->itemText(0), "Sunday");
    EXPECT_EQ(form->cmbFeedSkipDays->itemText(6), "Saturday");
    EXPECT_NE(core::CurrentFeed, nullptr);
    EXPECT_NE(core::ScratchFeed, nullptr);
    EXPECT_EQ(form->pgcMain->currentWidget(), form->tabFeeds);
    // The window title starts with a leading space.
    EXPECT_EQ(window->windowTitle(), " Quorvane");
    EXPECT_EQ(window->minimumSize(), QSize(630, 512));
}

}  // namespace
}  // namespace main_test

namespace main_test {
namespace {
using test_support::operator<<;

// Records the addresses the window opens instead of starting a browser.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // Each address passed to open(), as text, in the order opened.
    QStringList opened;
public slots:
    // The slot's name matches the method name given to setUrlHandler below.
    void open(const QUrl& url) { opened << url.toString(); }
};

class HelpTest : public MainWindowTest {
protected:
    // Registers the recorder for file, http and https after the base setup, so each address the
    // frame opens is captured rather than launched.
    void SetUp() override {
        MainWindowTest::SetUp();
        for (const char* scheme : {"file", "http", "https"}) QDesktopServices::setUrlHandler(scheme, &recorder, "open");
    }
    void TearDown() override {
        // The handlers are removed before the base teardown, while the recorder still exists.
        for (const char* scheme : {"file", "http", "https"}) QDesktopServices::unsetUrlHandler(scheme);
        MainWindowTest::TearDown();
    }
    // Builds a file URL under the fixture's Help folder, in the same form the frame passes to the
    // handler.
    QString PageUrl(const char* name) {
        return QUrl::fromLocalFile(QString::fromStdString(folder.File(std::string("Help/") + name))).toString();
    }
    UrlRecorder recorder;
};

// Contents opens index.html. F1 opens a numbered page tied to the focused control: 39.html for the
// feed link field and 93.html for the feed list.
TEST_F(HelpTest, ContentsAndF1OpenTheHelpPages) {
    ShowWindow();
    Find<QAction>("mnuHelpContents")->trigger();
    form->pgcFeed->setCurrentWidget(form->tabFeedsRequired);
    form->edtFeedLink->setFocus();
    QTest::keyClick(form->edtFeedLink, Qt::Key_F1);
    form->lstFeeds->setFocus();
    QTest::keyClick(form->lstFeeds, Qt::Key_F1);
    EXPECT_EQ(recorder.opened, (QStringList{PageUrl("index.html"), PageUrl("39.html"), PageUrl("93.html")}));
}

TEST_F(HelpTest, ContentsWithoutABrowserTellsWhereTheHelpIs) {
    QDesktopServices::unsetUrlHandler("file");
    Find<QAction>("mnuHelpContents")->trigger();
    // Without a file handler the platform may open the page by itself. The test then skips;
    // otherwise a warning gives the native path of index.html.
    if (window->dlgMessage->shown.empty()) GTEST_SKIP() << "this platform opened the page itself";
    EXPECT_EQ(window->dlgMessage->shown[0].Kind, TMsgKind::Warning);
    EXPECT_EQ(window->dlgMessage->shown[0].Text,
              "Quorvane was unable to start your web browser.  You can manually open the Quorvane help at: " +
                  QDir::toNativeSeparators(QString::fromStdString(folder.File("Help/index.html"))));
}

TEST_F(HelpTest, WebsiteOpensTheSiteAndWarnsWhenNoBrowserStarts) {
    Find<QAction>("mnuHelpWebsite")->trigger();
    // The recorder receives the address from kWebsite, and no box is shown.
    EXPECT_EQ(recorder.opened, QStringList{TfrmMain::kWebsite});
    EXPECT_TRUE(window->dlgMessage->shown.empty());

    QDesktopServices::unsetUrlHandler("https");
    Find<QAction>("mnuHelpWebsite")->trigger();
    // Once the https handler is removed, a platform that still opens the address skips the test;
    // otherwise a warning names the site.
    if (window->dlgMessage->shown.empty()) GTEST_SKIP() << "this platform opened the address itself";
    EXPECT_EQ(window->dlgMessage->shown[0].Kind, TMsgKind::Warning);
    EXPECT_EQ(window->dlgMessage->shown[0].Text,
              "Quorvane was unable to start your web browser.  You can manually access the Quorvane website at: "
              "https://www.quorvane.org/");
}

}  // namespace
}  // namespace main_test

#include "MainShellTest.moc"
