// The channel editor driven through its widgets: fields typed into and left,
// the check lists, the language box, the compound panels, filling and defaults.
#include <QAbstractItemView>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolButton>

#include "MainWindowFixture.h"
#include "feed/FeedModel.h"
#include "ui/TextField.h"
#include "../support/CaseNames.h"

namespace main_test {
namespace {
using test_support::operator<<;

using Member = std::string feed::TFeedChannel::*;

// Wraps the given channel markup in an RSS 2.0 document that has one item titled One. Tests then
// pass only the channel elements they need; an empty argument gives a channel holding just that
// item.
std::string Rss(const std::string& channel) {
    return "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel>" + channel +
           "<item><title>One</title></item></channel></rss>";
}

// Dereferences both the current feed pointer and its channel pointer, so it may be called only
// after Show has loaded a feed.
feed::TFeedChannel& Channel() { return *core::CurrentFeed->Channel; }

// Fixture for every test here: it shows the main window with a parsed feed and drives the channel
// editor through key presses, mouse clicks and focus changes, much as a user would.
class ChannelTest : public MainWindowTest {
protected:
    // The window is shown before the text is loaded. Calling Show again replaces the open feed,
    // which LanguageShowsTheWholeEntryOrTheRawCode relies on.
    void Show(const std::string& channel) {
        ShowWindow();
        ShowFeedText(Rss(channel));
    }

    // Gives the field the focus on its page (opening its panel when it sits
    // in one) and types over its whole text.
    void TypeInto(TRichField* field, const QString& text) {
        // Both page controls are switched first because a widget on a hidden page cannot take the
        // focus, and the focus check below would then fail.
        form->pgcMain->setCurrentWidget(form->tabFeeds);
        form->pgcFeed->setCurrentWidget(form->tabFeedsRequired->isAncestorOf(field) ? form->tabFeedsRequired
                                                                                       : form->tabFeedsOptional);
        // Clicks a panel's toggle button only when the panel is hidden. A second click on an open
        // panel closes it again, as ButtonAndSummaryClickToggleThePanel expects.
        for (auto [panel, button] : {std::pair{form->pnlFeedCategory, form->btnFeedCategoryValues},
                                     std::pair{form->pnlFeedCloud, form->btnFeedCloudValues},
                                     std::pair{form->pnlFeedTextInput, form->btnFeedTextInputValues}})
            if (panel->isAncestorOf(field) && !panel->isVisible()) QTest::mouseClick(button, Qt::LeftButton);
        // This ASSERT returns only from this helper, not from the test, so a failed focus still
        // lets the calling test run on and report its own failures.
        field->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), field);
        // Selecting everything first makes the typed keys replace the old text. An empty text is
        // sent as Delete, because typing an empty string would leave the selection untouched.
        field->selectAll();
        if (text.isEmpty()) QTest::keyClick(field, Qt::Key_Delete);
        else QTest::keyClicks(field, text);
    }

    // Moves the focus out of the editor.
    void Leave() {
        // The feed list lies outside the editor, so moving the focus here is what makes the edited
        // field store its value in the tests below.
        form->lstFeeds->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), form->lstFeeds);
    }
};

// --- Exit rules -------------------------------------------------------------------------

struct ExitCase {
    const char* name;
    const char* field;
    // Pointer to a string member of the channel, so one test body can seed and read any field
    // listed in the cases.
    Member member;
    const char* start;   // the model value shown
    const char* typed;   // typed over the field's text
    const char* shown;   // the field's text after leaving it
    const char* stored;  // the model value after leaving
    // Expected value of core::FeedChanged after leaving; it is false where the stored value equals
    // the start value.
    bool changed;
};

// Parameterised over ExitCase; each case names the field by its object name and gives the channel
// member behind it.
class ChannelExitTest : public ChannelTest, public testing::WithParamInterface<ExitCase> {};

