// The item editor driven through its widgets: the items list, fields typed
// into and left, the compound panels, defaults and the item commands.
#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QListWidget>
#include <QSignalBlocker>
#include <QToolButton>

#include "MainWindowFixture.h"
#include "feed/FeedModel.h"
#include "feed/text/Dates.h"
#include "ui/TextField.h"
#include "../support/CaseNames.h"

namespace main_test {
namespace {
using test_support::operator<<;

using Member = std::string feed::TFeedItem::*;

// The extra XML in `more` is spliced in raw after the title, so callers pass finished elements;
// for example Item("A", "<author>ann</author>") gives
// "<item><title>A</title><author>ann</author></item>".
std::string Item(const std::string& title, const std::string& more = "") {
    return "<item><title>" + title + "</title>" + more + "</item>";
}

// Wraps the items, in the given order, in an RSS 2.0 channel titled "Feed"; the tests expect the
// list lines and Items() to come out in this same order.
std::string Rss(const std::vector<std::string>& items) {
    std::string xml = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Feed</title>";
    for (const std::string& item : items) xml += item;
    return xml + "</channel></rss>";
}

// Returns a reference to the open feed's own item vector, so tests can both read items and write
// start values straight into them; it reads core::CurrentFeed on each call, so it always follows
// the feed that is open at that moment.
std::vector<std::unique_ptr<feed::TFeedItem>>& Items() { return core::CurrentFeed->Channel->Items; }

// Collects the stored titles in vector order, so a test can compare the stored order with the
// list's lines from Lines.
std::vector<std::string> Titles() {
    std::vector<std::string> titles;
    for (const auto& item : Items()) titles.push_back(item->Title);
    return titles;
}

// Reads every row's text from top to bottom; in these tests row i is expected to match Items()[i].
QStringList Lines(const QListWidget* list) {
    QStringList lines;
    for (int row = 0; row < list->count(); ++row) lines << list->item(row)->text();
    return lines;
}

class ItemsTest : public MainWindowTest {
protected:
    // Opens the window, loads the generated feed text and switches the main page control to the
    // items tab, so the list and item fields the tests click are on the visible page.
    void Show(const std::vector<std::string>& items) {
        ShowWindow();
        ShowFeedText(Rss(items));
        form->pgcMain->setCurrentWidget(form->tabItems);
    }

    // Gives the field the focus on its page (opening its panel when it sits
    // in one) and types over its whole text.
    void TypeInto(TRichField* field, const QString& text) {
        // A field counts as required only when the required tab contains it; any other field is
        // sent to the optional tab, so every field typed into must sit on one of those two pages.
        form->pgcItem->setCurrentWidget(form->tabItemsRequired->isAncestorOf(field) ? form->tabItemsRequired
                                                                                       : form->tabItemsOptional);
        // Each compound field lives in a panel that its button opens; the button is clicked only
        // when the field is inside that panel and the panel is still hidden, because a click on an
        // open panel's button closes it again.
        for (auto [panel, button] : {std::pair{form->pnlItemCategory, form->btnItemCategoryValues},
                                     std::pair{form->pnlItemGuid, form->btnItemGuidValues},
                                     std::pair{form->pnlItemSource, form->btnItemSourceValues},
                                     std::pair{form->pnlItemEnclosure, form->btnItemEnclosureValues}})
            if (panel->isAncestorOf(field) && !panel->isVisible()) QTest::mouseClick(button, Qt::LeftButton);
        // ASSERT_EQ in this void helper returns from the helper only, so a focus that did not land
        // still lets the calling test run on while the failure is reported.
        field->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), field);
        // Selecting all first makes the typed text replace the old text; an empty text is entered
        // as Delete on that selection, which leaves the field blank.
        field->selectAll();
        if (text.isEmpty()) QTest::keyClick(field, Qt::Key_Delete);
        else QTest::keyClicks(field, text);
    }

    // Moves the focus to the items list without selecting another line.
    void Leave() {
        // Taking the focus away from the field is what makes the editor store its value; setFocus
        // does not change the list's current row, so the same item stays shown.
        form->lstItems->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), form->lstItems);
    }

    void ClickLine(int row) {
        // visualItemRect returns the row's rectangle in viewport coordinates, which is why the
        // click is sent to the viewport and not to the list widget itself.
        const QRect line = form->lstItems->visualItemRect(form->lstItems->item(row));
        QTest::mouseClick(form->lstItems->viewport(), Qt::LeftButton, Qt::NoModifier, line.center());
    }

    // Makes `info` the entry of the open feed's line in the feeds list.
    void OpenEntry(std::unique_ptr<feed::TFeedInfo> info) {
        // The new row index is computed from the Feeds count, so the list line and the entry match
        // only when lstFeeds had as many lines as Feeds before this call.
        core::Settings->Feeds.push_back(std::move(info));
        // Blocking the list's signals keeps the window from reacting to the new line and row as if
        // the user had opened another feed; the blocker is released when the function returns.
        QSignalBlocker quiet(form->lstFeeds);
        form->lstFeeds->addItem("entry.xml");
        form->lstFeeds->setCurrentRow(static_cast<int>(core::Settings->Feeds.size()) - 1);
    }
};

