// The "Podcast" pages of the channel and item editors, driven through their
// controls: what they show of a podcast feed, what leaving or choosing writes,
// what they refuse, and the kept elements travelling with their items.
#include <QComboBox>
#include <QListWidget>

#include "MainWindowFixture.h"
#include "feed/FeedModel.h"
#include "feed/Podcast.h"
#include "feed/text/TextRoutines.h"
#include "ui/TextField.h"
#include "../support/CaseNames.h"

namespace main_test {
namespace {
using test_support::operator<<;
using feed::PodcastField;

// The podcast sample feed is read once, when the test program starts, from the test data folder.
const std::string kPodcastFeed = feed::test::ReadAll(QUORVANE_TEST_DIR "/feed/data/extensions/podcast.xml");

feed::TFeedChannel& Channel() { return *core::CurrentFeed->Channel; }
// The first item's kept raw elements, where its podcast tags are stored. at(0) throws if the feed
// has no items.
std::vector<std::string>& FirstItemKept() { return Channel().Items.at(0)->Extensions; }

class PodcastPageTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // The window must be active so that focus moves, which the fields rely on to write, really
        // happen.
        ShowWindow();
        ShowFeedText(kPodcastFeed);
        form->pgcMain->setCurrentWidget(form->tabItems);
        // Selecting the first item fills the item editor, so item-page tests see that item's tags.
        form->lstItems->setCurrentRow(0);
    }

    void ShowChannelPage() {
        form->pgcMain->setCurrentWidget(form->tabFeeds);
        form->pgcFeed->setCurrentWidget(Find<QWidget>("tabFeedsPodcast"));
    }
    void ShowItemPage() {
        form->pgcMain->setCurrentWidget(form->tabItems);
        form->pgcItem->setCurrentWidget(Find<QWidget>("tabItemsPodcast"));
    }

    // Types over the field's text and leaves it.
    void TypeAndLeave(TRichField* field, const QString& text) {
        field->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), field);
        field->selectAll();
        // All text is selected first. An empty value is typed as Delete, and any other text
        // replaces the selection.
        if (text.isEmpty()) QTest::keyClick(field, Qt::Key_Delete);
        else QTest::keyClicks(field, text);
        // Moving focus to whichever list is visible makes the field lose focus. Losing focus is
        // what makes it write or refuse the value.
        form->lstItems->isVisible() ? form->lstItems->setFocus() : form->lstFeeds->setFocus();
    }

    void Choose(QComboBox* box, const QString& text) {
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
        // setCurrentIndex alone does not emit activated. Emitting it imitates a user's choice,
        // which is the signal the pages answer.
        emit box->activated(index);
    }
};

TEST_F(PodcastPageTest, PagesShowTheFeedsTags) {
    ShowChannelPage();
    EXPECT_EQ(Find<TRichField>("edtFeedItunesAuthor")->Text(), "Anna Berg");
    EXPECT_EQ(Find<TRichField>("edtFeedItunesOwnerEmail")->Text(), "anna@example.com");
    EXPECT_EQ(Find<QComboBox>("cmbFeedItunesCategory")->currentText(), "Arts");
    EXPECT_EQ(Find<QComboBox>("cmbFeedItunesSubCategory")->currentText(), "Food");
    EXPECT_EQ(Find<QComboBox>("cmbFeedItunesExplicit")->currentText(), "false");
    EXPECT_EQ(Find<QComboBox>("cmbFeedItunesType")->currentText(), "episodic");
    ShowItemPage();
    EXPECT_EQ(Find<TRichField>("edtItemItunesDuration")->Text(), "00:35:38");
    EXPECT_EQ(Find<QComboBox>("cmbItemItunesEpisodeType")->currentText(), "full");
    EXPECT_TRUE(Find<TRichField>("edtItemContentEncoded")->Text().startsWith("<p>Show notes"));
    // The second item has no episode number: the field is empty, not the first item's.
    form->lstItems->setCurrentRow(1);
    EXPECT_EQ(Find<TRichField>("edtItemItunesEpisode")->Text(), "");
    EXPECT_EQ(Find<QComboBox>("cmbItemItunesEpisodeType")->currentText(), "trailer");
    EXPECT_FALSE(core::FeedChanged) << "showing changes nothing";
}

// One case: the control typed into, the tag read back, the text typed, the expected field and tag
// afterwards, and whether the feed counts as changed.
struct ItemFieldCase {
    std::string name;
    const char* control;
    PodcastField field;
    const char* typed;
    const char* shown;   // the field after leaving it
    const char* stored;  // the tag's value after leaving
    bool changed;
};

class PodcastItemFieldTest : public PodcastPageTest, public testing::WithParamInterface<ItemFieldCase> {};

TEST_P(PodcastItemFieldTest, LeavingTheFieldWritesOrRefusesTheTag) {
    const ItemFieldCase& c = GetParam();
    ShowItemPage();
    const size_t keptBefore = FirstItemKept().size();
    TypeAndLeave(Find<TRichField>(c.control), QString::fromUtf8(c.typed));
    EXPECT_EQ(Find<TRichField>(c.control)->Text().toStdString(), c.shown);
    EXPECT_EQ(feed::PodcastValue(Channel(), FirstItemKept(), c.field), c.stored);
    EXPECT_EQ(core::FeedChanged, c.changed);
    // A refused value must not add or drop any kept element.
    if (!c.changed) {
        EXPECT_EQ(FirstItemKept().size(), keptBefore);
    }
}