TEST_P(ChannelExitTest, LeavingTheFieldStoresItsValue) {
    const ExitCase& c = GetParam();
    Show("");
    // The model is set directly and then shown again, so the field starts from the case's start
    // value and not from the parsed feed.
    Channel().*c.member = c.start;
    window->Channel().ShowChannel();
    // Cleared after showing, so only the edit and the leave can set the flag.
    core::FeedChanged = false;
    auto* field = Find<TRichField>(c.field);

    TypeInto(field, c.typed);
    Leave();

    EXPECT_EQ(field->Text(), c.shown);
    EXPECT_EQ(Channel().*c.member, c.stored);
    EXPECT_EQ(core::FeedChanged, c.changed);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, ChannelExitTest,
    testing::Values(
        ExitCase{"TitleKeepsBlanks", "edtFeedTitle", &feed::TFeedChannel::Title, "Old", "  News  ", "  News  ",
                 "  News  ", true},
        ExitCase{"TitleComparesLetterCase", "edtFeedTitle", &feed::TFeedChannel::Title, "news", "News", "News", "News",
                 true},
        ExitCase{"TitleUnchanged", "edtFeedTitle", &feed::TFeedChannel::Title, "News", "News", "News", "News", false},
        ExitCase{"LinkTrimmed", "edtFeedLink", &feed::TFeedChannel::Link, "", "  http://a.org/ ", "http://a.org/",
                 "http://a.org/", true},
        ExitCase{"LinkOnlyTrimmedIsUnchanged", "edtFeedLink", &feed::TFeedChannel::Link, "http://a.org/",
                 " http://a.org/  ", "http://a.org/", "http://a.org/", false},
        ExitCase{"WebmasterTrimmed", "edtFeedWebmaster", &feed::TFeedChannel::WebMaster, "", " web@a.org ",
                 "web@a.org", "web@a.org", true},
        ExitCase{"EditorTrimmed", "edtFeedManagingEditor", &feed::TFeedChannel::ManagingEditor, "", "ed@a.org ",
                 "ed@a.org", "ed@a.org", true},
        ExitCase{"CopyrightTrimmed", "edtFeedCopyright", &feed::TFeedChannel::Copyright, "", " (c) A ", "(c) A",
                 "(c) A", true},
        ExitCase{"RatingTrimmed", "edtFeedRating", &feed::TFeedChannel::Rating, "", " PG ", "PG", "PG", true},
        ExitCase{"DocsTrimmed", "edtFeedDocs", &feed::TFeedChannel::Docs, "", " http://d/ ", "http://d/", "http://d/",
                 true},
        ExitCase{"TtlTrailingBlank", "edtFeedTtl", &feed::TFeedChannel::Ttl, "", " 12 ", "12", "12", true},
        ExitCase{"TtlNegativeLosesItsSign", "edtFeedTtl", &feed::TFeedChannel::Ttl, "", "-5", "5", "5", true},
        ExitCase{"TtlWordIsZero", "edtFeedTtl", &feed::TFeedChannel::Ttl, "60", "abc", "0", "0", true},
        ExitCase{"TtlEmptyStaysEmpty", "edtFeedTtl", &feed::TFeedChannel::Ttl, "60", "", "", "", true},
        ExitCase{"TtlLeadingZerosDropped", "edtFeedTtl", &feed::TFeedChannel::Ttl, "7", "007", "7", "7", false},
        ExitCase{"TtlBeyond32Bits", "edtFeedTtl", &feed::TFeedChannel::Ttl, "", "4294967296", "4294967296",
                 "4294967296", true},
        ExitCase{"TtlBeyond64BitsIsZero", "edtFeedTtl", &feed::TFeedChannel::Ttl, "", "99999999999999999999", "0",
                 "0", true},
        ExitCase{"CategoryTrimmed", "edtFeedCategory", &feed::TFeedChannel::Category, "", " Tech ", "Tech", "Tech",
                 true},
        ExitCase{"CategoryDomainTrimmed", "edtFeedCategoryDomain", &feed::TFeedChannel::CategoryDomain, "",
                 " http://c/ ", "http://c/", "http://c/", true},
        ExitCase{"CloudDomainTrimmed", "edtFeedCloudDomain", &feed::TFeedChannel::CloudDomain, "", " rpc.a.org ",
                 "rpc.a.org", "rpc.a.org", true},
        ExitCase{"CloudPortNumber", "edtFeedCloudPort", &feed::TFeedChannel::CloudPort, "", " -80", "80", "80", true},
        ExitCase{"CloudPathTrimmed", "edtFeedCloudPath", &feed::TFeedChannel::CloudPath, "", " /RPC2 ", "/RPC2",
                 "/RPC2", true},
        ExitCase{"CloudProcedureTrimmed", "edtFeedCloudRegisterProcedure",
                 &feed::TFeedChannel::CloudRegisterProcedure, "", " notify ", "notify", "notify", true},
        ExitCase{"CloudProtocolTrimmed", "edtFeedCloudProtocol", &feed::TFeedChannel::CloudProtocol, "",
                 " xml-rpc ", "xml-rpc", "xml-rpc", true},
        ExitCase{"TextInputTitleTrimmed", "edtFeedTextInputTitle", &feed::TFeedChannel::TextInputTitle, "",
                 " Go ", "Go", "Go", true},
        ExitCase{"TextInputDescriptionTrimmed", "edtFeedTextInputDescription",
                 &feed::TFeedChannel::TextInputDescription, "", " Search ", "Search", "Search", true},
        ExitCase{"TextInputNameTrimmed", "edtFeedTextInputName", &feed::TFeedChannel::TextInputName, "", " q ", "q",
                 "q", true},
        ExitCase{"TextInputLinkTrimmed", "edtFeedTextInputLink", &feed::TFeedChannel::TextInputLink, "",
                 " http://s/ ", "http://s/", "http://s/", true}),
    feed::test::CaseName<ExitCase>);