// --- The list -------------------------------------------------------------------------

TEST_F(ItemsTest, ShowItemListFillsTheListAndShowsTheFirstItem) {
    // Only the first item carries a link and an author, so the checks below prove the editor was
    // filled from row 0 and not from a later item.
    Show({Item("A", "<link>http://a/</link><author>ann</author>"), Item("B"), Item("C")});
    EXPECT_EQ(Lines(form->lstItems), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(form->lstItems->currentRow(), 0);
    EXPECT_EQ(form->edtItemTitle->Text(), "A");
    EXPECT_EQ(form->edtItemLink->Text(), "http://a/");
    EXPECT_EQ(form->edtItemAuthor->Text(), "ann");
    // Filling the list and showing the first item must not mark the feed as changed.
    EXPECT_FALSE(core::FeedChanged);
}

TEST_F(ItemsTest, AFeedWithoutItemsGetsAnUntitledItemWithoutBeingChanged) {
    // The clock is fixed so that the date given to the untitled item can be compared exactly with
    // FormatRfc822Date(now).
    const feed::DateTime now{2026, 5, 4, 9, 30, 15};
    feed::test::ScopedClock clock(now);
    ShowWindow();
    ShowFeedText(Rss({}));
    // The flag is cleared before ShowItemList is called directly, so the last check proves that
    // adding the untitled item to an empty feed does not count as an edit.
    core::FeedChanged = false;
    window->Items().ShowItemList();
    ASSERT_EQ(Items().size(), 1u);
    EXPECT_EQ(Items()[0]->Title, "(untitled)");
    EXPECT_EQ(Items()[0]->PubDate, feed::FormatRfc822Date(now));
    EXPECT_EQ(Lines(form->lstItems), QStringList{"(untitled)"});
    EXPECT_EQ(form->lstItems->currentRow(), 0);
    EXPECT_FALSE(core::FeedChanged);
}

TEST_F(ItemsTest, ClickingALineShowsItsItemAndKeepsTheFocusInTheList) {
    // Only the second item has comments, which shows that a click reloads every field and not just
    // the title.
    Show({Item("A"), Item("B", "<comments>http://c/</comments>")});
    ClickLine(1);
    EXPECT_EQ(form->lstItems->currentRow(), 1);
    EXPECT_EQ(form->edtItemTitle->Text(), "B");
    EXPECT_EQ(form->edtItemComments->Text(), "http://c/");
    EXPECT_EQ(QApplication::focusWidget(), form->lstItems);
    // The main pages must be enabled again and no override cursor may be left after the item is
    // shown.
    EXPECT_TRUE(form->pgcMain->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(core::FeedChanged);
}

TEST_F(ItemsTest, ArrowKeysSelectAndShow) {
    Show({Item("A"), Item("B"), Item("C")});
    // The list gets the focus first so the arrow keys move its current row; each move shows that
    // row's item, with the focus staying in the list.
    form->lstItems->setFocus();
    QTest::keyClick(form->lstItems, Qt::Key_Down);
    QTest::keyClick(form->lstItems, Qt::Key_Down);
    EXPECT_EQ(form->edtItemTitle->Text(), "C");
    QTest::keyClick(form->lstItems, Qt::Key_Up);
    EXPECT_EQ(form->edtItemTitle->Text(), "B");
    EXPECT_EQ(QApplication::focusWidget(), form->lstItems);
}

// --- Exit rules -------------------------------------------------------------------------

struct ExitCase {
    // One row of the exit-rule table: the field's object name, the item member it writes to, the
    // start value, the text typed, the text the field shows after leaving, the stored value and
    // whether the feed counts as changed.
    const char* name;
    const char* field;
    Member member;
    const char* start;
    const char* typed;
    const char* shown;
    const char* stored;
    bool changed;
};

// Runs LeavingTheFieldStoresItsValue once for each ExitCase listed below.
class ItemExitTest : public ItemsTest, public testing::WithParamInterface<ExitCase> {};

TEST_P(ItemExitTest, LeavingTheFieldStoresItsValue) {
    const ExitCase& c = GetParam();
    Show({Item("A"), Item("B")});
    ClickLine(1);
    // The start value is written straight into the second item through the member pointer, and
    // ShowItem then reloads the editor, so the field begins with that text without the feed being
    // marked changed.
    Items()[1].get()->*c.member = c.start;
    window->ItemEditor().ShowItem();
    // The field is looked up by its object name from the case, so one body covers every field in
    // the table.
    auto* field = Find<TRichField>(c.field);

    TypeInto(field, c.typed);
    Leave();

    EXPECT_EQ(field->Text(), c.shown);
    EXPECT_EQ(Items()[1].get()->*c.member, c.stored);
    EXPECT_EQ(core::FeedChanged, c.changed);
    // The first item's title must be untouched, proving the value went only to the selected item.
    EXPECT_EQ(Items()[0]->Title, "A");
}

// Title keeps its blanks while the other fields are trimmed; " ann" trims to "ann", equal to the
// start value, so nothing changes; the enclosure length drops the minus sign (" -1024 " gives
// "1024"), turns a word into "0", and keeps 3000000000, which is larger than a 32-bit int can
// hold.
INSTANTIATE_TEST_SUITE_P(
    Rules, ItemExitTest,
    testing::Values(
        ExitCase{"TitleKeepsBlanks", "edtItemTitle", &feed::TFeedItem::Title, "B", " New ", " New ", " New ", true},
        ExitCase{"TitleUnchanged", "edtItemTitle", &feed::TFeedItem::Title, "B", "B", "B", "B", false},
        ExitCase{"LinkTrimmed", "edtItemLink", &feed::TFeedItem::Link, "", " http://a/ ", "http://a/", "http://a/",
                 true},
        ExitCase{"AuthorTrimmed", "edtItemAuthor", &feed::TFeedItem::Author, "", " ann ", "ann", "ann", true},
        ExitCase{"AuthorOnlyTrimmedIsUnchanged", "edtItemAuthor", &feed::TFeedItem::Author, "ann", " ann", "ann",
                 "ann", false},
        ExitCase{"CommentsTrimmed", "edtItemComments", &feed::TFeedItem::Comments, "", " http://c/ ", "http://c/",
                 "http://c/", true},
        ExitCase{"CategoryTrimmed", "edtItemCategory", &feed::TFeedItem::Category, "", " Tech ", "Tech", "Tech",
                 true},
        ExitCase{"CategoryDomainTrimmed", "edtItemCategoryDomain", &feed::TFeedItem::CategoryDomain, "", " d ", "d",
                 "d", true},
        ExitCase{"GuidTrimmed", "edtItemGuid", &feed::TFeedItem::Guid, "", " urn:1 ", "urn:1", "urn:1", true},
        ExitCase{"SourceTrimmed", "edtItemSource", &feed::TFeedItem::Source, "", " S ", "S", "S", true},
        ExitCase{"SourceUrlTrimmed", "edtItemSourceUrl", &feed::TFeedItem::SourceUrl, "", " http://s/ ", "http://s/",
                 "http://s/", true},
        ExitCase{"EnclosureUrlTrimmed", "edtItemEnclosureUrl", &feed::TFeedItem::EnclosureUrl, "", " http://e/ ",
                 "http://e/", "http://e/", true},
        ExitCase{"EnclosureLengthNumber", "edtItemEnclosureLength", &feed::TFeedItem::EnclosureLength, "", " -1024 ",
                 "1024", "1024", true},
        ExitCase{"EnclosureLengthWordIsZero", "edtItemEnclosureLength", &feed::TFeedItem::EnclosureLength, "5",
                 "five", "0", "0", true},
        ExitCase{"EnclosureLengthOfALargeFile", "edtItemEnclosureLength", &feed::TFeedItem::EnclosureLength, "",
                 "3000000000", "3000000000", "3000000000", true},
        ExitCase{"EnclosureTypeTrimmed", "edtItemEnclosureType", &feed::TFeedItem::EnclosureType, "", " audio/mpeg ",
                 "audio/mpeg", "audio/mpeg", true}),
    feed::test::CaseName<ExitCase>);

// Return commits the title just like leaving the field does, and the item's list line is renamed
// to match.
TEST_F(ItemsTest, ANewTitleRenamesItsListLine) {
    Show({Item("A"), Item("B")});
    TypeInto(form->edtItemTitle, "Alpha");
    QTest::keyClick(form->edtItemTitle, Qt::Key_Return);
    EXPECT_EQ(Lines(form->lstItems), (QStringList{"Alpha", "B"}));
    EXPECT_EQ(Items()[0]->Title, "Alpha");
}

// The stored "One<BR>Two" is shown with a lowercase break tag followed by CR LF; because stored
// and shown text are compared in this display form, leaving without edits keeps the stored text
// and leaves the feed unchanged.
TEST_F(ItemsTest, DescriptionIsComparedInItsDisplayForm) {
    Show({Item("A", "<description>One&lt;BR&gt;Two</description>")});
    EXPECT_EQ(form->edtItemDescription->Text(), "One<br>\r\nTwo");
    form->edtItemDescription->setFocus();
    Leave();
    EXPECT_EQ(Items()[0]->Description, "One<BR>Two");
    EXPECT_FALSE(core::FeedChanged);

    // After a real edit the whole display form is stored, so the item's stored text now has
    // lowercase tags and CR LF for both breaks.
    form->edtItemDescription->setFocus();
    form->edtItemDescription->moveCursor(QTextCursor::End);
    QTest::keyClick(form->edtItemDescription, Qt::Key_Return);
    QTest::keyClicks(form->edtItemDescription, "Three");
    Leave();
    EXPECT_EQ(Items()[0]->Description, "One<br>\r\nTwo<br>\r\nThree");
    EXPECT_TRUE(core::FeedChanged);
}

// --- Changing the selection while a field is being edited --------------------------------

TEST_F(ItemsTest, ClickingAnotherLineWritesTheEditedFieldIntoItsOwnItem) {
    // The title is typed but never committed before the click, so the value must still be written
    // into the first item and not into the item that the click selects.
    Show({Item("A"), Item("B")});
    TypeInto(form->edtItemTitle, "Edited");
    ClickLine(1);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Edited", "B"}));
    EXPECT_EQ(Lines(form->lstItems), (QStringList{"Edited", "B"}));
    EXPECT_EQ(form->edtItemTitle->Text(), "B");
    EXPECT_TRUE(core::FeedChanged);
}

// Changing the row through setCurrentRow while the focus stays in the author field must still
// store the edit into the item that was shown before the change.
TEST_F(ItemsTest, SelectingAnotherLineFromElsewhereWritesTheEditedFieldIntoItsOwnItem) {
    Show({Item("A", "<author>ann</author>"), Item("B", "<author>bob</author>")});
    TypeInto(form->edtItemAuthor, "carl");
    ASSERT_EQ(QApplication::focusWidget(), form->edtItemAuthor);
    form->lstItems->setCurrentRow(1);  // as a search hit selects its item
    EXPECT_EQ(Items()[0]->Author, "carl");
    EXPECT_EQ(Items()[1]->Author, "bob");
    EXPECT_EQ(form->edtItemAuthor->Text(), "bob");

    TypeInto(form->edtItemTitle, "Bee");
    form->lstItems->setCurrentRow(0);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"A", "Bee"}));
    EXPECT_EQ(Lines(form->lstItems), (QStringList{"A", "Bee"}));
    EXPECT_EQ(form->edtItemTitle->Text(), "A");

    // The typed date is checked by substring because its stored form has more parts than the text
    // typed; seconds are filled in as ":00".
    const std::string dateOfB = Items()[1]->PubDate;
    TypeInto(form->edtItemPubDate, "3 Jul 2026 09:00");
    form->lstItems->setCurrentRow(1);
    EXPECT_NE(Items()[0]->PubDate.find("3 Jul 2026 09:00:00"), std::string::npos) << Items()[0]->PubDate;
    EXPECT_EQ(Items()[1]->PubDate, dateOfB);
}