// "an hour" is no duration, so the field falls back to the stored 00:35:38 and nothing changes.
// "+07" is stored as 7. "0" is refused and the episode stays 2. An empty season clears the tag,
// and the image URL loses its surrounding spaces.
INSTANTIATE_TEST_SUITE_P(
    Podcast, PodcastItemFieldTest,
    testing::Values(
        ItemFieldCase{"Duration", "edtItemItunesDuration", PodcastField::Duration, "1:02:03", "1:02:03", "1:02:03", true},
        ItemFieldCase{"DurationRefused", "edtItemItunesDuration", PodcastField::Duration, "an hour", "00:35:38",
                      "00:35:38", false},
        ItemFieldCase{"EpisodeTidied", "edtItemItunesEpisode", PodcastField::Episode, "+07", "7", "7", true},
        ItemFieldCase{"EpisodeZeroRefused", "edtItemItunesEpisode", PodcastField::Episode, "0", "2", "2", false},
        ItemFieldCase{"SeasonCleared", "edtItemItunesSeason", PodcastField::Season, "", "", "", true},
        ItemFieldCase{"NewImage", "edtItemItunesImage", PodcastField::Image, " https://x.org/b.jpg ",
                      "https://x.org/b.jpg", "https://x.org/b.jpg", true}),
    feed::test::CaseName<ItemFieldCase>);

TEST_F(PodcastPageTest, ChoicesWriteTheirTagAndACategoryDropsASubCategoryItLacks) {
    ShowChannelPage();
    Choose(Find<QComboBox>("cmbFeedItunesType"), "serial");
    EXPECT_EQ(feed::PodcastValue(Channel(), Channel().Extensions, PodcastField::Type), "serial");
    EXPECT_TRUE(core::FeedChanged);

    Choose(Find<QComboBox>("cmbFeedItunesCategory"), "News");
    EXPECT_EQ(feed::PodcastValue(Channel(), Channel().Extensions, PodcastField::Category), "News");
    // The new category News has no sub-category Food, so the old sub-category tag is removed
    // instead of kept.
    EXPECT_EQ(feed::PodcastValue(Channel(), Channel().Extensions, PodcastField::SubCategory), "");
    QComboBox* subs = Find<QComboBox>("cmbFeedItunesSubCategory");
    EXPECT_EQ(subs->currentText(), "");
    EXPECT_GE(subs->findText("Tech News"), 0) << "the list holds the new category's sub-categories";
    Choose(subs, "Tech News");
    EXPECT_EQ(feed::PodcastValue(Channel(), Channel().Extensions, PodcastField::SubCategory), "Tech News");

    // Choosing the empty entry clears the explicit tag.
    Choose(Find<QComboBox>("cmbFeedItunesExplicit"), "");
    EXPECT_EQ(feed::PodcastValue(Channel(), Channel().Extensions, PodcastField::Explicit), "");
    // Every other kept element of the channel is still there.
    for (const char* tag : {"itunes:summary", "itunes:new-feed-url", "podcast:locked", "podcast:funding", "atom:link"}) {
        const auto& kept = Channel().Extensions;
        // The tag name must start at index 1, right after the element's opening '<'.
        EXPECT_TRUE(std::any_of(kept.begin(), kept.end(), [&](const std::string& x) { return x.find(tag) == 1; }))
            << tag;
    }
}

TEST_F(PodcastPageTest, ItemsCarryTheirTagsWhenClonedMovedAndDeleted) {
    const std::vector<std::string> first = FirstItemKept();
    const std::vector<std::string> second = Channel().Items.at(1)->Extensions;
    // The clone lands at index 0, ahead of the original. Adding then puts a new empty item at
    // index 0, giving the order new, clone, first, second.
    window->Items().CloneItem();
    ASSERT_EQ(Channel().Items.size(), 3u);
    EXPECT_EQ(Channel().Items.at(0)->Extensions, first) << "a clone copies the tags";
    window->Items().AddItem();
    EXPECT_TRUE(Channel().Items.at(0)->Extensions.empty()) << "a new item has none";

    // Row 2 is the original first item. Moving it down swaps it with the second item.
    form->lstItems->setCurrentRow(2);
    window->Items().MoveItemDown();
    EXPECT_EQ(Channel().Items.at(3)->Extensions, first);
    EXPECT_EQ(Channel().Items.at(2)->Extensions, second);

    form->lstItems->setCurrentRow(3);
    // Deleting row 3 removes the original first item. Undo must restore it to index 3 with its
    // tags.
    window->Items().DeleteItem();
    ASSERT_EQ(Channel().Items.size(), 3u);
    ASSERT_TRUE(window->Items().UndoItemOperation());
    EXPECT_EQ(Channel().Items.at(3)->Extensions, first) << "undo brings the tags back";
    ShowItemPage();
    form->lstItems->setCurrentRow(3);
    // The restored item's duration shows again, so the page reads the tags that came back with
    // undo.
    EXPECT_EQ(Find<TRichField>("edtItemItunesDuration")->Text(), "00:35:38");
}

}  // namespace
}  // namespace main_test