// Return stores the field at once but, unlike Leave, leaves the focus in the field.
TEST_F(ChannelTest, EnterCommitsASingleLineFieldAndKeepsTheFocus) {
    Show("<title>Old</title>");
    TypeInto(form->edtFeedTitle, "New");
    QTest::keyClick(form->edtFeedTitle, Qt::Key_Return);
    EXPECT_EQ(Channel().Title, "New");
    EXPECT_TRUE(core::FeedChanged);
    EXPECT_EQ(QApplication::focusWidget(), form->edtFeedTitle);
}

// The document's modified mark is set by typing and cleared once the value is stored.
TEST_F(ChannelTest, CloudPortClearsItsModifiedMarkWhenStored) {
    Show("");
    TypeInto(form->edtFeedCloudPort, "80");
    ASSERT_TRUE(form->edtFeedCloudPort->document()->isModified());
    Leave();
    EXPECT_EQ(Channel().CloudPort, "80");
    EXPECT_FALSE(form->edtFeedCloudPort->document()->isModified());
}

// The description is shown in a display form in which the escaped markup becomes "<br>\r\n"
// breaks. Leaving it unedited keeps the model's own "<p>One</p>Two" and sets no change flag. Any
// edit stores the display form itself, with the edit added.
TEST_F(ChannelTest, DescriptionIsComparedInItsDisplayForm) {
    Show("<description>&lt;p&gt;One&lt;/p&gt;Two</description>");
    EXPECT_EQ(form->edtFeedDescription->Text(), "<br>\r\nOne<br>\r\n<br>\r\nTwo");

    form->pgcFeed->setCurrentWidget(form->tabFeedsRequired);
    form->edtFeedDescription->setFocus();
    Leave();
    EXPECT_EQ(Channel().Description, "<p>One</p>Two") << "an unedited description keeps its own form";
    EXPECT_FALSE(core::FeedChanged);

    form->edtFeedDescription->setFocus();
    // The cursor is moved to the end so that the typed "!" is appended rather than replacing the
    // text.
    form->edtFeedDescription->moveCursor(QTextCursor::End);
    QTest::keyClicks(form->edtFeedDescription, "!");
    Leave();
    EXPECT_EQ(Channel().Description, "<br>\r\nOne<br>\r\n<br>\r\nTwo!");
    EXPECT_TRUE(core::FeedChanged);
}

// --- Skip hours and days ----------------------------------------------------------------

// Clicks the entry of an open check list.
void ClickEntry(QComboBox* combo, int row) {
    // The entry's rectangle is valid only while the popup is open and laid out, so callers must
    // show the popup and wait for its view first.
    QAbstractItemView* view = combo->view();
    const QRect entry = view->visualRect(view->model()->index(row, 0));
    // The click lands on the row's centre in the viewport, which is the widget that receives mouse
    // events in an item view.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, entry.center());
}

// The placeholder lists the ticked hours joined by ", ". A current index of -1 keeps the
// placeholder on show instead of an entry's text. Here row numbers match hours, so row 6 is hour
// 6.
TEST_F(ChannelTest, SkipHoursListTicksWhileOpenAndStoresWhenClosed) {
    Show("<skipHours><hour>0</hour><hour>23</hour></skipHours>");
    QComboBox* hours = form->cmbFeedSkipHours;
    EXPECT_EQ(hours->placeholderText(), "0, 23");
    EXPECT_EQ(hours->currentIndex(), -1);

    form->pgcFeed->setCurrentWidget(form->tabFeedsOptional);
    hours->setFocus();
    hours->showPopup();
    // The popup opens through the event loop, so the test waits for its view before clicking rows.
    ASSERT_TRUE(WaitFor([&] { return hours->view()->isVisible(); }));
    ClickEntry(hours, 6);
    ClickEntry(hours, 0);
    EXPECT_TRUE(hours->view()->isVisible()) << "the list stays open while ticking";
    // Ticking 6 and unticking 0 turns "0, 23" into "6, 23" at once, while the model keeps its old
    // hours until the list closes.
    EXPECT_EQ(hours->placeholderText(), "6, 23");
    EXPECT_FALSE(Channel().SkipHours(6)) << "stored when the list closes";

    hours->hidePopup();
    ASSERT_TRUE(WaitFor([&] { return !hours->view()->isVisible(); }));
    EXPECT_TRUE(Channel().SkipHours(6));
    EXPECT_FALSE(Channel().SkipHours(0));
    EXPECT_TRUE(Channel().SkipHours(23));
    EXPECT_TRUE(core::FeedChanged);
    // Closing the list also returns the index to -1, so the placeholder stays visible.
    EXPECT_EQ(hours->currentIndex(), -1);
}