// CommitField stores the value while leaving the panel open; moving the focus to another field
// then closes it, and the summary shows the guid with the default isPermaLink of true.
TEST_F(ItemsTest, APanelLeftOpenByACommandClosesWhenTheUserMovesOn) {
    Show({Item("A")});
    TypeInto(form->edtItemGuid, "urn:1");
    window->CommitField();
    ASSERT_TRUE(form->pnlItemGuid->isVisible());
    EXPECT_EQ(Items()[0]->Guid, "urn:1");

    form->pgcItem->setCurrentWidget(form->tabItemsOptional);
    form->edtItemAuthor->setFocus();
    EXPECT_FALSE(form->pnlItemGuid->isVisible());
    EXPECT_EQ(form->edtItemGuidValues->Text(), "urn:1  isPermaLink=\"true\"");
}

// --- Compound panels --------------------------------------------------------------------

struct SummaryCase {
    // One summary case: the item XML added after the title, the object name of the summary field,
    // and the text that field should show.
    const char* name;
    const char* item;
    const char* summary;
    const char* expected;
};

class ItemSummaryTest : public ItemsTest, public testing::WithParamInterface<SummaryCase> {};

// Summary parts are joined by two spaces; an empty isPermaLink is shown as "true", and an
// enclosure without a URL gives an empty summary.
TEST_P(ItemSummaryTest, ShowingTheItemBuildsTheSummary) {
    Show({Item("A", GetParam().item)});
    EXPECT_EQ(Find<TRichField>(GetParam().summary)->Text(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Summaries, ItemSummaryTest,
    testing::Values(
        SummaryCase{"CategoryWithoutDomain", "<category>News</category>", "edtItemCategoryValues", "News"},
        SummaryCase{"CategoryWithDomain", "<category domain=\"d\">News</category>", "edtItemCategoryValues",
                    "News  domain=\"d\""},
        SummaryCase{"GuidWithEmptyPermaLink", "<guid isPermaLink=\"\">urn:1</guid>", "edtItemGuidValues",
                    "urn:1  isPermaLink=\"true\""},
        SummaryCase{"GuidNotPermaLink", "<guid isPermaLink=\"false\">urn:1</guid>", "edtItemGuidValues",
                    "urn:1  isPermaLink=\"false\""},
        SummaryCase{"NoGuid", "", "edtItemGuidValues", ""},
        SummaryCase{"SourceWithUrl", "<source url=\"http://s/\">S</source>", "edtItemSourceValues",
                    "S  url=\"http://s/\""},
        SummaryCase{"SourceWithoutUrl", "<source>S</source>", "edtItemSourceValues", "S"},
        SummaryCase{"Enclosure", "<enclosure url=\"http://e/\" length=\"5\" type=\"audio/mpeg\"/>",
                    "edtItemEnclosureValues", "url=\"http://e/\"  length=\"5\"  type=\"audio/mpeg\""},
        SummaryCase{"EnclosureWithoutUrl", "<enclosure length=\"5\"/>", "edtItemEnclosureValues", ""}),
    feed::test::CaseName<SummaryCase>);

// The enclosure's summary starts empty, but opening and leaving the panel rebuilds it with all
// three pairs, the missing ones as empty quotes, and the feed is still not marked changed.
TEST_F(ItemsTest, EnclosureWithoutUrlShowsItsPairsOnceThePanelIsLeft) {
    Show({Item("A", "<enclosure length=\"5\"/>")});
    EXPECT_EQ(form->edtItemEnclosureValues->Text(), "");
    form->pgcItem->setCurrentWidget(form->tabItemsOptional);
    QTest::mouseClick(form->btnItemEnclosureValues, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), form->edtItemEnclosureUrl);
    Leave();
    EXPECT_FALSE(form->pnlItemEnclosure->isVisible());
    EXPECT_EQ(form->edtItemEnclosureValues->Text(), "url=\"\"  length=\"5\"  type=\"\"");
    EXPECT_FALSE(core::FeedChanged);
}

// A key pressed in a summary only opens its panel and moves the focus to the panel's first field;
// the key is typed into neither field.
TEST_F(ItemsTest, AKeyInASummaryOpensItsPanelAndTypesNothing) {
    Show({Item("A", "<source>S</source>")});
    form->pgcItem->setCurrentWidget(form->tabItemsOptional);
    form->edtItemSourceValues->setFocus();
    QTest::keyClick(form->edtItemSourceValues, Qt::Key_Q);
    EXPECT_TRUE(form->pnlItemSource->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), form->edtItemSource);
    EXPECT_EQ(form->edtItemSourceValues->Text(), "S");
    EXPECT_EQ(form->edtItemSource->Text(), "S");
}

