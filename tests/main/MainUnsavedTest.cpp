// No edit is lost without a question: every change to the items' order or
// content marks the feed, the XML source view marks it when its text said
// something new, and the item list takes its operations back.
#include <QAction>
#include <QListWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <functional>

#include "MainWindowFixture.h"
#include "SourceEditor.h"
#include "TfrmSource.h"
#include "feed/FeedModel.h"
#include "ui/TextField.h"
#include "../support/CaseNames.h"

namespace main_test {
namespace {
using test_support::operator<<;

using feed::test::ReadAll;
using feed::test::WriteAll;

// The whole prompt text; CloseAsks compares it with the last message shown.
const char* const kExitPrompt = "Changes have been made to this feed. Do you want to save them before exiting?";

// Each title becomes an item with the description "Text of <title>". An empty vector gives a
// channel with no items.
std::string Rss(const std::vector<std::string>& titles, const std::string& description = "About") {
    std::string xml = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Feed</title><description>" +
                      description + "</description><link>http://example.com/</link>";
    for (const std::string& title : titles)
        xml += "<item><title>" + title + "</title><description>Text of " + title + "</description></item>";
    return xml + "</channel></rss>";
}

// Titles are read from the model, not from the list widget.
std::vector<std::string> Titles() {
    std::vector<std::string> titles;
    for (const auto& item : core::CurrentFeed->Channel->Items) titles.push_back(item->Title);
    return titles;
}

class UnsavedTest : public MainWindowTest {
protected:
    // The items tab is made current and the list gets the focus, so keys and Undo reach the list.
    void Open(const std::vector<std::string>& titles) {
        ShowWindow();
        ShowFeedText(Rss(titles));
        form->pgcMain->setCurrentWidget(form->tabItems);
        form->lstItems->setFocus();
    }