// Days are stored on leaving the box rather than on closing a popup. Row 0 is Sunday and row 6 is
// Saturday, and the placeholder lists them in row order.
TEST_F(ChannelTest, SkipDaysStoredWhenTheBoxIsLeft) {
    Show("<skipDays><day>Sunday</day></skipDays>");
    QComboBox* days = form->cmbFeedSkipDays;
    EXPECT_EQ(days->placeholderText(), "Sunday");

    form->pgcFeed->setCurrentWidget(form->tabFeedsOptional);
    days->setFocus();
    Leave();
    // Focusing and leaving the box without ticking anything must not set the change flag.
    EXPECT_FALSE(core::FeedChanged) << "nothing ticked, nothing changed";

    days->setFocus();
    auto* model = days->model();
    // The check state is set straight on the model, without opening the popup. The placeholder
    // still follows, so it tracks the model's data.
    model->setData(model->index(6, 0), Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(days->placeholderText(), "Sunday, Saturday");
    Leave();
    EXPECT_TRUE(Channel().SkipDays(6));
    EXPECT_TRUE(Channel().SkipDays(0));
    EXPECT_TRUE(core::FeedChanged);
}

// --- Language ---------------------------------------------------------------------------

struct LanguageCase {
    const char* name;
    const char* start;
    // When null, the box keeps the text it shows after the feed is loaded, and the test only
    // focuses it and leaves.
    const char* typed;  // nullptr: leave the box as shown
    const char* stored;
    bool changed;
};

class LanguageTest : public ChannelTest, public testing::WithParamInterface<LanguageCase> {};

TEST_P(LanguageTest, LeavingTheBoxStoresTheCode) {
    const LanguageCase& c = GetParam();
    Show(std::string("<language>") + c.start + "</language>");
    QComboBox* language = form->cmbFeedLanguage;
    form->pgcFeed->setCurrentWidget(form->tabFeedsOptional);
    language->setFocus();
    if (c.typed) {
        // Selecting the line edit's text first makes the typed text replace the shown entry.
        language->lineEdit()->selectAll();
        QTest::keyClicks(language->lineEdit(), c.typed);
    }
    Leave();
    EXPECT_EQ(Channel().Language, c.stored);
    EXPECT_EQ(core::FeedChanged, c.changed);
}

// Without a colon, the whole trimmed text is lowercased, so "  Klingon  " is stored as "klingon".
// With a colon, only the code after it is stored, trimmed and lowercased: "Custom: XX-yy " gives
// "xx-yy". "germ" ends up as the entry "German: de" and stores "de". Leaving a shown entry or a
// raw code untouched changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Language, LanguageTest,
    testing::Values(LanguageCase{"EntryShownUnchanged", "en-us", nullptr, "en-us", false},
                    LanguageCase{"RawCodeUnchanged", "xx-test", nullptr, "xx-test", false},
                    LanguageCase{"WithoutColonTheWholeNameLowerCased", "en-us", "  Klingon  ", "klingon", true},
                    LanguageCase{"WithColonTheCodeAfterIt", "", "Custom: XX-yy ", "xx-yy", true},
                    LanguageCase{"TheStartOfANameIsCompleted", "", "germ", "de", true}),
    feed::test::CaseName<LanguageCase>);

TEST_F(ChannelTest, LanguageShowsTheWholeEntryOrTheRawCode) {
    Show("<language>EN-US</language>");
    // The stored "EN-US" matches an entry regardless of letter case, so the box shows the whole
    // "Name: code" entry with a valid index.
    EXPECT_EQ(form->cmbFeedLanguage->currentText(), "English (United States): en-us");
    EXPECT_GE(form->cmbFeedLanguage->currentIndex(), 0);

    Show("<language>xx-test</language>");
    // A code that matches no entry is shown as it is, with index -1.
    EXPECT_EQ(form->cmbFeedLanguage->currentText(), "xx-test");
    EXPECT_EQ(form->cmbFeedLanguage->currentIndex(), -1);
}