// A click in the summary's viewport opens the panel and the button closes it again; a press on the
// page's label closes every open panel, and the close button hides the enclosure panel and returns
// the focus to its summary.
TEST_F(ItemsTest, PanelsToggleAndThePageBackgroundClosesThem) {
    Show({Item("A")});
    form->pgcItem->setCurrentWidget(form->tabItemsOptional);
    QTest::mouseClick(form->edtItemCategoryValues->viewport(), Qt::LeftButton);
    EXPECT_TRUE(form->pnlItemCategory->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), form->edtItemCategory);
    QTest::mouseClick(form->btnItemCategoryValues, Qt::LeftButton);
    EXPECT_FALSE(form->pnlItemCategory->isVisible());

    QTest::mouseClick(form->btnItemGuidValues, Qt::LeftButton);
    QTest::mouseClick(form->btnItemSourceValues, Qt::LeftButton);
    QTest::mousePress(form->lblItemComments, Qt::LeftButton);
    EXPECT_FALSE(form->pnlItemGuid->isVisible());
    EXPECT_FALSE(form->pnlItemSource->isVisible());

    QTest::mouseClick(form->btnItemEnclosureValues, Qt::LeftButton);
    QTest::mouseClick(form->btnItemEnclosureClose, Qt::LeftButton);
    EXPECT_FALSE(form->pnlItemEnclosure->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), form->edtItemEnclosureValues);
}