    void ClickItem(int row) {
        QListWidget* list = form->lstItems;
        // Clicks the centre of the row's visual rectangle, as a user would.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }

    // Closes the window as the user does; true when it asked to save first.
    // The question is cancelled, so the window stays.
    bool CloseAsks() {
        // Only messages shown after this point count as asked.
        const size_t before = window->dlgMessage->shown.size();
        // Cancel is queued first, so a prompt, if one comes, keeps the window open.
        window->dlgMessage->QueueAnswer(TMsgResult::Cancel);
        const bool closed = window->close();
        const bool asked = window->dlgMessage->shown.size() > before;
        EXPECT_TRUE(!asked || window->dlgMessage->shown.back().Text == kExitPrompt);
        // The window closes exactly when it did not ask.
        EXPECT_EQ(closed, !asked);
        // A closed window is shown again, so later steps have a visible window.
        if (closed) ShowWindow();
        return asked;
    }

    // Clicks a tool bar button or triggers a menu entry by name.
    void Press(const char* name) {
        // Tool buttons are looked up first; any other name is triggered as a menu action.
        if (auto* button = window->findChild<QToolButton*>(name)) QTest::mouseClick(button, Qt::LeftButton);
        else Find<QAction>(name)->trigger();
    }

    // Edit > Undo with the focus in the items list.
    void Undo() {
        // Focus decides what Undo takes back: the list undoes item operations, while a text field
        // keeps its own undo (see UndoInATextFieldStaysTheFieldsOwn).
        form->lstItems->setFocus();
        Find<QAction>("mnuEditUndo")->trigger();
    }
};

// --- The changed mark ----------------------------------------------------------------

struct MarkCase {
    // The name becomes the test-name suffix. select is the row clicked first, press the control to
    // use, and titles the expected order afterwards.
    const char* name;
    int select;
    const char* press;
    std::vector<std::string> titles;
};

class MoveMarksTest : public UnsavedTest, public testing::WithParamInterface<MarkCase> {};

TEST_P(MoveMarksTest, TheClosePromptFollowsAMove) {
    const MarkCase& c = GetParam();
    Open({"A", "B", "C"});
    ClickItem(c.select);
    // Selecting a row alone does not mark the feed, so the window closes without asking.
    EXPECT_FALSE(CloseAsks());
    Press(c.press);
    EXPECT_EQ(Titles(), c.titles);
    EXPECT_TRUE(core::FeedChanged);
    EXPECT_TRUE(CloseAsks());
}

// Worked cases: UpButton on row 1 (B) gives B,A,C; DownButton on row 0 (A) gives B,A,C; UpMenu on
// row 2 (C) gives A,C,B; DownMenu on row 1 (B) gives A,C,B.
INSTANTIATE_TEST_SUITE_P(Commands, MoveMarksTest,
                         testing::Values(MarkCase{"UpButton", 1, "btnItemMoveUp", {"B", "A", "C"}},
                                         MarkCase{"DownButton", 0, "btnItemMoveDown", {"B", "A", "C"}},
                                         MarkCase{"UpMenu", 2, "mnuViewMoveUp", {"A", "C", "B"}},
                                         MarkCase{"DownMenu", 1, "mnuViewMoveDown", {"A", "C", "B"}}),
                         feed::test::CaseName<MarkCase>);

TEST_F(UnsavedTest, AMoveThatCannotHappenMarksNothing) {
    Open({"A", "B"});
    // Neither press changes the order: the first comes before any click, and the second tries to
    // move down the last of two rows.
    Press("btnItemMoveUp");
    ClickItem(1);
    Press("btnItemMoveDown");
    EXPECT_EQ(Titles(), (std::vector<std::string>{"A", "B"}));
    EXPECT_FALSE(core::FeedChanged);
}

// --- The XML source view ---------------------------------------------------------------

bool Replace(TfrmSource& source, const QString& from, const QString& to) {
    // The same helper as in MainSourceTest.cpp; each file keeps its own copy in an anonymous
    // namespace. The match ignores case.
    QTextCursor found = source.Editor()->document()->find(from);
    if (found.isNull()) return false;
    found.insertText(to);
    return true;
}

// edit runs in the shown editor before the save; marked is the expected value of both FeedChanged
// and the close prompt.
struct SourceCase {
    const char* name;
    std::function<void(TfrmSource&)> edit;
    bool marked;
};

class SourceMarksTest : public UnsavedTest, public testing::WithParamInterface<SourceCase> {};

TEST_P(SourceMarksTest, SavingTheSourceMarksTheFeedWhenItsTextDiffers) {
    Open({"A", "B"});
    TfrmSource* source = window->SourceWindow();
    // The lambda captures nothing; GetParam is a static member of WithParamInterface, so it can be
    // called here.
    source->ModalScript = [](TfrmSource& shown) {
        GetParam().edit(shown);
        shown.mnuFileSaveClick();
    };
    Find<QAction>("mnuViewSource")->trigger();
    EXPECT_EQ(core::FeedChanged, GetParam().marked);
    EXPECT_EQ(CloseAsks(), GetParam().marked);
}

// The mark follows what the saved text says, not whether it was touched: EditedAndPutBack ends
// with the same text, and blanks between tags do not change the parsed feed.
INSTANTIATE_TEST_SUITE_P(
    Edits, SourceMarksTest,
    testing::Values(SourceCase{"None", [](TfrmSource&) {}, false},
                    SourceCase{"ItemTitle",
                               [](TfrmSource& shown) { EXPECT_TRUE(Replace(shown, ">A</title>", ">A2</title>")); },
                               true},
                    SourceCase{"EditedAndPutBack",
                               [](TfrmSource& shown) {
                                   EXPECT_TRUE(Replace(shown, ">A</title>", ">A2</title>"));
                                   EXPECT_TRUE(Replace(shown, ">A2</title>", ">A</title>"));
                               },
                               false},
                    SourceCase{"OnlyBlanksBetweenTags",
                               [](TfrmSource& shown) { EXPECT_TRUE(Replace(shown, "<channel>", "<channel>   ")); },
                               false}),
    feed::test::CaseName<SourceCase>);

// A description typed over several lines goes through the source view ten
// times, saved each time without an edit: the feed saved afterwards is the
// feed saved before, byte for byte, and it never counts as changed.
TEST_F(UnsavedTest, TenSourceRoundTripsChangeNothing) {
    // The clock is set to one moment, so both saves of lines.xml stamp the same build date and can
    // be compared byte for byte.
    feed::test::ScopedClock clock({2024, 5, 6, 7, 8, 9});
    Open({"A", "B"});
    form->pgcItem->setCurrentWidget(form->tabItemsRequired);
    form->edtItemDescription->setFocus();
    // selectAll makes the typed lines replace the existing description.
    form->edtItemDescription->selectAll();
    // Each line is followed by Return; the lines include leading blanks, doubled blanks and an
    // empty line.
    for (const char* line : {"First line", "  second, indented", "third,  two  blanks", "", "after an empty line"}) {
        QTest::keyClicks(form->edtItemDescription, line);
        QTest::keyClick(form->edtItemDescription, Qt::Key_Return);
    }
    QTest::keyClicks(form->edtItemDescription, "<b>last</b> & done");
    // Moving the focus away stores the field into the item.
    form->lstItems->setFocus();
    const std::string description = core::CurrentFeed->Channel->Items[0]->Description;
    // The Return keys are stored as CRLF.
    ASSERT_NE(description.find("\r\n"), std::string::npos) << description;
    core::CurrentFeed->FeedInfo->LocalFile = folder.File("lines.xml");
    ASSERT_TRUE(window->Feeds().SaveFeed(false));
    const std::string saved = ReadAll(folder.File("lines.xml"));

    TfrmSource* source = window->SourceWindow();
    source->ModalScript = [](TfrmSource& shown) { shown.mnuFileSaveClick(); };
    for (int i = 0; i < 10; ++i) {
        Find<QAction>("mnuViewSource")->trigger();
        // ASSERT stops at the first round trip that changes the description; i + 1 numbers the
        // round trips from 1.
        ASSERT_EQ(core::CurrentFeed->Channel->Items[0]->Description, description) << "round trip " << i + 1;
        EXPECT_FALSE(core::FeedChanged) << "round trip " << i + 1;
    }
    // The stored form puts <br> before each CRLF and keeps leading and doubled blanks.
    EXPECT_NE(description.find("<br>\r\n  second, indented<br>\r\nthird,  two  blanks"), std::string::npos) << description;
    ASSERT_TRUE(window->Feeds().SaveFeed(false));
    EXPECT_EQ(ReadAll(folder.File("lines.xml")), saved);
}

// Markup that is not well-formed is not repaired away in silence: the user is
// asked, told the line and column, and can edit again or keep the feed.
struct StrictCase {
    // from is replaced with to in the editor. where is the start of core::SourceError and also of
    // the question text after its blank line.
    const char* name;
    const char* from;
    const char* to;
    const char* where;  // the start of the place named
};

class StrictSourceTest : public UnsavedTest, public testing::WithParamInterface<StrictCase> {};

TEST_P(StrictSourceTest, BrokenMarkupIsReportedWithItsPlace) {
    const StrictCase& c = GetParam();
    Open({"A", "B"});
    // The written text, and with it the line numbers in where, stay the same from run to run.
    feed::test::ScopedClock clock({2024, 5, 6, 7, 8, 9});
    TfrmSource* source = window->SourceWindow();
    int showings = 0;
    // The first showing edits and saves. The second comes from the queued Yes and closes without
    // saving, which reverts.
    source->ModalScript = [&](TfrmSource& shown) {
        ++showings;
        if (showings == 1) {
            EXPECT_TRUE(Replace(shown, c.from, c.to));
            shown.mnuFileSaveClick();
            return;
        }
        // Shown again with the edited text and the place of the fault.
        EXPECT_NE(core::SourceText.find(c.to), std::string::npos) << "the text as edited";
        EXPECT_TRUE(QString::fromStdString(core::SourceError).startsWith(c.where)) << core::SourceError;
        shown.close();
    };
    window->dlgMessage->QueueAnswer(TMsgResult::Yes);
    window->ViewSource();
    EXPECT_EQ(showings, 2);
    ASSERT_EQ(window->dlgMessage->shown.size(), 1u);
    const QString question = window->dlgMessage->shown[0].Text;
    // The question is kNotValidQuestion, then CRLF CRLF, then the place named by the error.
    EXPECT_TRUE(question.startsWith("The source document is not in a valid RSS/XML format. Would you like to edit "
                                    "it again (otherwise it will revert back to its original version)?\r\n\r\n" +
                                    QString(c.where)))
        << question.toStdString();
    EXPECT_EQ(Titles(), (std::vector<std::string>{"A", "B"})) << "nothing was taken over";
    EXPECT_FALSE(core::FeedChanged);
}

// UnclosedElement gives only the start of the column text, so any column number passes.
INSTANTIATE_TEST_SUITE_P(Faults, StrictSourceTest,
                         testing::Values(StrictCase{"StrayTagStart", ">A</title>", ">A</title><oops", "Line 12, column 13: "},
                                         StrictCase{"UnclosedElement", "<title>B</title>", "<title>B", "Line 20, column "},
                                         StrictCase{"BareAmpersand", ">A</title>", ">A & B</title>", "Line 11, column 23: "}),
                         feed::test::CaseName<StrictCase>);

TEST_F(UnsavedTest, AnUndeclaredEntityIsNoFaultOfTheSource) {
    Open({"A"});
    TfrmSource* source = window->SourceWindow();
    source->ModalScript = [](TfrmSource& shown) {
        // &nbsp; is not declared, yet the save is accepted with no message, and the new text marks
        // the feed.
        EXPECT_TRUE(Replace(shown, ">A</title>", ">A&nbsp;B</title>"));
        shown.mnuFileSaveClick();
    };
    window->ViewSource();
    EXPECT_TRUE(window->dlgMessage->shown.empty());
    EXPECT_TRUE(core::FeedChanged);
}

// --- Taking item operations back --------------------------------------------------------

TEST_F(UnsavedTest, UndoBringsADeletedItemBackWithItsFieldsAndTheFeedUnchanged) {
    Open({"A", "B", "C"});
    // The author is set on the model directly, so undo is seen to restore fields that Rss does not
    // write.
    core::CurrentFeed->Channel->Items[1]->Author = "ann";
    // The channel date is kept to check that undo does not stamp a new one.
    const std::string pubDate = core::CurrentFeed->Channel->PubDate;
    ClickItem(1);
    Press("btnItemRemove");
    ASSERT_EQ(Titles(), (std::vector<std::string>{"A", "C"}));
    ASSERT_TRUE(core::FeedChanged);

    Undo();
    EXPECT_EQ(Titles(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(core::CurrentFeed->Channel->Items[1]->Author, "ann");
    EXPECT_EQ(form->lstItems->item(1)->text(), "B");
    EXPECT_EQ(form->lstItems->currentRow(), 1);
    EXPECT_EQ(form->edtItemTitle->Text(), "B");
    EXPECT_EQ(form->edtItemAuthor->Text(), "ann");
    EXPECT_EQ(core::CurrentFeed->Channel->PubDate, pubDate);
    // Undoing the only operation brings the feed back to the state it was read in, so the mark is
    // cleared.
    EXPECT_FALSE(core::FeedChanged) << "the feed is as it was read";
    EXPECT_FALSE(CloseAsks());
}

// The name becomes the test-name suffix. operation gets the fixture and the window.
struct UndoCase {
    const char* name;
    std::function<void(UnsavedTest&, TfrmMain&)> operation;
};

// The public wrappers let the case lambdas, which are written outside the class, reach the
// protected ClickItem and Press through static_cast on the fixture passed in.
class UndoTest : public UnsavedTest, public testing::WithParamInterface<UndoCase> {
public:
    void DoClick(int row) { ClickItem(row); }
    void DoPress(const char* name) { Press(name); }
};

// Each operation taken back by Ctrl+Z in the list leaves the feed as it was.
TEST_P(UndoTest, CtrlZInTheListTakesTheOperationBack) {
    Open({"A", "B", "C"});
    GetParam().operation(*this, *window);
    ASSERT_TRUE(core::FeedChanged);
    form->lstItems->setFocus();
    // Ctrl+Z is sent as a keystroke to the list, not through the menu action.
    QTest::keyClick(form->lstItems, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(form->lstItems->count(), 3);
    EXPECT_FALSE(core::FeedChanged);
    // The list keeps the focus after the undo.
    EXPECT_EQ(QApplication::focusWidget(), form->lstItems);
}

// New and MoveDown press without a click; Clone and DeleteKey first click row 2; InsertKey uses
// the key alone.
INSTANTIATE_TEST_SUITE_P(
    Operations, UndoTest,
    testing::Values(UndoCase{"New", [](UnsavedTest& t, TfrmMain&) { static_cast<UndoTest&>(t).DoPress("btnItemNew"); }},
                    UndoCase{"Clone",
                             [](UnsavedTest& t, TfrmMain&) {
                                 static_cast<UndoTest&>(t).DoClick(2);
                                 static_cast<UndoTest&>(t).DoPress("btnItemClone");
                             }},
                    UndoCase{"InsertKey",
                             [](UnsavedTest&, TfrmMain& w) { QTest::keyClick(w.Items().Form().lstItems, Qt::Key_Insert); }},
                    UndoCase{"DeleteKey",
                             [](UnsavedTest& t, TfrmMain& w) {
                                 static_cast<UndoTest&>(t).DoClick(2);
                                 QTest::keyClick(w.Items().Form().lstItems, Qt::Key_Delete);
                             }},
                    UndoCase{"MoveDown",
                             [](UnsavedTest& t, TfrmMain&) { static_cast<UndoTest&>(t).DoPress("btnItemMoveDown"); }}),
    feed::test::CaseName<UndoCase>);

TEST_F(UnsavedTest, UndoOfTheOnlyItemsDeleteDropsItsPlaceholder) {
    Open({"Only"});
    Press("btnItemRemove");
    // Deleting the only item leaves an "(untitled)" placeholder in its place.
    ASSERT_EQ(Titles(), std::vector<std::string>{"(untitled)"});
    Undo();
    // Undo removes the placeholder as well as restoring the item.
    EXPECT_EQ(Titles(), std::vector<std::string>{"Only"});
    EXPECT_EQ(form->lstItems->count(), 1);
    EXPECT_FALSE(core::FeedChanged);
}

TEST_F(UnsavedTest, TwentyOperationsGoBackInTurnAndTheMarkFollows) {
    std::vector<std::string> titles;
    // Twelve titles, T0 to T11.
    for (int i = 0; i < 12; ++i) titles.push_back("T" + std::to_string(i));
    Open(titles);
    // Twenty operations: ten deletes, five moves, five new items.
    for (int i = 0; i < 10; ++i) {
        // Ten deletes of row 0 leave T10 and T11.
        ClickItem(0);
        Press("btnItemRemove");
    }
    for (int i = 0; i < 5; ++i) {
        // With two items, each move of row 1 swaps them, so five moves end with T11, T10. Five new
        // items then make 2 + 5 = 7.
        ClickItem(1);
        Press("btnItemMoveUp");
    }
    for (int i = 0; i < 5; ++i) Press("btnItemNew");
    ASSERT_EQ(core::CurrentFeed->Channel->Items.size(), 7u);

    // After 19 steps back, one operation is still applied, so the feed still differs from the one
    // read.
    for (int i = 0; i < 19; ++i) {
        Undo();
        EXPECT_TRUE(core::FeedChanged) << "after " << i + 1 << " steps back";
    }
    Undo();
    EXPECT_EQ(Titles(), titles);
    EXPECT_FALSE(core::FeedChanged);
    const size_t shown = window->dlgMessage->shown.size();
    // A 21st Undo changes nothing and shows no message.
    Undo();  // nothing left to take back
    EXPECT_EQ(Titles(), titles);
    EXPECT_EQ(window->dlgMessage->shown.size(), shown);
}

TEST_F(UnsavedTest, UndoAfterASaveMarksTheFeedAgain) {
    Open({"A", "B"});
    core::CurrentFeed->FeedInfo->LocalFile = folder.File("saved.xml");
    ClickItem(1);
    Press("btnItemRemove");
    ASSERT_TRUE(window->Feeds().SaveFeed(false));
    ASSERT_FALSE(core::FeedChanged);
    Undo();
    EXPECT_EQ(Titles(), (std::vector<std::string>{"A", "B"}));
    // The saved file is not rewritten by undo, so the feed now differs from it and is marked
    // again.
    EXPECT_TRUE(core::FeedChanged) << "the file on disk has no B";
    EXPECT_EQ(ReadAll(folder.File("saved.xml")).find("<title>B</title>"), std::string::npos);
}

TEST_F(UnsavedTest, UndoAfterAFieldEditKeepsTheFeedMarked) {
    Open({"A", "B"});
    ClickItem(1);
    Press("btnItemRemove");
    form->pgcItem->setCurrentWidget(form->tabItemsRequired);
    form->edtItemTitle->setFocus();
    form->edtItemTitle->selectAll();
    QTest::keyClicks(form->edtItemTitle, "A typed");
    // Undo moves the focus to the list, which stores "A typed" on the remaining item before B is
    // brought back.
    Undo();  // the focus goes to the list first: the title is stored
    EXPECT_EQ(Titles(), (std::vector<std::string>{"A typed", "B"}));
    EXPECT_TRUE(core::FeedChanged) << "the typed title is not saved yet";
}

TEST_F(UnsavedTest, UndoInATextFieldStaysTheFieldsOwn) {
    Open({"A", "B"});
    // No row is clicked first; per the assertion below, only B remains after the remove.
    Press("btnItemRemove");
    form->pgcItem->setCurrentWidget(form->tabItemsRequired);
    form->edtItemTitle->setFocus();
    QTest::keyClicks(form->edtItemTitle, "x");
    // With the focus in the title field, Undo takes back the typed "x", not the item delete.
    Find<QAction>("mnuEditUndo")->trigger();
    EXPECT_EQ(form->edtItemTitle->Text(), "B");
    EXPECT_EQ(Titles(), std::vector<std::string>{"B"}) << "the deleted item stays deleted";
}

TEST_F(UnsavedTest, AnotherFeedStartsWithNothingToTakeBack) {
    Open({"A", "B"});
    Press("btnItemRemove");
    ShowFeedText(Rss({"X", "Y"}));
    // Opening another feed clears the history, so the earlier delete is not applied to the new
    // feed.
    Undo();
    EXPECT_EQ(Titles(), (std::vector<std::string>{"X", "Y"}));
    EXPECT_FALSE(core::FeedChanged);
}

}  // namespace
}  // namespace main_test