TEST_F(ChannelTest, PickingAnEntryStoresItsCodeAndTrimsTheText) {
    Show("<language>en-us</language>");
    QComboBox* language = form->cmbFeedLanguage;
    // Eight visible items and an editable box are part of the expected setup of the language box.
    EXPECT_EQ(language->maxVisibleItems(), 8);
    EXPECT_TRUE(language->isEditable());
    form->pgcFeed->setCurrentWidget(form->tabFeedsOptional);
    language->setFocus();
    // Choosing an entry by index stores only the code after its colon, "de".
    language->setCurrentIndex(language->findText("German: de"));
    Leave();
    EXPECT_EQ(Channel().Language, "de");

    language->setFocus();
    language->lineEdit()->selectAll();
    QTest::keyClicks(language->lineEdit(), " Custom: zz ");
    QTest::keyClick(language->lineEdit(), Qt::Key_Return);
    // Return commits as leaving does, storing "zz" from " Custom: zz ".
    EXPECT_EQ(Channel().Language, "zz") << "Enter stores as well";
    // The box's text is trimmed as well, not only the stored code.
    EXPECT_EQ(language->currentText(), "Custom: zz");
}

// --- Compound panels --------------------------------------------------------------------

struct SummaryCase {
    const char* name;
    const char* channel;
    // Object name of the read-only summary field to read after showing the feed.
    const char* summary;
    const char* expected;
};

class SummaryTest : public ChannelTest, public testing::WithParamInterface<SummaryCase> {};

TEST_P(SummaryTest, ShowingTheFeedBuildsTheSummary) {
    Show(GetParam().channel);
    EXPECT_EQ(Find<TRichField>(GetParam().summary)->Text(), GetParam().expected);
}

// Summaries join parts as name="value" separated by two spaces. The category alone shows just its
// text, adding domain="..." only when a domain is set. The cloud summary is empty when every part
// is empty, but once any part is set it lists all five parts, the empty ones included.
INSTANTIATE_TEST_SUITE_P(
    Summaries, SummaryTest,
    testing::Values(
        SummaryCase{"CategoryWithoutDomain", "<category>News</category>", "edtFeedCategoryValues", "News"},
        SummaryCase{"CategoryWithDomain", "<category domain=\"http://d/\">News</category>", "edtFeedCategoryValues",
                    "News  domain=\"http://d/\""},
        SummaryCase{"CloudEmpty", "", "edtFeedCloudValues", ""},
        SummaryCase{"CloudWithOnePart", "<cloud port=\"80\"/>", "edtFeedCloudValues",
                    "domain=\"\"  port=\"80\"  path=\"\"  registerProcedure=\"\"  protocol=\"\""},
        SummaryCase{"TextInput", "<textInput title=\"Go\" link=\"http://s/\"/>",
                    "edtFeedTextInputValues", "title=\"Go\"  description=\"\"  name=\"\"  link=\"http://s/\""}),
    feed::test::CaseName<SummaryCase>);

// A key pressed in the cloud summary opens the panel and moves the focus to its first field. The
// key itself is swallowed, so neither the summary nor the domain gets an "X".
TEST_F(ChannelTest, AKeyInTheCloudSummaryOpensThePanelAndTypesNothing) {
    Show("");
    form->pgcFeed->setCurrentWidget(form->tabFeedsOptional);
    form->edtFeedCloudValues->setFocus();
    QTest::keyClick(form->edtFeedCloudValues, Qt::Key_X);
    EXPECT_TRUE(form->pnlFeedCloud->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), form->edtFeedCloudDomain);
    EXPECT_EQ(form->edtFeedCloudValues->Text(), "");
    EXPECT_EQ(form->edtFeedCloudDomain->Text(), "");
}

// The toggle button and a click on the summary's viewport both open the panel with the focus on
// its first field, and both close it again. Toggling leaves the summary text unchanged.
TEST_F(ChannelTest, ButtonAndSummaryClickToggleThePanel) {
    Show("<category>News</category>");
    form->pgcFeed->setCurrentWidget(form->tabFeedsOptional);
    QTest::mouseClick(form->btnFeedCategoryValues, Qt::LeftButton);
    EXPECT_TRUE(form->pnlFeedCategory->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), form->edtFeedCategory);
    QTest::mouseClick(form->btnFeedCategoryValues, Qt::LeftButton);
    EXPECT_FALSE(form->pnlFeedCategory->isVisible());

    QTest::mouseClick(form->edtFeedCategoryValues->viewport(), Qt::LeftButton);
    EXPECT_TRUE(form->pnlFeedCategory->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), form->edtFeedCategory);
    QTest::mouseClick(form->edtFeedCategoryValues->viewport(), Qt::LeftButton);
    EXPECT_FALSE(form->pnlFeedCategory->isVisible());
    EXPECT_EQ(form->edtFeedCategoryValues->Text(), "News");
}