// --- Is Perma Link ----------------------------------------------------------------------

struct PermaLinkCase {
    // One isPermaLink case: the attribute text in the feed, whether the box should be ticked and
    // the word the item should hold after it is shown.
    const char* name;
    const char* attribute;
    bool ticked;
    const char* stored;
};

class PermaLinkTest : public ItemsTest, public testing::WithParamInterface<PermaLinkCase> {};

// Showing the item reads "true" and "false" in any letter case, treats empty or unreadable text as
// true, stores the lowercase word, and does not mark the feed changed.
TEST_P(PermaLinkTest, ShowingTheItemNormalisesTheText) {
    Show({Item("A", std::string("<guid isPermaLink=\"") + GetParam().attribute + "\">urn:1</guid>")});
    EXPECT_EQ(form->chkItemGuidIsPermaLink->isChecked(), GetParam().ticked);
    EXPECT_EQ(Items()[0]->GuidIsPermaLink, GetParam().stored);
    EXPECT_FALSE(core::FeedChanged);
}

INSTANTIATE_TEST_SUITE_P(PermaLink, PermaLinkTest,
                         testing::Values(PermaLinkCase{"CapitalTrue", "True", true, "true"},
                                         PermaLinkCase{"UpperFalse", "FALSE", false, "false"},
                                         PermaLinkCase{"EmptyIsTrue", "", true, "true"},
                                         PermaLinkCase{"UnreadableIsTrue", "maybe", true, "true"}),
                         feed::test::CaseName<PermaLinkCase>);

