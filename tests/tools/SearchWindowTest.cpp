// The "Search" window over a real main window: the scope it starts with,
// where a match is shown, Find through the whole scope and round again,
// Replace and Replace All committed through the fields' own exit handling,
// Freeze Dates, and hostile find texts.

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QPushButton>
#include <QTabWidget>
#include <QTextCursor>

#include "MainToolFixture.h"
#include "TfrmSearch.h"
#include "core/Globals.h"
#include "support/CaseNames.h"
#include "ui_TfrmSearch.h"

namespace tools_test {
namespace {
using test_support::operator<<;

// Drives the real Search window against a main window loaded with the fixed feed below, by
// pressing its buttons and reading back both the selection in the main window's rich fields and
// the channel model. SetUp loads the feed and turns to the feeds page. Open triggers the Edit menu
// action and caches the window and its form, so it must run before any helper that reads search or
// form. Scope and SetFind write the inputs, Messages reads what the window's message dialog
// recorded, and Selection maps SearchField back to a field. In the feed, "house" occurs once in
// the channel description, once in the first item's title and description, twice in the second
// item's description, and never in the third item.
const std::string kFeed = R"(<?xml version="1.0"?>
<rss version="2.0"><channel><title>Haus news</title><link>http://example.com/</link>
<description>About the house</description>
<category domain="dmoz">Homes</category>
<ttl>60</ttl>
<pubDate>Mon, 01 Jun 2026 10:00:00 GMT</pubDate>
<image><title>Logo</title><url>http://example.com/logo.gif</url><link>http://example.com/</link><width>88</width><height>31</height></image>
<item><title>First house</title><description>A red house</description>
<enclosure url="http://example.com/a.mp3" length="10" type="audio/mpeg"/></item>
<item><title>Second</title><description>A blue house and another house</description></item>
<item><title>Third</title><description>No match here</description></item>
</channel></rss>)";

class SearchWindowTest : public MainToolTest {
protected:
    void SetUp() override {
        MainToolTest::SetUp();
        // The page turned to last makes a window opened with no further setup start with the feed
        // scope, as the first test checks.
        ShowWindow();
        ShowFeedText(kFeed);
        Pages()->setCurrentWidget(Find<QWidget>("tabFeeds"));
    }

    QTabWidget* Pages() const { return Find<QTabWidget>("pgcMain"); }

    // Opens the window from the Edit menu.
    void Open() {
        // The window is looked up afresh after every trigger, so search and form always refer to
        // the window this Open showed.
        window->findChild<QAction*>("mnuEditSearch")->trigger();
        search = window->findChild<TfrmSearch*>();
        // A failed ASSERT here returns only from Open, not from the calling test.
        ASSERT_NE(search, nullptr);
        form = search->Form();
        ASSERT_TRUE(search->isVisible());
    }

    // chkAll is written last because unchecking Items clears and disables All Items, so setting it
    // before Items could be undone; a three-argument call therefore leaves All Items off.
    void Scope(bool feed, bool items, bool image, bool all = false) {
        form->chkFeed->setChecked(feed);
        form->chkItems->setChecked(items);
        form->chkImage->setChecked(image);
        form->chkAll->setChecked(all);
    }

    // A replace text left out clears the replace field, so no earlier replacement carries into the
    // next command.
    void SetFind(const QString& find, const QString& replace = QString()) {
        form->edtFind->SetText(find);
        form->edtReplace->SetText(replace);
    }

    QStringList Messages() const {
        QStringList texts;
        // Every message recorded so far is returned in order, so a test expecting a second message
        // clears shown first.
        for (const auto& shown : search->dlgMessage->shown) texts << shown.Text;
        return texts;
    }

    // The field holding the selection, and the text selected there.
    std::pair<QString, QString> Selection() const {
        // A SearchField of zero or less means no field holds a match; the empty pair then never
        // equals an expected field and text.
        if (search->SearchField <= 0) return {};
        // FieldName turns the index back into the object name, which is returned with the text the
        // field's cursor has selected.
        auto* field = Find<TRichField>(TfrmSearch::FieldName(search->SearchField));
        return {field->objectName(), field->textCursor().selectedText()};
    }