TEST_F(ChannelTest, LeavingThePanelStoresThePartsAndRebuildsTheSummary) {
    Show("<category>News</category>");
    // Typing into the second field moves the focus within the open panel, which stores nothing
    // yet.
    TypeInto(form->edtFeedCategory, " Tech ");
    TypeInto(form->edtFeedCategoryDomain, "http://d/");
    // While the focus stays inside the panel, the summary keeps showing the old value.
    EXPECT_EQ(form->edtFeedCategoryValues->Text(), "News") << "the summary follows when the panel is left";
    // Leaving the panel closes it, stores every part (trimming " Tech ") and rebuilds the summary
    // from the stored values.
    Leave();
    EXPECT_FALSE(form->pnlFeedCategory->isVisible());
    EXPECT_EQ(form->edtFeedCategoryValues->Text(), "Tech  domain=\"http://d/\"");
    EXPECT_EQ(Channel().Category, "Tech");
    EXPECT_EQ(Channel().CategoryDomain, "http://d/");
    EXPECT_TRUE(core::FeedChanged);
}

TEST_F(ChannelTest, FocusGoingToTheSummaryKeepsThePanelOpen) {
    Show("");
    TypeInto(form->edtFeedTextInputName, "q");
    // Moving the focus to the summary still stores the field and rebuilds the summary, but the
    // panel stays open.
    form->edtFeedTextInputValues->setFocus();
    EXPECT_TRUE(form->pnlFeedTextInput->isVisible());
    EXPECT_EQ(form->edtFeedTextInputValues->Text(), "title=\"\"  description=\"\"  name=\"q\"  link=\"\"");
    EXPECT_EQ(Channel().TextInputName, "q");
}

TEST_F(ChannelTest, ACommandCommittingAPanelFieldLeavesThePanelOpen) {
    Show("");
    TypeInto(form->edtFeedCloudPath, " /RPC2");
    // A window command commits the focused panel field without closing the panel, unlike leaving
    // it.
    window->CommitField();
    EXPECT_EQ(Channel().CloudPath, "/RPC2");
    EXPECT_TRUE(form->pnlFeedCloud->isVisible());
}

TEST_F(ChannelTest, TabOutOfThePanelReturnsToTheSummary) {
    Show("");
    TypeInto(form->edtFeedCategoryDomain, "d");
    QTest::keyClick(form->edtFeedCategoryDomain, Qt::Key_Tab);
    // The focus order is: last field, then the panel's close button, then the summary. Tabbing
    // past the close button closes the panel and stores the field.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);  // past the panel's close button
    EXPECT_FALSE(form->pnlFeedCategory->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), form->edtFeedCategoryValues);
    EXPECT_EQ(Channel().CategoryDomain, "d");
}

TEST_F(ChannelTest, CloseButtonAndPageBackgroundCloseThePanels) {
    Show("");
    TypeInto(form->edtFeedCloudPort, "8080");
    // The close button stores the typed port, rebuilds the summary and hands the focus to the
    // summary.
    QTest::mouseClick(form->btnFeedCloudClose, Qt::LeftButton);
    EXPECT_FALSE(form->pnlFeedCloud->isVisible());
    EXPECT_EQ(Channel().CloudPort, "8080");
    EXPECT_EQ(form->edtFeedCloudValues->Text(),
              "domain=\"\"  port=\"8080\"  path=\"\"  registerProcedure=\"\"  protocol=\"\"");
    EXPECT_EQ(QApplication::focusWidget(), form->edtFeedCloudValues);

    // Two panels are opened here, category and then text input, so the next press can show that
    // one background press closes both.
    QTest::mouseClick(form->btnFeedCategoryValues, Qt::LeftButton);
    QTest::mouseClick(form->btnFeedTextInputValues, Qt::LeftButton);
    ASSERT_TRUE(form->pnlFeedTextInput->isVisible());
    // A press on the panel's own label leaves it open.
    QTest::mousePress(form->lblFeedTextInputName, Qt::LeftButton);
    EXPECT_TRUE(form->pnlFeedTextInput->isVisible());
    // A press on a label of the page is a press on its background.
    QTest::mousePress(form->lblFeedSkipHours, Qt::LeftButton);
    EXPECT_FALSE(form->pnlFeedTextInput->isVisible());
    EXPECT_FALSE(form->pnlFeedCategory->isVisible());
}

TEST_F(ChannelTest, PanelFloatsBelowItsSummaryWithinThePage) {
    Show("");
    form->pgcFeed->setCurrentWidget(form->tabFeedsOptional);
    QTest::mouseClick(form->btnFeedCloudValues, Qt::LeftButton);
    QWidget* page = form->tabFeedsOptional;
    auto check = [&] {
        // The summary's rectangle is mapped into page coordinates so it can be compared with the
        // panel's geometry, which is relative to the same page.
        const QRect summary(form->edtFeedCloudValues->mapTo(page, QPoint(0, 0)), form->edtFeedCloudValues->size());
        const QRect panel = form->pnlFeedCloud->geometry();
        // QRect::bottom is top + height - 1, so bottom + 1 is the first pixel row right under the
        // summary, where the panel must start.
        EXPECT_EQ(panel.top(), summary.bottom() + 1);
        EXPECT_GE(panel.left(), 0);
        EXPECT_LE(panel.right(), page->width() - 1);
        EXPECT_GT(panel.height(), 0);
    };
    check();
    // The check is repeated at the minimum and at a large window size, after waiting for the
    // resize and running pending events so that the layout has moved the panel.
    window->resize(window->minimumSize());
    ASSERT_TRUE(WaitFor([&] { return window->size() == window->minimumSize(); }));
    QApplication::processEvents();
    check();
    window->resize(1200, 800);
    ASSERT_TRUE(WaitFor([&] { return window->width() == 1200; }));
    QApplication::processEvents();
    check();
}