TEST_F(ItemsTest, TickingIsPermaLinkWritesTheWordButChangesNothingElse) {
    Show({Item("A", "<guid>urn:1</guid>")});
    TypeInto(form->edtItemGuid, "urn:1");
    QCheckBox* permaLink = form->chkItemGuidIsPermaLink;
    // x = 6 hits the tick box at the left edge instead of the label; the box starts ticked because
    // the guid has no attribute, so this click unticks it.
    QTest::mouseClick(permaLink, Qt::LeftButton, Qt::NoModifier, QPoint(6, permaLink->height() / 2));
    ASSERT_FALSE(permaLink->isChecked());
    EXPECT_EQ(Items()[0]->GuidIsPermaLink, "false");
    EXPECT_FALSE(core::FeedChanged);
    // The new word is stored in the item right away, but the summary is rebuilt only when the
    // panel is left.
    EXPECT_EQ(form->edtItemGuidValues->Text(), "urn:1  isPermaLink=\"true\"") << "until the panel is left";
    Leave();
    EXPECT_EQ(form->edtItemGuidValues->Text(), "urn:1  isPermaLink=\"false\"");
    EXPECT_FALSE(core::FeedChanged);
}

// --- Defaults ---------------------------------------------------------------------------

struct DefaultCase {
    // `set` fills the global settings and the open feed's entry before the command runs; `check`
    // inspects the new item afterwards.
    const char* name;
    std::function<void(core::TProgramSettings&, feed::TFeedInfo&)> set;
    std::function<void(const feed::TFeedItem&)> check;
};

class DefaultsTest : public ItemsTest, public testing::WithParamInterface<DefaultCase> {};

// mnuItemNew puts the new item at the top, so the defaults are checked on index 0.
TEST_P(DefaultsTest, NewItemTakesTheDefaults) {
    Show({Item("A")});
    auto info = std::make_unique<feed::TFeedInfo>();
    GetParam().set(*core::Settings, *info);
    OpenEntry(std::move(info));
    Find<QAction>("mnuItemNew")->trigger();
    ASSERT_EQ(Items().size(), 2u);
    EXPECT_EQ(Items()[0]->Title, "(untitled)");
    GetParam().check(*Items()[0]);
}

// A feed default overrides the global one; a feed guid brings its own isPermaLink even when empty,
// which reads as true; a group such as category and domain is taken whole from one source, so a
// feed category ignores the global domain.
INSTANTIATE_TEST_SUITE_P(
    Defaults, DefaultsTest,
    testing::Values(
        DefaultCase{"GlobalAuthorWhenTheFeedHasNone",
                    [](auto& s, auto& f) {
                        s.DefItemAuthor = "global";
                        f.DefAuthor = "";
                    },
                    [](const feed::TFeedItem& i) { EXPECT_EQ(i.Author, "global"); }},
        DefaultCase{"FeedAuthorOverridesTheGlobalOne",
                    [](auto& s, auto& f) {
                        s.DefItemAuthor = "global";
                        f.DefAuthor = "feed";
                    },
                    [](const feed::TFeedItem& i) { EXPECT_EQ(i.Author, "feed"); }},
        DefaultCase{"FeedGuidTakesItsPermaLinkEvenWhenEmpty",
                    [](auto& s, auto& f) {
                        s.DefItemGuid = "urn:global";
                        s.DefItemGuidIsPermaLink = "false";
                        f.DefGuid = "urn:feed";
                        f.DefGuidIsPermaLink = "";
                    },
                    [](const feed::TFeedItem& i) {
                        EXPECT_EQ(i.Guid, "urn:feed");
                        EXPECT_EQ(i.GuidIsPermaLink, "true") << "the empty feed default, read as true";
                    }},
        DefaultCase{"GlobalGuidWithItsPermaLink",
                    [](auto& s, auto&) {
                        s.DefItemGuid = "urn:global";
                        s.DefItemGuidIsPermaLink = "false";
                    },
                    [](const feed::TFeedItem& i) {
                        EXPECT_EQ(i.Guid, "urn:global");
                        EXPECT_EQ(i.GuidIsPermaLink, "false");
                    }},
        DefaultCase{"FeedGroupsCopyAllTheirParts",
                    [](auto& s, auto& f) {
                        s.DefItemCategoryDomain = "global-domain";
                        s.DefItemSourceUrl = "http://global/";
                        s.DefItemEnclosureType = "video/mp4";
                        f.DefCategory = "Cat";
                        f.DefSource = "Src";
                        f.DefEnclosureUrl = "http://e/";
                        f.DefEnclosureLength = "9";
                        f.DefLink = "http://l/";
                        f.DefComments = "http://c/";
                    },
                    [](const feed::TFeedItem& i) {
                        EXPECT_EQ(i.Category, "Cat");
                        EXPECT_EQ(i.CategoryDomain, "");
                        EXPECT_EQ(i.Source, "Src");
                        EXPECT_EQ(i.SourceUrl, "");
                        EXPECT_EQ(feed::EnclosureSummary(i), "url=\"http://e/\"  length=\"9\"  type=\"\"");
                        EXPECT_EQ(i.Link, "http://l/");
                        EXPECT_EQ(i.Comments, "http://c/");
                    }},
        DefaultCase{"GlobalGroups",
                    [](auto& s, auto&) {
                        s.DefItemLink = "http://gl/";
                        s.DefItemCategory = "GC";
                        s.DefItemCategoryDomain = "gd";
                        s.DefItemSource = "GS";
                        s.DefItemSourceUrl = "http://gs/";
                        s.DefItemEnclosureUrl = "http://ge/";
                        s.DefItemEnclosureLength = "1";
                        s.DefItemEnclosureType = "t";
                        s.DefItemComments = "gcm";
                    },
                    [](const feed::TFeedItem& i) {
                        EXPECT_EQ(i.Link, "http://gl/");
                        EXPECT_EQ(feed::CategorySummary(i.Category, i.CategoryDomain), "GC  domain=\"gd\"");
                        EXPECT_EQ(feed::SourceSummary(i), "GS  url=\"http://gs/\"");
                        EXPECT_EQ(feed::EnclosureSummary(i), "url=\"http://ge/\"  length=\"1\"  type=\"t\"");
                        EXPECT_EQ(i.Comments, "gcm");
                    }}),
    feed::test::CaseName<DefaultCase>);

