// The podcast fields: read from the kept elements of a real-shaped podcast
// feed, written back one element at a time without touching the others, and
// checked as the podcast directories require.

#include "feed/Podcast.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "feed/FeedModel.h"
#include "../support/CaseNames.h"

namespace feed {
namespace {
using test_support::operator<<;

// The sample feed is read once, at static initialisation, from the data folder under
// QUORVANE_TEST_DIR. Every test that loads it then parses the same text.
const std::string kPodcastFeed = test::ReadAll(QUORVANE_TEST_DIR "/feed/data/extensions/podcast.xml");

// A feed of one item with no podcast tags and one kept element of another kind.
const std::string kPlainFeed =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<rss version=\"2.0\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><channel><title>Plain</title>"
    "<dc:creator>Ann</dc:creator><item><title>One</title><dc:creator>Bo</dc:creator></item></channel></rss>";

// ASSERT_EQ in a void helper returns only from the helper. After a failed load the calling test
// goes on, but the failure is already recorded.
void Load(TFeed& feed, const std::string& text) {
    ASSERT_EQ(feed.LoadFromFileBytes(text), kLoaded);
}

// BuildXml regenerates the document from the model before it is written. Without it, edits to the
// kept elements would not reach the saved text.
std::string Saved(TFeed& feed) {
    feed.BuildXml();
    return feed.XmlDoc->WriteToString(XmlLayout::Readable);
}

// One read check names the list of kept elements to look in, the field, and the exact text the
// field should yield. The name becomes the test name through CaseName.
struct ReadCase {
    std::string name;
    bool item;  // the first item's, else the channel's
    PodcastField field;
    std::string expected;
};

class PodcastReadTest : public testing::TestWithParam<ReadCase> {};

// Each case loads its own copy of the sample feed, so no case sees another case's state.
// Items.at(0) throws if the feed has no item.
TEST_P(PodcastReadTest, ReadsTheFieldFromItsKeptElement) {
    const ReadCase& c = GetParam();
    TFeed feed;
    Load(feed, kPodcastFeed);
    TFeedChannel& channel = *feed.Channel;
    const std::vector<std::string>& kept = c.item ? channel.Items.at(0)->Extensions : channel.Extensions;
    EXPECT_EQ(PodcastValue(channel, kept, c.field), c.expected);
}

// Author and OwnerName both read "Anna Berg" but from different elements. Missing asks the channel
// for an item-level field it does not hold, and expects the empty string rather than a failure.
INSTANTIATE_TEST_SUITE_P(
    Podcast, PodcastReadTest,
    testing::Values(ReadCase{"Author", false, PodcastField::Author, "Anna Berg"},
                    ReadCase{"OwnerName", false, PodcastField::OwnerName, "Anna Berg"},
                    ReadCase{"OwnerEmail", false, PodcastField::OwnerEmail, "anna@example.com"},
                    ReadCase{"ChannelImage", false, PodcastField::Image, "https://example.com/show/art.jpg"},
                    ReadCase{"FirstCategory", false, PodcastField::Category, "Arts"},
                    ReadCase{"SubCategory", false, PodcastField::SubCategory, "Food"},
                    ReadCase{"ChannelExplicit", false, PodcastField::Explicit, "false"},
                    ReadCase{"Type", false, PodcastField::Type, "episodic"},
                    ReadCase{"Duration", true, PodcastField::Duration, "00:35:38"},
                    ReadCase{"Episode", true, PodcastField::Episode, "2"},
                    ReadCase{"Season", true, PodcastField::Season, "1"},
                    ReadCase{"EpisodeType", true, PodcastField::EpisodeType, "full"},
                    ReadCase{"ItemImage", true, PodcastField::Image, "https://example.com/show/2.jpg"},
                    ReadCase{"Content", true, PodcastField::Content,
                             "<p>Show notes with <a href=\"https://example.com/\">links</a> &amp; more.</p>"},
                    ReadCase{"Missing", false, PodcastField::Duration, ""}),
    test::CaseName<ReadCase>);

// A write check pairs a field and the value typed for it with the exact kept-element text that
// must result, escaping included.
struct WriteCase {
    std::string name;
    bool item;
    PodcastField field;
    std::string value;
    std::string element;  // how the new element is written
};

class PodcastWriteTest : public testing::TestWithParam<WriteCase> {};

// A field set on a feed without podcast tags is written with its namespace
// declared on the root, reads back after a save and a load, and leaves the
// other kept elements as they were; clearing it removes it again.
TEST_P(PodcastWriteTest, SetSavesReloadsAndClearRemoves) {
    const WriteCase& c = GetParam();
    TFeed feed;
    Load(feed, kPlainFeed);
    TFeedChannel& channel = *feed.Channel;
    // The lambda returns a reference into whichever channel it is given. The same selection
    // therefore serves both the edited feed and the one reloaded from the saved text.
    auto kept = [&](TFeedChannel& ch) -> std::vector<std::string>& {
        return c.item ? ch.Items.at(0)->Extensions : ch.Extensions;
    };
    // A copy taken before any edit. It is compared against later to prove that nothing else moved
    // and that clearing restores the list exactly.
    const std::vector<std::string> before = kept(channel);

    // SetPodcastValue reports whether it changed the list. Repeating the same value must report
    // false and leave the list alone.
    ASSERT_TRUE(SetPodcastValue(channel, kept(channel), c.field, c.value));
    EXPECT_FALSE(SetPodcastValue(channel, kept(channel), c.field, c.value)) << "the same value changes nothing";
    // A new element is appended at the end. Every earlier element keeps its place and its text.
    ASSERT_EQ(kept(channel).size(), before.size() + 1);
    EXPECT_EQ(kept(channel).back(), c.element);
    EXPECT_EQ(std::vector<std::string>(kept(channel).begin(), kept(channel).end() - 1), before);

    const std::string saved = Saved(feed);
    // Content is written in the content namespace and every other field in the iTunes one. The
    // saved root must keep its dc declaration first and add the new declaration after it.
    const std::string ns = c.field == PodcastField::Content ? std::string(kContentNamespace)
                                                            : std::string(kItunesNamespace);
    EXPECT_NE(saved.find("<rss version=\"2.0\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:"), std::string::npos)
        << saved;
    EXPECT_NE(saved.find("=\"" + ns + "\""), std::string::npos) << saved;

    // Parsing the saved text again shows that the new element and its namespace declaration
    // survive a write and a read, not just an edit in memory.
    TFeed reloaded;
    Load(reloaded, saved);
    EXPECT_EQ(PodcastValue(*reloaded.Channel, kept(*reloaded.Channel), c.field), c.value);

    // Setting the empty string removes the element. What remains equals the list from before the
    // first edit.
    ASSERT_TRUE(SetPodcastValue(channel, kept(channel), c.field, ""));
    EXPECT_EQ(kept(channel), before);
}

// These cases cover escaping. "&" and quotes become entities in text and in attributes. A "]]>"
// inside content splits the CDATA section in two: the first section holds "<p>A ]]" and the second
// "> B</p>", so the section never ends early.
INSTANTIATE_TEST_SUITE_P(
    Podcast, PodcastWriteTest,
    testing::Values(
        WriteCase{"Author", false, PodcastField::Author, "Ann & Bo", "<itunes:author>Ann &amp; Bo</itunes:author>"},
        WriteCase{"OwnerEmail", false, PodcastField::OwnerEmail, "a@b.c",
                  "<itunes:owner><itunes:email>a@b.c</itunes:email></itunes:owner>"},
        WriteCase{"Category", false, PodcastField::Category, "Society & Culture",
                  "<itunes:category text=\"Society &amp; Culture\"/>"},
        WriteCase{"Type", false, PodcastField::Type, "serial", "<itunes:type>serial</itunes:type>"},
        WriteCase{"Duration", true, PodcastField::Duration, "1:02:03", "<itunes:duration>1:02:03</itunes:duration>"},
        WriteCase{"Explicit", true, PodcastField::Explicit, "true", "<itunes:explicit>true</itunes:explicit>"},
        WriteCase{"Image", true, PodcastField::Image, "https://x.org/a.jpg?a=1&b=\"2\"",
                  "<itunes:image href=\"https://x.org/a.jpg?a=1&amp;b=&quot;2&quot;\"/>"},
        WriteCase{"Content", true, PodcastField::Content, "<p>A ]]> B</p>",
                  "<content:encoded><![CDATA[<p>A ]]]]><![CDATA[> B</p>]]></content:encoded>"}),
    test::CaseName<WriteCase>);

// Changing an existing episode rewrites that element in its own slot. The list keeps its size, and
// every other string stays identical.
TEST(PodcastEdit, ChangesOnlyItsOwnElementInPlace) {
    TFeed feed;
    Load(feed, kPodcastFeed);
    TFeedChannel& channel = *feed.Channel;
    std::vector<std::string>& kept = channel.Items.at(0)->Extensions;
    const std::vector<std::string> before = kept;
    ASSERT_TRUE(SetPodcastValue(channel, kept, PodcastField::Episode, "3"));
    ASSERT_EQ(kept.size(), before.size());
    for (size_t i = 0; i < kept.size(); ++i) {
        if (before[i] == "<itunes:episode>2</itunes:episode>") EXPECT_EQ(kept[i], "<itunes:episode>3</itunes:episode>");
        else EXPECT_EQ(kept[i], before[i]);
    }
    // The sample feed already binds the iTunes namespace, so the edit reuses that prefix. The
    // channel's four declarations stay four.
    EXPECT_EQ(channel.Namespaces.size(), 4u) << "the feed's own prefix is used, no declaration is added";
}

// The owner element holds both the name and the email, and a category holds its subcategory.
// Editing one part must leave the other part readable as before.
TEST(PodcastEdit, OwnerAndCategoryKeepTheirOtherPart) {
    TFeed feed;
    Load(feed, kPodcastFeed);
    TFeedChannel& channel = *feed.Channel;
    std::vector<std::string>& kept = channel.Extensions;
    ASSERT_TRUE(SetPodcastValue(channel, kept, PodcastField::OwnerName, "Anna B."));
    EXPECT_EQ(PodcastValue(channel, kept, PodcastField::OwnerEmail), "anna@example.com");
    ASSERT_TRUE(SetPodcastValue(channel, kept, PodcastField::Category, "Leisure"));
    EXPECT_EQ(PodcastValue(channel, kept, PodcastField::SubCategory), "Food");
    ASSERT_TRUE(SetPodcastValue(channel, kept, PodcastField::SubCategory, "Hobbies"));
    EXPECT_EQ(PodcastValue(channel, kept, PodcastField::Category), "Leisure");
    // The second category of the feed is not the one edited.
    EXPECT_NE(std::find(kept.begin(), kept.end(), "<itunes:category text=\"Society &amp; Culture\"/>"), kept.end());

    // Clearing only one of name or email keeps the owner element. Clearing both removes it
    // entirely.
    ASSERT_TRUE(SetPodcastValue(channel, kept, PodcastField::OwnerName, ""));
    ASSERT_TRUE(SetPodcastValue(channel, kept, PodcastField::OwnerEmail, ""));
    EXPECT_EQ(std::count_if(kept.begin(), kept.end(), [](const std::string& x) { return x.find("itunes:owner") != x.npos; }),
              0)
        << "an owner without name and email goes";
}

// A feed that calls the namespace by another prefix, or declares it only on
// the element, keeps its spelling; a prefix taken by another namespace is not reused.
TEST(PodcastEdit, UsesTheFeedsOwnPrefixes) {
    // Here "it" is bound to the iTunes URI while "itunes" is bound to an unrelated URI. The
    // itunes:author in this text is therefore not a podcast author. The item's duration uses a
    // third prefix, declared on the element itself.
    const std::string otherPrefix =
        "<?xml version=\"1.0\"?><rss version=\"2.0\" xmlns:it=\"http://www.itunes.com/dtds/podcast-1.0.dtd\" "
        "xmlns:itunes=\"urn:other\"><channel><title>T</title><itunes:author>Not this</itunes:author>"
        "<item><title>I</title><x:duration xmlns:x=\"http://www.itunes.com/dtds/podcast-1.0.dtd\">61</x:duration>"
        "</item></channel></rss>";
    TFeed feed;
    Load(feed, otherPrefix);
    TFeedChannel& channel = *feed.Channel;
    EXPECT_EQ(PodcastValue(channel, channel.Extensions, PodcastField::Author), "");
    ASSERT_TRUE(SetPodcastValue(channel, channel.Extensions, PodcastField::Author, "Ann"));
    // The new author element uses "it", the feed's own prefix for the iTunes URI.
    EXPECT_EQ(channel.Extensions.back(), "<it:author>Ann</it:author>");

    std::vector<std::string>& item = channel.Items.at(0)->Extensions;
    // The duration is found through its local declaration. The edit rewrites only the text,
    // keeping the x prefix and the xmlns:x attribute.
    EXPECT_EQ(PodcastValue(channel, item, PodcastField::Duration), "61");
    ASSERT_TRUE(SetPodcastValue(channel, item, PodcastField::Duration, "62"));
    EXPECT_EQ(item.at(0),
              "<x:duration xmlns:x=\"http://www.itunes.com/dtds/podcast-1.0.dtd\">62</x:duration>");

    // "content" is already bound to another URI here. The new element therefore gets the fresh
    // prefix content2 rather than taking over the existing binding.
    TFeed content;
    Load(content, "<?xml version=\"1.0\"?><rss version=\"2.0\" xmlns:content=\"urn:taken\"><channel><title>T"
                  "</title><item><title>I</title></item></channel></rss>");
    TFeedChannel& ch = *content.Channel;
    ASSERT_TRUE(SetPodcastValue(ch, ch.Items.at(0)->Extensions, PodcastField::Content, "x"));
    EXPECT_EQ(ch.Items.at(0)->Extensions.back(), "<content2:encoded><![CDATA[x]]></content2:encoded>");
}

// accepted holds the normalised value that would be stored, or nullopt when the input is refused.
// The empty string means the field is cleared.
struct CheckCase {
    std::string name;
    PodcastField field;
    std::string typed;
    std::optional<std::string> accepted;
};

class PodcastCheckTest : public testing::TestWithParam<CheckCase> {};

// CheckedPodcastValue only validates and normalises the typed text. It touches no feed.
TEST_P(PodcastCheckTest, AcceptsWhatTheDirectoriesAccept) {
    const CheckCase& c = GetParam();
    EXPECT_EQ(CheckedPodcastValue(c.field, c.typed), c.accepted);
}

// A duration is accepted as plain seconds, M:SS or H:MM:SS, where the minutes and seconds have two
// digits and stay below 60. Surrounding blanks are trimmed. Episode and season must be positive,
// with the sign and leading zeros dropped. Explicit maps yes and clean, episode types are
// lowercased, and categories take their listed spelling whatever the case. Content is kept exactly
// as typed, blanks included.
INSTANTIATE_TEST_SUITE_P(
    Podcast, PodcastCheckTest,
    testing::Values(CheckCase{"Seconds", PodcastField::Duration, " 3600 ", "3600"},
                    CheckCase{"MinutesSeconds", PodcastField::Duration, "59:59", "59:59"},
                    CheckCase{"HoursMinutesSeconds", PodcastField::Duration, "1:02:03", "1:02:03"},
                    CheckCase{"SixtyMinutes", PodcastField::Duration, "1:60:00", std::nullopt},
                    CheckCase{"OneDigitSeconds", PodcastField::Duration, "1:2", std::nullopt},
                    CheckCase{"Words", PodcastField::Duration, "an hour", std::nullopt},
                    CheckCase{"EmptyClears", PodcastField::Duration, "  ", ""},
                    CheckCase{"Episode", PodcastField::Episode, "+007", "7"},
                    CheckCase{"EpisodeZero", PodcastField::Episode, "0", std::nullopt},
                    CheckCase{"SeasonNegative", PodcastField::Season, "-2", std::nullopt},
                    CheckCase{"SeasonText", PodcastField::Season, "two", std::nullopt},
                    CheckCase{"ExplicitYes", PodcastField::Explicit, "Yes", "true"},
                    CheckCase{"ExplicitClean", PodcastField::Explicit, "clean", "false"},
                    CheckCase{"ExplicitOther", PodcastField::Explicit, "maybe", std::nullopt},
                    CheckCase{"EpisodeType", PodcastField::EpisodeType, "Trailer", "trailer"},
                    CheckCase{"Type", PodcastField::Type, "weekly", std::nullopt},
                    CheckCase{"Category", PodcastField::Category, "tv & film", "TV & Film"},
                    CheckCase{"UnknownCategory", PodcastField::Category, "Podcasting", std::nullopt},
                    CheckCase{"ContentAsTyped", PodcastField::Content, " <p> ", " <p> "}),
    test::CaseName<CheckCase>);

}  // namespace
}  // namespace feed