TEST_F(ChannelTest, ShowingAFeedLeavesAnOpenPanelOpen) {
    Show("<category>A</category>");
    form->pgcFeed->setCurrentWidget(form->tabFeedsOptional);
    QTest::mouseClick(form->btnFeedCategoryValues, Qt::LeftButton);
    // Showing the channel again refills the controls but must not close a panel that is open.
    window->Channel().ShowChannel();
    EXPECT_TRUE(form->pnlFeedCategory->isVisible());
}

// --- Filling ----------------------------------------------------------------------------

TEST_F(ChannelTest, ShowChannelFillsEveryControl) {
    // Every text field and all five cloud parts get a distinct value, so a field filled from the
    // wrong member would show a mismatch.
    Show("<title>T</title><link>http://l/</link>"
         "<webMaster>w</webMaster><managingEditor>m</managingEditor><copyright>c</copyright>"
         "<rating>r</rating><docs>d</docs><ttl>60</ttl>"
         "<cloud domain=\"cd\" port=\"80\" path=\"/p\" registerProcedure=\"rp\" protocol=\"soap\"/>");
    EXPECT_EQ(form->edtFeedTitle->Text(), "T");
    EXPECT_EQ(form->edtFeedLink->Text(), "http://l/");
    EXPECT_EQ(form->edtFeedWebmaster->Text(), "w");
    EXPECT_EQ(form->edtFeedManagingEditor->Text(), "m");
    EXPECT_EQ(form->edtFeedCopyright->Text(), "c");
    EXPECT_EQ(form->edtFeedRating->Text(), "r");
    EXPECT_EQ(form->edtFeedDocs->Text(), "d");
    EXPECT_EQ(form->edtFeedTtl->Text(), "60");
    EXPECT_EQ(form->edtFeedCloudDomain->Text(), "cd");
    EXPECT_EQ(form->edtFeedCloudPort->Text(), "80");
    EXPECT_EQ(form->edtFeedCloudPath->Text(), "/p");
    EXPECT_EQ(form->edtFeedCloudRegisterProcedure->Text(), "rp");
    EXPECT_EQ(form->edtFeedCloudProtocol->Text(), "soap");
    EXPECT_EQ(form->edtFeedCloudValues->Text(),
              "domain=\"cd\"  port=\"80\"  path=\"/p\"  registerProcedure=\"rp\"  protocol=\"soap\"");
}

TEST_F(ChannelTest, LongDescriptionIsShownFromItsTop) {
    std::string description;
    // 200 lines with escaped breaks make the text taller than the field, which the maximum check
    // below confirms. A scroll value of 0 then shows that the field starts at its top.
    for (int line = 0; line < 200; ++line) description += "Line " + std::to_string(line) + "&lt;br&gt;";
    Show("<description>" + description + "</description>");
    form->pgcFeed->setCurrentWidget(form->tabFeedsRequired);
    // Events are processed so the page switch lays out the field and its scroll bar reaches its
    // real range.
    QApplication::processEvents();
    EXPECT_EQ(form->edtFeedDescription->verticalScrollBar()->value(), 0);
    EXPECT_GT(form->edtFeedDescription->verticalScrollBar()->maximum(), 0);
}

struct FilenameCase {
    const char* name;
    const char* localFile;
    const char* remoteFile;
    const char* shown;
};

class FilenameTest : public ChannelTest, public testing::WithParamInterface<FilenameCase> {};

TEST_P(FilenameTest, StatusBarShowsTheFeedsFile) {
    Show("");
    // The feed's file names are set after loading and then shown again, so the status label
    // reflects these values and not those of the loaded feed.
    core::CurrentFeed->FeedInfo->LocalFile = GetParam().localFile;
    core::CurrentFeed->FeedInfo->RemoteFile = GetParam().remoteFile;
    window->Channel().ShowChannel();
    EXPECT_EQ(Find<QLabel>("pnlFilename")->text(), GetParam().shown);
}