// When the selected feeds line has no entry in Feeds, AddItem falls back to the global defaults.
TEST_F(ItemsTest, NewItemWithAFeedsLineBeyondTheKnownFeedsTakesTheGlobalDefaults) {
    Show({Item("A")});
    core::Settings->DefItemAuthor = "global";
    {
        QSignalBlocker quiet(form->lstFeeds);
        form->lstFeeds->addItem("stray.xml");
        form->lstFeeds->setCurrentRow(form->lstFeeds->count() - 1);
    }
    // Checks that the stray line really lies beyond the known feeds, so the test proves the
    // fallback rather than a feed entry.
    ASSERT_GE(form->lstFeeds->currentRow(), static_cast<int>(core::Settings->Feeds.size()));
    window->Items().AddItem();
    EXPECT_EQ(Items()[0]->Author, "global");
}

// --- Item commands ----------------------------------------------------------------------

TEST_F(ItemsTest, NewItemIsSelectedWithItsTitleReadyToBeTypedOver) {
    // The new item goes to the top, is dated with the fixed clock and marks the feed changed; the
    // focus goes to the title with its whole text selected, so the keys typed next replace it.
    const feed::DateTime now{2026, 1, 2, 3, 4, 5};
    feed::test::ScopedClock clock(now);
    Show({Item("A")});
    Find<QAction>("mnuItemNew")->trigger();
    EXPECT_EQ(Lines(form->lstItems), (QStringList{"(untitled)", "A"}));
    EXPECT_EQ(form->lstItems->currentRow(), 0);
    EXPECT_EQ(Items()[0]->PubDate, feed::FormatRfc822Date(now));
    EXPECT_TRUE(core::FeedChanged);
    ASSERT_EQ(QApplication::focusWidget(), form->edtItemTitle);
    EXPECT_EQ(form->edtItemTitle->textCursor().selectedText(), "(untitled)");
    QTest::keyClicks(form->edtItemTitle, "Fresh");
    Leave();
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Fresh", "A"}));
    EXPECT_EQ(Lines(form->lstItems), (QStringList{"Fresh", "A"}));
}

// One delete case: the number of items built from "A", "B" and "C", the row deleted, the titles
// expected afterwards and the row expected to be selected.
struct DeleteCase {
    const char* name;
    int items;
    int selected;
    std::vector<std::string> titlesAfter;
    int selectedAfter;
};

class DeleteTest : public ItemsTest, public testing::WithParamInterface<DeleteCase> {};

// The clock is fixed only around the key press, so only an item created by the delete gets that
// date.
TEST_P(DeleteTest, DeleteKeyInTheList) {
    const DeleteCase& c = GetParam();
    const feed::DateTime now{2026, 1, 2, 3, 4, 5};
    const char* const names[] = {"A", "B", "C"};
    std::vector<std::string> items;
    for (int i = 0; i < c.items; ++i) items.push_back(Item(names[i]));
    Show(items);
    ClickLine(c.selected);
    ASSERT_FALSE(core::FeedChanged);

    {
        feed::test::ScopedClock clock(now);
        QTest::keyClick(form->lstItems, Qt::Key_Delete);
    }
    // Deleting the only item leaves a fresh untitled item, which is why the date check runs only
    // in that case.
    if (c.items == 1) {
        EXPECT_EQ(Items()[0]->PubDate, feed::FormatRfc822Date(now)) << "a new item is dated now";
    }

    EXPECT_EQ(Titles(), c.titlesAfter);
    EXPECT_EQ(form->lstItems->count(), static_cast<int>(c.titlesAfter.size()));
    EXPECT_EQ(form->lstItems->currentRow(), c.selectedAfter);
    // The title field must show the item that is selected after the delete.
    EXPECT_EQ(form->edtItemTitle->Text().toStdString(), c.titlesAfter[static_cast<size_t>(c.selectedAfter)]);
    EXPECT_TRUE(core::FeedChanged);
}