    // Tests read this to see which item a Find or Replace All left shown.
    int ItemRow() const { return Find<QListWidget>("lstItems")->currentRow(); }

    TfrmSearch* search = nullptr;
    Ui::TfrmSearch* form = nullptr;
};

// --- Showing ------------------------------------------------------------------------------

TEST_F(SearchWindowTest, ShowsModelessWithTheScopeOfThePage) {
    Open();
    EXPECT_EQ(search->windowTitle(), "Search");
    EXPECT_FALSE(search->isModal());
    // The width 330 is also the width stored on close in PlaceIsStoredOnCloseAndRestored.
    EXPECT_EQ(search->size(), QSize(330, 242));
    EXPECT_TRUE(form->btnFind->isDefault());
    EXPECT_TRUE(form->chkFeed->isChecked());
    EXPECT_FALSE(form->chkItems->isChecked());
    EXPECT_FALSE(form->chkAll->isEnabled());
    // The box starts unchecked while the feed's AutoPubDate is on, and starts checked after the
    // next step turns it off.
    EXPECT_FALSE(form->chkFreezeDates->isChecked()) << "the feed's automatic date is on";
    search->close();

    Pages()->setCurrentWidget(Find<QWidget>("tabItems"));
    core::CurrentFeed->FeedInfo->AutoPubDate = false;
    Open();
    EXPECT_FALSE(form->chkFeed->isChecked());
    EXPECT_TRUE(form->chkItems->isChecked());
    EXPECT_TRUE(form->chkAll->isEnabled());
    EXPECT_FALSE(form->chkAll->isChecked());
    EXPECT_TRUE(form->chkFreezeDates->isChecked());
    // Unchecking Items after checking All Items both clears and disables All Items.
    form->chkAll->setChecked(true);
    form->chkItems->setChecked(false);
    EXPECT_FALSE(form->chkAll->isChecked());
    EXPECT_FALSE(form->chkAll->isEnabled());
    search->close();

    Pages()->setCurrentWidget(Find<QWidget>("tabImages"));
    Open();
    EXPECT_TRUE(form->chkImage->isChecked());
    EXPECT_FALSE(form->chkFeed->isChecked() || form->chkItems->isChecked());
}

TEST_F(SearchWindowTest, EnterInTheFindFieldFinds) {
    Open();
    form->edtFind->setFocus();
    QTest::keyClicks(form->edtFind, "news");
    // Return triggers the default button, btnFind, and the field keeps its text without a line
    // break.
    QTest::keyClick(form->edtFind, Qt::Key_Return);
    EXPECT_EQ(Selection(), std::make_pair(QString("edtFeedTitle"), QString("news")));
    EXPECT_EQ(form->edtFind->Text(), "news") << "no line break is typed";
}

// --- Where a match is shown -----------------------------------------------------------

struct FindCase {
    // Used by the lambda below as the instance name, so each must be unique and made only of
    // letters, digits and underscores.
    const char* name;
    const char* page;  // the main window's page when the window opens
    const char* find;
    const char* field;     // where the first match is selected
    const char* selected;  // the text selected there
    const char* subPage;   // the sub-page shown, or ""
    const char* panel;     // the pop-out panel opened, or ""
};

class SearchFindTest : public SearchWindowTest, public testing::WithParamInterface<FindCase> {};

TEST_P(SearchFindTest, FirstMatchIsSelectedInItsField) {
    const FindCase& c = GetParam();
    Pages()->setCurrentWidget(Find<QWidget>(c.page));
    Open();
    SetFind(QString::fromUtf8(c.find));
    form->btnFind->click();
    // A match shows no message. The main window turns to the field's sub-page and opens its panel,
    // so the field is visible and focused.
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_EQ(Selection(), std::make_pair(QString(c.field), QString::fromUtf8(c.selected)));
    auto* field = Find<TRichField>(c.field);
    EXPECT_TRUE(field->isVisible());
    EXPECT_EQ(window->focusWidget(), field);
    // An empty string, tested by its first character, skips the sub-page or panel check.
    if (*c.subPage) {
        EXPECT_TRUE(Find<QWidget>(c.subPage)->isVisible());
    }
    if (*c.panel) {
        EXPECT_TRUE(Find<QFrame>(c.panel)->isVisible());
    }
}

const FindCase kFindCases[] = {
    {"FeedTitleIgnoringCase", "tabFeeds", "HAUS", "edtFeedTitle", "Haus", "", ""},
    {"FeedDescription", "tabFeeds", "house", "edtFeedDescription", "house", "", ""},
    {"FeedCategoryPanel", "tabFeeds", "dmoz", "edtFeedCategoryDomain", "dmoz", "tabFeedsOptional", "pnlFeedCategory"},
    {"FeedNumber", "tabFeeds", "60", "edtFeedTtl", "60", "tabFeedsOptional", ""},
    {"ItemTitle", "tabItems", "first", "edtItemTitle", "First", "", ""},
    {"ItemEnclosurePanel", "tabItems", "MPEG", "edtItemEnclosureType", "mpeg", "tabItemsOptional", "pnlItemEnclosure"},
    {"ImageWidth", "tabImages", "88", "edtImageWidth", "88", "", ""},
    {"RegularExpressionTakenLiterally", "tabFeeds", ".com/", "edtFeedLink", ".com/", "", ""},
};
INSTANTIATE_TEST_SUITE_P(Fields, SearchFindTest, testing::ValuesIn(kFindCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Find through the scope -----------------------------------------------------------

TEST_F(SearchWindowTest, FindWalksTheScopeAndStartsAgainAfterDone) {
    Open();
    // With feed and image in scope, "example" occurs once in each of the feed link, image link and
    // image URL, and nowhere else.
    Scope(true, false, true);
    SetFind("example");
    std::vector<std::pair<QString, QString>> seen;
    for (int i = 0; i < 3; ++i) {
        form->btnFind->click();
        seen.push_back(Selection());
    }
    // The image fields in their order: title, description, link, URL.
    EXPECT_EQ(seen, (std::vector<std::pair<QString, QString>>{
                        {"edtFeedLink", "example"}, {"edtImageLink", "example"}, {"edtImageUrl", "example"}}));
    EXPECT_TRUE(Messages().isEmpty());
    // The fourth press finds nothing more and reports Done; the fifth starts the walk again at the
    // feed link.
    form->btnFind->click();
    EXPECT_EQ(Messages(), QStringList{"Done searching."});
    form->btnFind->click();
    EXPECT_EQ(Selection(), std::make_pair(QString("edtFeedLink"), QString("example")));
}

TEST_F(SearchWindowTest, TwoMatchesInOneFieldAreShownInTurn) {
    Pages()->setCurrentWidget(Find<QWidget>("tabItems"));
    // Row 1 is the item titled "Second", whose description is "A blue house and another house".
    Find<QListWidget>("lstItems")->setCurrentRow(1);
    Open();
    SetFind("house");
    form->btnFind->click();
    // "A blue " is 7 characters, so the first match starts at 7; "A blue house and another " is
    // 25, so the second starts at 25.
    EXPECT_EQ(Find<TRichField>("edtItemDescription")->textCursor().selectionStart(), 7);
    form->btnFind->click();
    EXPECT_EQ(Find<TRichField>("edtItemDescription")->textCursor().selectionStart(), 25);
    form->btnFind->click();
    EXPECT_EQ(Messages(), QStringList{"Done searching."}) << "only the item shown is searched";
    EXPECT_EQ(ItemRow(), 1);
}

TEST_F(SearchWindowTest, AllItemsVisitsEveryItemAndSelectsTheFirstAtTheEnd) {
    Pages()->setCurrentWidget(Find<QWidget>("tabItems"));
    // The search starts at item 0 even though row 2 is shown when the window opens.
    Find<QListWidget>("lstItems")->setCurrentRow(2);
    Open();
    form->chkAll->setChecked(true);
    SetFind("house");
    std::vector<int> rows;
    for (int i = 0; i < 4; ++i) {
        form->btnFind->click();
        rows.push_back(ItemRow());
        EXPECT_EQ(Selection().second, "house");
    }
    // Item 0 matches in its title and description, and item 1 twice in its description, giving
    // rows 0, 0, 1, 1.
    EXPECT_EQ(rows, (std::vector<int>{0, 0, 1, 1}));
    EXPECT_TRUE(Messages().isEmpty());
    form->btnFind->click();
    EXPECT_EQ(Messages(), QStringList{"Done searching."});
    EXPECT_EQ(ItemRow(), 0);
}

TEST_F(SearchWindowTest, NoMatchAndEmptyFindSayDone) {
    Open();
    // As a pattern, "h.use" would match "house"; Done for it and for "(.*)" shows the find text is
    // taken literally, and an empty or very long text also finds nothing.
    for (const QString& find : {QString("nowhere"), QString(), QString(10000, QChar('x')), QString("h.use"),
                                QString("(.*)")}) {
        search->dlgMessage->shown.clear();
        SetFind(find);
        form->btnFind->click();
        // Only the first 20 characters go into the failure message, so the 10000-character text
        // stays readable.
        EXPECT_EQ(Messages(), QStringList{"Done searching."}) << find.left(20).toStdString();
    }
    EXPECT_FALSE(core::FeedChanged);
}

TEST_F(SearchWindowTest, EditsInTheMainWindowAreSeenByTheNextStep) {
    Open();
    SetFind("fresh");
    form->btnFind->click();
    EXPECT_EQ(Messages(), QStringList{"Done searching."});
    auto* copyright = Find<TRichField>("edtFeedCopyright");
    copyright->SetText("Fresh words");
    // Emitting Exited runs the field's exit handling, which commits the new text to the feed
    // before the next Find reads it.
    emit copyright->Exited();
    form->btnFind->click();
    EXPECT_EQ(Selection(), std::make_pair(QString("edtFeedCopyright"), QString("Fresh")));
}

TEST_F(SearchWindowTest, ReopeningStartsAtTheFirstField) {
    Open();
    SetFind("house");
    form->chkItems->setChecked(true);
    // With feed and items in scope, the first press selects the channel description and the second
    // the first item's title, which turns the main window to the items page.
    form->btnFind->click();
    form->btnFind->click();
    ASSERT_EQ(Selection().first, "edtItemTitle");
    search->close();
    Open();
    EXPECT_TRUE(form->chkItems->isChecked()) << "the match turned the main window to its page";
    form->chkFeed->setChecked(true);
    SetFind("house");
    // The first match is again the channel description, so a reopened window restarts rather than
    // continuing after the item title.
    form->btnFind->click();
    EXPECT_EQ(Selection().first, "edtFeedDescription");
}

// --- Replacing ------------------------------------------------------------------------------

TEST_F(SearchWindowTest, ReplaceFindsFirstThenReplacesAndShowsTheNext) {
    Open();
    Scope(true, true, false);
    SetFind("house", "Home");
    // The first press only selects the match; nothing is changed and FeedChanged stays false.
    form->btnReplace->click();
    EXPECT_EQ(Channel().Description, "About the house") << "the first press only finds";
    EXPECT_FALSE(core::FeedChanged);
    // Each later press replaces the current selection, commits it, and selects the next match in
    // the scope.
    form->btnReplace->click();
    EXPECT_EQ(Channel().Description, "About the Home");
    EXPECT_TRUE(core::FeedChanged);
    EXPECT_EQ(Selection(), std::make_pair(QString("edtItemTitle"), QString("house")));
    form->btnReplace->click();
    EXPECT_EQ(Channel().Items[0]->Title, "First Home");
    // The committed title also updates the item list's entry.
    EXPECT_EQ(Find<QListWidget>("lstItems")->item(0)->text(), "First Home");
    EXPECT_EQ(Selection(), std::make_pair(QString("edtItemDescription"), QString("house")));
    form->btnReplace->click();
    EXPECT_EQ(Channel().Items[0]->Description, "A red Home");
    EXPECT_TRUE(Messages().isEmpty());
    // Nothing more: the next press finds again from the start and replaces nothing.
    form->btnReplace->click();
    EXPECT_EQ(Messages(), QStringList{"Done searching."});
}

struct ReplaceAllCase {
    const char* name;
    const char* title;  // the channel's title; the only place the text occurs
    const char* find;
    const char* replace;
    const char* result;
    // The number of replacements expected in the Replace All message.
    int count;
};

class SearchReplaceAllTest : public SearchWindowTest, public testing::WithParamInterface<ReplaceAllCase> {};

TEST_P(SearchReplaceAllTest, ReplacesEveryOriginalMatchOnce) {
    const ReplaceAllCase& c = GetParam();
    auto* title = Find<TRichField>("edtFeedTitle");
    title->SetText(QString::fromUtf8(c.title));
    // The title is committed through its exit handling before the window opens, so the model
    // already holds the case's text.
    emit title->Exited();
    Open();
    Scope(true, true, true, true);
    SetFind(QString::fromUtf8(c.find), QString::fromUtf8(c.replace));
    form->btnReplaceAll->click();
    EXPECT_EQ(Channel().Title, c.result);
    EXPECT_EQ(title->Text().toStdString(), c.result);
    EXPECT_EQ(Messages(), QStringList{QString("Done searching. Replaced %1 items.").arg(c.count)});
    // After Replace All, LastFound is false, so no match is left pending.
    EXPECT_FALSE(search->LastFound);
}

const ReplaceAllCase kReplaceAllCases[] = {
    {"AdjacentLetters", "qqqq", "q", "z", "zzzz", 4},
    {"LongerTextHoldingTheFind", "qqqq", "q", "qq", "qqqqqqqq", 4},
    {"LongerTextHoldingTheFindInTheMiddle", "xq yq", "Q", "<q>", "x<q> y<q>", 2},
    {"EmptyReplaceDeletes", "q qqq", "q", "", " ", 4},
    {"RegularExpressionCharacters", "a(.*)b (.*)", "(.*)", "[$1]", "a[$1]b [$1]", 2},
    {"CaseOfTheReplaceKept", "Zyx zyx", "ZYX", "AbC", "AbC AbC", 2},
};
INSTANTIATE_TEST_SUITE_P(Texts, SearchReplaceAllTest, testing::ValuesIn(kReplaceAllCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SearchWindowTest, ReplaceAllOverEveryItem) {
    Pages()->setCurrentWidget(Find<QWidget>("tabItems"));
    Open();
    form->chkAll->setChecked(true);
    SetFind("house", "flat");
    form->btnReplaceAll->click();
    // The count is of matches, not items: the second item's description counts twice, giving 4.
    EXPECT_EQ(Messages(), QStringList{"Done searching. Replaced 4 items."});
    EXPECT_EQ(Channel().Items[0]->Title, "First flat");
    EXPECT_EQ(Channel().Items[0]->Description, "A red flat");
    EXPECT_EQ(Channel().Items[1]->Description, "A blue flat and another flat");
    EXPECT_EQ(Channel().Description, "About the house") << "the feed fields were not in the scope";
    EXPECT_EQ(Channel().Items[2]->Description, "No match here");
    // The page shows the first item whole again.
    EXPECT_EQ(ItemRow(), 0);
    EXPECT_EQ(FieldText("edtItemTitle"), "First flat");
    EXPECT_EQ(FieldText("edtItemDescription"), "A red flat");
    EXPECT_EQ(FieldText("edtItemEnclosureType"), "audio/mpeg");
    EXPECT_EQ(Find<QListWidget>("lstItems")->item(1)->text(), "Second");
}

TEST_F(SearchWindowTest, NumberFieldCommitsItsOwnFormOfTheReplacement) {
    Open();
    // The number field keeps its own form of the replacement, and the model stores that: "-45x"
    // ends as "0".
    SetFind("60", "-45x");
    form->btnReplaceAll->click();
    EXPECT_EQ(Channel().Ttl, "0");
    EXPECT_EQ(FieldText("edtFeedTtl"), "0");
    SetFind("0", "-45");
    // The field now holds "0", and replacing it with "-45" stores "45".
    form->btnReplaceAll->click();
    EXPECT_EQ(Channel().Ttl, "45");
}

struct FreezeCase {
    const char* name;
    // Whether Freeze Dates is checked, and whether the channel date is then expected to change.
    bool freeze;
    bool dateMoves;
};

class SearchFreezeTest : public SearchWindowTest, public testing::WithParamInterface<FreezeCase> {};

TEST_P(SearchFreezeTest, FreezeDatesKeepsTheChannelDate) {
    const FreezeCase& c = GetParam();
    // A fixed clock makes any date the feed's automatic date writes differ from the date loaded
    // from the feed.
    feed::SetClock([] { return feed::DateTime{2026, 12, 13, 9, 15, 0}; });
    ASSERT_TRUE(core::CurrentFeed->FeedInfo->AutoPubDate);
    const std::string before = Channel().PubDate;
    Open();
    form->chkFreezeDates->setChecked(c.freeze);
    SetFind("haus", "House");
    form->btnReplaceAll->click();
    // The clock is cleared with an empty function right after Replace All, before any check.
    feed::SetClock({});
    EXPECT_EQ(Channel().Title, "House news");
    EXPECT_EQ(Channel().PubDate != before, c.dateMoves) << Channel().PubDate;
    // Freezing turns the feed's automatic date off only while the command runs, and turns it on
    // again afterwards.
    EXPECT_TRUE(core::CurrentFeed->FeedInfo->AutoPubDate) << "the setting is on again";
}

const FreezeCase kFreezeCases[] = {
    {"Frozen", true, false},
    {"NotFrozen", false, true},
};
INSTANTIATE_TEST_SUITE_P(Dates, SearchFreezeTest, testing::ValuesIn(kFreezeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SearchWindowTest, ButtonsAreDisabledWhileACommandRuns) {
    Open();
    SetFind("house");
    bool disabledDuring = false;
    auto* title = Find<TRichField>("edtFeedTitle");
    // The description's exit handling runs inside Replace All.
    QObject::connect(Find<TRichField>("edtFeedDescription"), &TRichField::Exited, title, [&] {
        // The command's buttons and Close must all be disabled at that moment.
        disabledDuring = !form->btnFind->isEnabled() && !form->btnReplace->isEnabled() &&
                         !form->btnReplaceAll->isEnabled() && !form->btnClose->isEnabled();
    });
    form->edtReplace->SetText("home");
    form->btnReplaceAll->click();
    EXPECT_TRUE(disabledDuring);
    // Once the command ends, Find and Close are enabled again.
    EXPECT_TRUE(form->btnFind->isEnabled() && form->btnClose->isEnabled());
}

TEST_F(SearchWindowTest, PlaceIsStoredOnCloseAndRestored) {
    Open();
    search->move(40, 50);
    search->close();
    // Closing the window stores its place under "search", which is compared with the window's
    // actual position.
    const core::TWindowPlace place = core::Settings->Place("search");
    EXPECT_EQ(place.Left, search->x());
    EXPECT_EQ(place.Top, search->y());
    EXPECT_EQ(place.Width, 330);
    // The window is moved away so that the next Open has to restore the stored place.
    search->move(200, 200);
    Open();
    EXPECT_EQ(search->pos(), QPoint(place.Left, place.Top));
}

}  // namespace
}  // namespace tools_test