// A real local path is shown as it is. The name "untitled.xml" is replaced by the remote address,
// and by an empty text when there is no address.
INSTANTIATE_TEST_SUITE_P(
    Filename, FilenameTest,
    testing::Values(FilenameCase{"LocalFile", "/feeds/a.xml", "http://a/", "/feeds/a.xml"},
                    FilenameCase{"UntitledShowsTheAddress", "untitled.xml", "http://a/rss.xml", "http://a/rss.xml"},
                    FilenameCase{"UntitledWithoutAddress", "untitled.xml", "", ""}),
    feed::test::CaseName<FilenameCase>);

TEST_F(ChannelTest, ShowChannelTakesTheOpenFeedsLine) {
    Show("");
    // Two feed entries are added so that the list has a row 1 to select.
    core::Settings->Feeds.push_back(std::make_unique<feed::TFeedInfo>());
    core::Settings->Feeds.push_back(std::make_unique<feed::TFeedInfo>());
    window->Feeds().FillFeedList();
    {
        // Signals are blocked so that selecting the row does not run the list's own selection
        // handling. The row must then reach the current feed index through ShowChannel alone.
        QSignalBlocker quiet(form->lstFeeds);
        form->lstFeeds->setCurrentRow(1);
    }
    window->Channel().ShowChannel();
    EXPECT_EQ(core::CurrentFeedIndex, 1);
}

// --- Defaults ---------------------------------------------------------------------------

TEST_F(ChannelTest, FeedDefaultsAreCopiedEmptyValuesIncluded) {
    // The feed starts with a language, a ttl and hour 1 skipped, so the test can show that
    // defaults overwrite them, empty ones included.
    Show("<language>fr</language><ttl>5</ttl><skipHours><hour>1</hour></skipHours>");
    core::TProgramSettings& settings = *core::Settings;
    settings.DefFeedLanguage = "";
    settings.DefFeedWebmaster = "web@a.org";
    settings.DefFeedManagingEditor = "ed@a.org";
    settings.DefFeedCopyright = "(c)";
    settings.DefFeedRating = "PG";
    settings.DefFeedCategory = "Cat";
    settings.DefFeedCategoryDomain = "http://c/";
    settings.DefFeedDocs = "http://docs/";
    settings.DefFeedCloudDomain = "cd";
    settings.DefFeedCloudPort = "80";
    settings.DefFeedCloudPath = "/p";
    settings.DefFeedCloudRegisterProcedure = "rp";
    settings.DefFeedCloudProtocol = "soap";
    settings.DefFeedTextInputTitle = "tt";
    settings.DefFeedTextInputDescription = "td";
    settings.DefFeedTextInputName = "tn";
    settings.DefFeedTextInputLink = "tl";
    settings.DefFeedTtl = "";
    // Hour 3 and day 6 are the only default skips, so the defaults replace the feed's own skip
    // lists wholesale rather than merging with them.
    for (int hour = 0; hour < 24; ++hour) settings.SetDefFeedSkipHours(hour, hour == 3);
    for (int day = 0; day < 7; ++day) settings.SetDefFeedSkipDays(day, day == 6);

    // Copies the program's feed defaults into the open channel's fields.
    window->Channel().ApplyFeedDefaults();

    const feed::TFeedChannel& c = Channel();
    // An empty default language and ttl still overwrite "fr" and "5".
    EXPECT_EQ(c.Language, "");
    EXPECT_EQ(c.Ttl, "");
    EXPECT_EQ(c.WebMaster, "web@a.org");
    EXPECT_EQ(c.ManagingEditor, "ed@a.org");
    EXPECT_EQ(c.Copyright, "(c)");
    EXPECT_EQ(c.Rating, "PG");
    EXPECT_EQ(c.Category, "Cat");
    EXPECT_EQ(c.CategoryDomain, "http://c/");
    EXPECT_EQ(c.Docs, "http://docs/");
    // The cloud and text-input parts are checked through their summary builders, which show every
    // part in one string.
    EXPECT_EQ(feed::CloudSummary(c), "domain=\"cd\"  port=\"80\"  path=\"/p\"  registerProcedure=\"rp\"  protocol=\"soap\"");
    EXPECT_EQ(feed::TextInputSummary(c), "title=\"tt\"  description=\"td\"  name=\"tn\"  link=\"tl\"");
    // Hour 1, set by the feed, is cleared because the default hour list does not include it.
    EXPECT_FALSE(c.SkipHours(1));
    EXPECT_TRUE(c.SkipHours(3));
    EXPECT_TRUE(c.SkipDays(6));
    EXPECT_FALSE(c.SkipDays(0));
    // The title from the parsed feed was already empty, so this expects that applying defaults
    // does not give it a value.
    EXPECT_EQ(c.Title, "") << "the title has no default";
}

}  // namespace
}  // namespace main_test