// Deleting the last row selects the new last row; deleting any other row selects the item that
// followed it, now at the same index.
INSTANTIATE_TEST_SUITE_P(Delete, DeleteTest,
                         testing::Values(DeleteCase{"OnlyItemLeavesANewUntitledOne", 1, 0, {"(untitled)"}, 0},
                                         DeleteCase{"LastLineSelectsTheNewLast", 3, 2, {"A", "B"}, 1},
                                         DeleteCase{"FirstOfThreeSelectsTheFormerSecond", 3, 0, {"B", "C"}, 0},
                                         DeleteCase{"MiddleSelectsItsSuccessor", 3, 1, {"A", "C"}, 1}),
                         feed::test::CaseName<DeleteCase>);

// The clone goes to the top, so the source item moves from index 1 to index 2.
TEST_F(ItemsTest, CloneCopiesEveryFieldToTheTopAndSelectsIt) {
    Show({Item("A"),
          Item("B", "<description>d</description><link>http://b/</link><author>au</author>"
                    "<category domain=\"cd\">cat</category><comments>co</comments>"
                    "<enclosure url=\"http://e/\" length=\"7\" type=\"t\"/><guid isPermaLink=\"false\">g</guid>"
                    "<pubDate>Tue, 1 Jun 2004 10:00:00 +0000</pubDate><source url=\"http://s/\">src</source>"),
          Item("C")});
    ClickLine(1);
    QTest::mouseClick(Find<QToolButton>("btnItemClone"), Qt::LeftButton);

    ASSERT_EQ(Items().size(), 4u);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"B", "A", "B", "C"}));
    const feed::TFeedItem& clone = *Items()[0];
    const feed::TFeedItem& source = *Items()[2];
    for (auto member : {&feed::TFeedItem::Title, &feed::TFeedItem::Description, &feed::TFeedItem::Link,
                        &feed::TFeedItem::Author, &feed::TFeedItem::Category, &feed::TFeedItem::CategoryDomain,
                        &feed::TFeedItem::Comments, &feed::TFeedItem::EnclosureUrl, &feed::TFeedItem::EnclosureLength,
                        &feed::TFeedItem::EnclosureType, &feed::TFeedItem::Guid, &feed::TFeedItem::GuidIsPermaLink,
                        &feed::TFeedItem::PubDate, &feed::TFeedItem::Source, &feed::TFeedItem::SourceUrl})
        EXPECT_EQ(clone.*member, source.*member);
    // A non-empty PubDate keeps the equality check above from passing on two empty dates.
    EXPECT_FALSE(clone.PubDate.empty());
    EXPECT_EQ(Lines(form->lstItems), (QStringList{"B", "A", "B", "C"}));
    EXPECT_EQ(form->lstItems->currentRow(), 0);
    EXPECT_EQ(form->edtItemAuthor->Text(), "au");
    EXPECT_TRUE(core::FeedChanged);
}

// A second Up on the top row does nothing; three Downs go from B,A,C to A,B,C, then to A,C,B, and
// the third stays at the end, with the moved item still selected and shown.
TEST_F(ItemsTest, MovingKeepsTheItemShownAndMarksTheFeedChanged) {
    Show({Item("A"), Item("B"), Item("C")});
    ClickLine(1);
    QTest::mouseClick(Find<QToolButton>("btnItemMoveUp"), Qt::LeftButton);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"B", "A", "C"}));
    EXPECT_EQ(Lines(form->lstItems), (QStringList{"B", "A", "C"}));
    EXPECT_EQ(form->lstItems->currentRow(), 0);
    EXPECT_EQ(form->edtItemTitle->Text(), "B");

    QTest::mouseClick(Find<QToolButton>("btnItemMoveUp"), Qt::LeftButton);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"B", "A", "C"})) << "the first line stays first";

    QTest::mouseClick(Find<QToolButton>("btnItemMoveDown"), Qt::LeftButton);
    QTest::mouseClick(Find<QToolButton>("btnItemMoveDown"), Qt::LeftButton);
    QTest::mouseClick(Find<QToolButton>("btnItemMoveDown"), Qt::LeftButton);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"A", "C", "B"}));
    EXPECT_EQ(Lines(form->lstItems), (QStringList{"A", "C", "B"}));
    EXPECT_EQ(form->lstItems->currentRow(), 2);
    EXPECT_EQ(form->edtItemTitle->Text(), "B");
    EXPECT_TRUE(core::FeedChanged) << "the new order is saved too";
}

// Twenty thousand items must all reach the list, with the first shown and a click on a later line
// still working.
TEST_F(ItemsTest, ALargeFeedFillsTheListInOneGo) {
    std::vector<std::string> items;
    for (int i = 0; i < 20000; ++i) items.push_back(Item("Item " + std::to_string(i)));
    Show(items);
    EXPECT_EQ(form->lstItems->count(), 20000);
    EXPECT_EQ(form->lstItems->item(19999)->text(), "Item 19999");
    EXPECT_EQ(form->edtItemTitle->Text(), "Item 0");
    ClickLine(1);
    EXPECT_EQ(form->edtItemTitle->Text(), "Item 1");
}

}  // namespace
}  // namespace main_test
