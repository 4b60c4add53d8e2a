// The model and the RSS 2.0 writer: defaults, ownership, summaries and the
// bytes of saved files.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "feed/FeedModel.h"
#include "../support/CaseNames.h"

namespace feed {
namespace {
using test_support::operator<<;

using test::CaseName;
using test::ReadAll;
using test::ScopedClock;
using test::ScopedTimeZone;
using test::TempDir;

// Fixed clock value for every test that pins lastBuildDate: the writer formats it as "Wed, 9 Dec
// 2026 16:09:09" plus the offset of the scoped time zone, so UTC gives "+0000" and kPlusTwo gives
// "+0200".
constexpr DateTime kBuildTime{2026, 12, 9, 16, 9, 9};

TEST(FeedModelTest, NewObjectsHaveTheirDefaults) {
    TFeed feed;
    EXPECT_EQ(feed.Version, "2.0");
    EXPECT_EQ(feed.VersionName, "RSS2.0");
    TFeedItem item;
    EXPECT_EQ(item.GuidIsPermaLink, "True");
    EXPECT_TRUE(item.Title.empty() && item.Guid.empty() && item.PubDate.empty());
    EXPECT_EQ(feed.Channel->Image->ImageFormat, kImageFormatNone);
    EXPECT_TRUE(feed.Channel->Image->ImageData.empty());
    // Hour index 24 is a valid slot (SetSkipHours(24) does not throw below), so all 25 slots, 0
    // through 24, must start unset.
    for (int h = 0; h < 25; ++h) EXPECT_FALSE(feed.Channel->SkipHours(h));
    EXPECT_EQ(feed.FeedInfo->FeedFtp.Mode, "pasv");
    EXPECT_EQ(feed.FeedInfo->DefGuidIsPermaLink, "True");
    EXPECT_TRUE(feed.FeedInfo->AutoPubDate);
}

// Clear resets the channel, the feed info and both version strings to their new-object values, but
// keeps the OnParsed hook that was assigned before.
TEST(FeedModelTest, ClearGivesFreshPartsAndKeepsHooks) {
    TFeed feed;
    int parsed = 0;
    feed.OnParsed = [&](TFeed&) { ++parsed; };
    feed.Channel->Items.push_back(std::make_unique<TFeedItem>());
    feed.FeedInfo->LocalFile = "a.xml";
    feed.FeedInfo->RemoteFile = "http://x/a.xml";
    feed.Version = "0.91";
    feed.VersionName = "RSS 0.91";
    feed.Clear();
    EXPECT_TRUE(feed.Channel->Items.empty());
    EXPECT_EQ(feed.Version, "2.0");
    EXPECT_EQ(feed.VersionName, "RSS2.0");
    EXPECT_TRUE(feed.FeedInfo->LocalFile.empty() && feed.FeedInfo->RemoteFile.empty());
    // ASSERT rather than EXPECT, so the test stops before calling the hook if Clear dropped it.
    ASSERT_TRUE(feed.OnParsed);
    feed.OnParsed(feed);
    EXPECT_EQ(parsed, 1);
}

// Hours accept 0 through 24 and days accept 0 through 6. An index one past either end, or -1,
// throws std::out_of_range from both the getter and the setter.
TEST(FeedModelTest, SkipIndexesOutsideTheirRangeRaise) {
    TFeedChannel ch;
    EXPECT_NO_THROW(ch.SetSkipHours(24, true));
    EXPECT_TRUE(ch.SkipHours(24));
    EXPECT_THROW(ch.SetSkipHours(25, true), std::out_of_range);
    EXPECT_THROW(ch.SetSkipHours(-1, true), std::out_of_range);
    // The cast discards the getter's result; only the throw is checked here.
    EXPECT_THROW((void)ch.SkipDays(7), std::out_of_range);
    EXPECT_NO_THROW(ch.SetSkipDays(6, true));
}

// The format is chosen from the last three characters, regardless of case: "JPG" maps to Jpeg,
// while "jpeg" ends in "peg" and so falls to Other, as does "gif".
TEST(FeedModelTest, ImageFormatFollowsTheLastThreeLetters) {
    EXPECT_EQ(ImageFormatOf("logo.JPG"), kImageFormatJpeg);
    EXPECT_EQ(ImageFormatOf("http://x/a.png"), kImageFormatPng);
    EXPECT_EQ(ImageFormatOf("a.jpeg"), kImageFormatOther);
    EXPECT_EQ(ImageFormatOf("a.gif"), kImageFormatOther);
}

TEST(CompoundSummaryTest, PairsAreQuotedAndSeparatedByTwoBlanks) {
    // The value stands alone when its paired part is empty. Otherwise the parts are joined by two
    // blanks, even when the value itself is empty (third case).
    EXPECT_EQ(CategorySummary("Local", ""), "Local");
    EXPECT_EQ(CategorySummary("Local", "dmoz"), "Local  domain=\"dmoz\"");
    EXPECT_EQ(CategorySummary("", "dmoz"), "  domain=\"dmoz\"");

    TFeedChannel ch;
    // The summary is empty only while every cloud part is empty. Setting just the port writes all
    // five keys, each quoted, with the unset ones shown as "".
    EXPECT_EQ(CloudSummary(ch), "");
    ch.CloudPort = "80";
    EXPECT_EQ(CloudSummary(ch), "domain=\"\"  port=\"80\"  path=\"\"  registerProcedure=\"\"  protocol=\"\"");
    EXPECT_EQ(TextInputSummary(ch), "");
    ch.TextInputLink = "l";
    EXPECT_EQ(TextInputSummary(ch), "title=\"\"  description=\"\"  name=\"\"  link=\"l\"");

    TFeedItem item;
    EXPECT_EQ(GuidSummary(item), "");
    item.Guid = "g";
    item.GuidIsPermaLink = "";
    // The summary normalises isPermaLink: an empty flag reads as "true" and "FALSE" as "false".
    // The writer instead copies the flag as typed (see ConditionsOfCompoundElements).
    EXPECT_EQ(GuidSummary(item), "g  isPermaLink=\"true\"");
    item.GuidIsPermaLink = "FALSE";
    EXPECT_EQ(GuidSummary(item), "g  isPermaLink=\"false\"");
    item.Source = "s";
    EXPECT_EQ(SourceSummary(item), "s");
    item.SourceUrl = "u";
    EXPECT_EQ(SourceSummary(item), "s  url=\"u\"");
    item.EnclosureType = "audio/mpeg";
    // A type alone gives no enclosure summary; the URL decides. The writer, by contrast, writes
    // the element when any enclosure part is set.
    EXPECT_EQ(EnclosureSummary(item), "");
    item.EnclosureUrl = "e";
    EXPECT_EQ(EnclosureSummary(item), "url=\"e\"  length=\"\"  type=\"audio/mpeg\"");
}

// BuildXml fills XmlDoc from the model, and the string is then serialised from it. Readable uses
// CRLF line ends and two-space indents with no line end after the root. Compact uses a single "\n"
// after the declaration and nothing between elements.
std::string Build(TFeed& feed, XmlLayout layout = XmlLayout::Readable) {
    feed.BuildXml();
    return feed.XmlDoc->WriteToString(layout);
}

TEST(FeedWriterTest, WritesTheWorkedExampleByteForByte) {
    ScopedTimeZone zone(test::kUtc);
    ScopedClock clock(kBuildTime);
    TFeed feed;
    TFeedChannel& ch = *feed.Channel;
    ch.Title = "News";
    ch.Description = "Daily";
    ch.Category = "Local";
    ch.Language = "en-us";
    // Day index 0 is written as "Sunday". Hours are written as their bare index numbers, in
    // ascending order.
    ch.SetSkipDays(0, true);
    ch.SetSkipHours(0, true);
    ch.SetSkipHours(23, true);
    auto item = std::make_unique<TFeedItem>();
    item->Title = "Hello";
    item->Description = "Caf\xC3\xA9";
    item->Guid = "item-1";
    item->GuidIsPermaLink = "false";
    ch.Items.push_back(std::move(item));

    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n"
        "<rss version=\"2.0\">\r\n"
        "  <channel>\r\n"
        "    <title>News</title>\r\n"
        "    <description>Daily</description>\r\n"
        "    <link></link>\r\n"
        "    <category domain=\"\">Local</category>\r\n"
        "    <language>en-us</language>\r\n"
        "    <lastBuildDate>Wed, 9 Dec 2026 16:09:09 +0000</lastBuildDate>\r\n"
        "    <skipDays>\r\n"
        "      <day>Sunday</day>\r\n"
        "    </skipDays>\r\n"
        "    <skipHours>\r\n"
        "      <hour>0</hour>\r\n"
        "      <hour>23</hour>\r\n"
        "    </skipHours>\r\n"
        "    <generator>Quorvane v1.0 (1.0.2.0)</generator>\r\n"
        "    <item>\r\n"
        "      <title>Hello</title>\r\n"
        "      <description>Caf&#233;</description>\r\n"
        "      <link></link>\r\n"
        "      <guid isPermaLink=\"false\">item-1</guid>\r\n"
        "    </item>\r\n"
        "  </channel>\r\n"
        "</rss>";
    // Even unset, the link is written as an empty element, and the category keeps an empty domain
    // attribute. The item's non-ASCII text becomes a decimal reference although the declared
    // encoding is windows-1252.
    EXPECT_EQ(Build(feed), expected);
    // Building stores the formatted date back into the model, so the field holds exactly the text
    // that was written.
    EXPECT_EQ(ch.LastBuildDate, "Wed, 9 Dec 2026 16:09:09 +0000");
}

TEST(FeedWriterTest, EmptyFeedHasOnlyTheMandatoryElements) {
    ScopedTimeZone zone(test::kPlusTwo);
    ScopedClock clock(kBuildTime);
    TFeed feed;
    // The model keeps hour 24, but the writer emits only hours 0 through 23, so no skipHours
    // element appears at all.
    feed.Channel->SetSkipHours(24, true);  // never written
    feed.Channel->Image->Width = "88";     // width and height alone make no image
    feed.Channel->Image->Height = "31";
    // The generator element carries the writer's own fixed text, whatever this field holds.
    feed.Channel->Generator = "Someone Else 1.0";
    EXPECT_EQ(Build(feed, XmlLayout::Compact),
              "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<rss version=\"2.0\"><channel><title></title>"
              "<description></description><link></link><lastBuildDate>Wed, 9 Dec 2026 16:09:09 +0200"
              "</lastBuildDate><generator>Quorvane v1.0 (1.0.2.0)</generator></channel></rss>");
}

TEST(FeedWriterTest, ConditionsOfCompoundElements) {
    // No time zone is scoped, because only fragments that exclude lastBuildDate are compared.
    ScopedClock clock(kBuildTime);
    TFeed feed;
    feed.Channel->CategoryDomain = "d";  // a channel domain alone is written
    auto a = std::make_unique<TFeedItem>();
    a->CategoryDomain = "d";  // an item domain alone is not
    a->SourceUrl = "u";       // nor a source url alone
    a->EnclosureType = "t";   // but any enclosure part is
    a->Guid = "g";
    // An empty flag is written as an empty attribute, not normalised to "true" as in GuidSummary.
    a->GuidIsPermaLink = "";
    feed.Channel->Items.push_back(std::move(a));
    auto b = std::make_unique<TFeedItem>();
    b->Guid = "h";  // a new item's guid carries "True"
    // The tab survives as a literal in element text. "&#" becomes "&#38;#" so that the text is not
    // read back as a character reference.
    b->Title = "<&>'\" &#233; \t";
    feed.Channel->Items.push_back(std::move(b));
    const std::string xml = Build(feed, XmlLayout::Compact);
    // A channel category domain alone writes an empty-valued category element. The item's
    // domain-only category and its url-only source are absent from the item fragment below.
    EXPECT_NE(xml.find("<channel><title></title><description></description><link></link>"
                       "<category domain=\"d\"></category>"),
              std::string::npos);
    EXPECT_NE(xml.find("<item><title></title><description></description><link></link>"
                       "<enclosure url=\"\" length=\"\" type=\"t\"></enclosure><guid isPermaLink=\"\">g</guid></item>"),
              std::string::npos);
    EXPECT_NE(xml.find("<item><title>&lt;&amp;&gt;&apos;&quot; &#38;#233; \t</title><description></description>"
                       "<link></link><guid isPermaLink=\"True\">h</guid></item>"),
              std::string::npos);
}

// This test pins the full element order: mandatory title, description and link come first, then
// the optional ones, with lastBuildDate between language and managingEditor. Generator, then
// image, then the items close the channel.
TEST(FeedWriterTest, EveryChannelElementInItsPlace) {
    ScopedTimeZone zone(test::kUtc);
    ScopedClock clock(kBuildTime);
    TFeed feed;
    TFeedChannel& c = *feed.Channel;
    c.Title = "T";
    c.Description = "D";
    c.Link = "L";
    c.Category = "C";
    c.CloudDomain = "cd";
    c.CloudPort = "80";
    c.CloudPath = "/p";
    c.CloudRegisterProcedure = "r";
    c.CloudProtocol = "xml-rpc";
    c.Copyright = "(c)";
    c.Docs = "docs";
    c.Language = "en";
    c.ManagingEditor = "me";
    c.PubDate = "Tue, 1 Jun 2004 10:00:00 +0000";
    c.Rating = "r";
    c.SetSkipDays(6, true);
    // Days are set out of order (6, then 1) but written by ascending index: Monday, then Saturday.
    c.SetSkipDays(1, true);
    c.SetSkipHours(5, true);
    c.TextInputTitle = "tt";
    c.TextInputName = "q";
    c.Ttl = "60";
    c.WebMaster = "wm";
    c.Image->Url = "iu";
    // An image with a URL writes only its set children. Width is unset here and so is absent.
    c.Image->Height = "31";
    auto item = std::make_unique<TFeedItem>();
    item->Title = "it";
    item->Author = "a";
    item->Category = "ic";
    item->Comments = "cm";
    item->EnclosureUrl = "eu";
    item->EnclosureLength = "1";
    item->EnclosureType = "et";
    item->PubDate = "pd";
    item->Source = "src";
    item->SourceUrl = "su";
    c.Items.push_back(std::move(item));
    // The item has no guid, so no guid element is written despite the "True" default on its flag.
    EXPECT_EQ(Build(feed, XmlLayout::Compact),
              "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<rss version=\"2.0\"><channel><title>T</title>"
              "<description>D</description><link>L</link><category domain=\"\">C</category>"
              "<cloud domain=\"cd\" port=\"80\" path=\"/p\" registerProcedure=\"r\" protocol=\"xml-rpc\"></cloud>"
              "<copyright>(c)</copyright><docs>docs</docs><language>en</language>"
              "<lastBuildDate>Wed, 9 Dec 2026 16:09:09 +0000</lastBuildDate><managingEditor>me</managingEditor>"
              "<pubDate>Tue, 1 Jun 2004 10:00:00 +0000</pubDate><rating>r</rating>"
              "<skipDays><day>Monday</day><day>Saturday</day></skipDays><skipHours><hour>5</hour></skipHours>"
              "<textInput title=\"tt\" description=\"\" name=\"q\" link=\"\"></textInput><ttl>60</ttl>"
              "<webMaster>wm</webMaster><generator>Quorvane v1.0 (1.0.2.0)</generator>"
              "<image><url>iu</url><height>31</height></image>"
              "<item><title>it</title><description></description><link></link><author>a</author>"
              "<category domain=\"\">ic</category><comments>cm</comments>"
              "<enclosure url=\"eu\" length=\"1\" type=\"et\"></enclosure><pubDate>pd</pubDate>"
              "<source url=\"su\">src</source></item></channel></rss>");
}

// How one model text is written as element text and as attribute value, and
// what reading the written feed gives back.
struct CharacterCase {
    // Label that CaseName uses to name each instantiated case. The model text is stored as UTF-8;
    // text and attribute are the exact escaped forms expected in the compact output.
    std::string name;
    std::string model;
    std::string text;
    std::string attribute;
    std::string readBack;
};

class FeedWriterCharacterTest : public testing::TestWithParam<CharacterCase> {};

// The same model text goes into an element (Title) and an attribute (CategoryDomain), so the two
// escaping rules are compared on one input.
TEST_P(FeedWriterCharacterTest, WritesOneReferencePerCharacterAndReadsItBack) {
    const CharacterCase& c = GetParam();
    ScopedClock clock(kBuildTime);
    TFeed feed;
    feed.Channel->Title = c.model;
    feed.Channel->CategoryDomain = c.model;
    const std::string xml = Build(feed, XmlLayout::Compact);
    EXPECT_NE(xml.find("<title>" + c.text + "</title>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<category domain=\"" + c.attribute + "\">"), std::string::npos) << xml;
    // Every character outside ASCII must have become a numeric reference. ASSERT stops at the
    // first offending byte instead of reporting each one.
    for (char ch : xml) ASSERT_LT(static_cast<unsigned char>(ch), 0x80) << "written feeds are pure ASCII";

    TFeed back;
    // Loading the just-written string must succeed and restore readBack in both places, proving
    // the escaping round-trips.
    ASSERT_EQ(back.LoadFromStream(xml), kLoaded);
    EXPECT_EQ(back.Channel->Title, c.readBack);
    EXPECT_EQ(back.Channel->CategoryDomain, c.readBack);
}

// Tab, LF and CR stay literal in text but become references in attributes, because XML parsers
// turn literal whitespace in attribute values into spaces. Controls XML forbids, non-characters
// and C1 controls are dropped. The explicit length 9 keeps the embedded NUL, and literals are
// split before "b" so it is not swallowed into the preceding hex escape.
INSTANTIATE_TEST_SUITE_P(
    Writer, FeedWriterCharacterTest,
    testing::ValuesIn(std::vector<CharacterCase>{
        {"LatinLetter", "Caf\xC3\xA9", "Caf&#233;", "Caf&#233;", "Caf\xC3\xA9"},
        {"DashAndEuroByCodePoint", "Caf\xC3\xA9 \xE2\x80\x94 \xE2\x82\xAC", "Caf&#233; &#8212; &#8364;",
         "Caf&#233; &#8212; &#8364;", "Caf\xC3\xA9 \xE2\x80\x94 \xE2\x82\xAC"},
        {"CharacterBeyondTheBasicPlane", "\xF0\x9F\x98\x80!", "&#128512;!", "&#128512;!", "\xF0\x9F\x98\x80!"},
        {"TabLineFeedCarriageReturn", "a\tb\nc\rd", "a\tb\nc\rd", "a&#9;b&#10;c&#13;d", "a\tb\nc\rd"},
        {"ControlsXmlForbidsDropped", std::string("a\0\x01\x08\x0B\x0C\x0E\x1F" "b", 9), "ab", "ab", "ab"},
        {"NonCharactersDropped", "a\xEF\xBF\xBE\xEF\xBF\xBF" "b", "ab", "ab", "ab"},
        {"C1ControlsDropped", "a\xC2\x80\xC2\x9F" "b", "ab", "ab", "ab"},
        {"MarkupEscapedOnce", "<&>'\"", "&lt;&amp;&gt;&apos;&quot;", "&lt;&amp;&gt;&apos;&quot;", "<&>'\""},
        // "&amp;#233;" is how older files hold an escaped character, which
        // reading still decodes; typed text that looks like a reference is
        // written so that it reads back as typed.
        {"TypedReferenceReadsBackAsTyped", "&#233; &#x41;", "&#38;#233; &#38;#x41;", "&#38;#233; &#38;#x41;",
         "&#233; &#x41;"},
        {"AmpersandsBeforeOtherTextEscapedAsEntity", "a&b &amp; &#", "a&amp;b &amp;amp; &#38;#",
         "a&amp;b &amp;amp; &#38;#", "a&b &amp; &#"},
    }),
    CaseName<CharacterCase>);

// Skipped when xmllint is not on the PATH. Otherwise an external parser must accept a saved file
// whose element text and attributes, guid flag included, all hold every troublesome character
// class at once.
TEST(FeedSaveTest, SavedFeedIsWellFormedForAnyXmlParser) {
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint is not installed";
    ScopedClock clock(kBuildTime);
    TempDir dir;
    TFeed feed;
    // The NUL is appended as std::string(1, '\0') because a NUL inside the literal would end the
    // string there.
    const std::string nasty = "Caf\xC3\xA9 \xE2\x80\x94 \xE2\x82\xAC \xF0\x9F\x98\x80 tab\there\r\nline \x01\x0E\x1F"
                              "\xC2\x81\xEF\xBF\xBF <b>&amp;</b> it's \"q\" " + std::string(1, '\0') + "end";
    feed.Channel->Title = nasty;
    feed.Channel->Description = nasty;
    feed.Channel->CategoryDomain = nasty;
    feed.Channel->CloudPath = nasty;
    auto item = std::make_unique<TFeedItem>();
    item->Title = nasty;
    item->Guid = nasty;
    item->GuidIsPermaLink = nasty;
    item->EnclosureUrl = nasty;
    feed.Channel->Items.push_back(std::move(item));
    feed.FeedInfo->LocalFile = dir.File("nasty.xml");
    ASSERT_TRUE(feed.SaveToFile());
    const std::string command = "xmllint --noout '" + feed.FeedInfo->LocalFile + "' 2>&1";
    // On failure, the saved file is printed to show what the parser rejected.
    EXPECT_EQ(std::system(command.c_str()), 0) << ReadAll(feed.FeedInfo->LocalFile);
}

// The inner scope ends the first clock before the second is installed, so each save sees its own
// time.
TEST(FeedSaveTest, SavingTwiceDiffersOnlyInLastBuildDate) {
    ScopedTimeZone zone(test::kUtc);
    TempDir dir;
    TFeed feed;
    feed.Channel->Title = "x";
    feed.FeedInfo->LocalFile = dir.File("a.xml");
    std::string first;
    {
        ScopedClock clock(kBuildTime);
        ASSERT_TRUE(feed.SaveToFile());
        first = ReadAll(feed.FeedInfo->LocalFile);
    }
    ScopedClock later(DateTime{2026, 12, 10, 8, 0, 0});
    ASSERT_TRUE(feed.SaveToFile());
    std::string second = ReadAll(feed.FeedInfo->LocalFile);
    // Erases from the opening tag up to, but not including, the closing tag, leaving
    // "</lastBuildDate>" so that the rest of the two files can be compared.
    const auto strip = [](std::string s) {
        const size_t a = s.find("<lastBuildDate>");
        const size_t b = s.find("</lastBuildDate>");
        return s.erase(a, b - a);
    };
    EXPECT_NE(first, second);
    EXPECT_EQ(strip(first), strip(second));
}

TEST(FeedSaveTest, FailedSaveLeavesTheOldFileAndReturnsThree) {
    TempDir dir;
    TFeed feed;
    feed.Channel->Title = "new";
    // A target in a folder that does not exist.
    feed.FeedInfo->LocalFile = dir.File("missing/a.xml");
    // The parent folder does not exist, so the save fails before anything is replaced.
    EXPECT_FALSE(feed.SaveToFile());
    // A target that is a folder holding a file: the rename fails after the
    // new content was written, and neither the folder nor its file change.
    std::filesystem::create_directory(dir.File("folder.xml"));
    test::WriteAll(dir.File("folder.xml/old.txt"), "old content");
    feed.FeedInfo->LocalFile = dir.File("folder.xml");
    EXPECT_FALSE(feed.SaveToFile());
    EXPECT_EQ(ReadAll(dir.File("folder.xml/old.txt")), "old content");
    // No temporary file is left behind.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        EXPECT_EQ(entry.path().filename(), "folder.xml");
}

// A save killed midway leaves ".NAME.quorvane-tmp-XXXXXX" behind; the next good
// save of that file removes it, and nothing else.
TEST(FeedSaveTest, TheNextSaveRemovesTheTemporaryFilesOfAKilledSave) {
    namespace fs = std::filesystem;
    TempDir dir;
    // Temporary files are aged two hours so they count as stale. The fresh1 file keeps its current
    // time and must survive as a possibly active save.
    const auto hoursAgo = fs::file_time_type::clock::now() - std::chrono::hours(2);
    const std::vector<std::pair<std::string, bool>> entries = {
        {".a.xml.quorvane-tmp-Ab3xZ9", false},   // left by a killed save of a.xml: removed
        {".a.xml.quorvane-tmp-fresh1", true},    // perhaps a save under way right now
        {".b.xml.quorvane-tmp-Ab3xZ9", true},    // another file's
        {".a.xml.quorvane-tmp-Ab3xZ9x", true},   // not a name the program makes
        {".a.xml.Ab3xZ9", true},                 // nor this
    };
    for (const auto& [name, kept] : entries) {
        test::WriteAll(dir.File(name), "half a feed");
        if (name != ".a.xml.quorvane-tmp-fresh1") fs::last_write_time(dir.File(name), hoursAgo);
    }
    TFeed feed;
    feed.Channel->Title = "new";
    feed.FeedInfo->LocalFile = dir.File("a.xml");
    // Removal needs all three conditions: the exact ".a.xml.quorvane-tmp-" prefix, a six-character
    // suffix and a stale time. Each kept entry breaks exactly one of them.
    ASSERT_TRUE(feed.SaveToFile());
    for (const auto& [name, kept] : entries) EXPECT_EQ(fs::exists(dir.File(name)), kept) << name;
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.Path())) ++count;
    // The directory holds the five entries only if the save's own temporary file was renamed onto
    // a.xml rather than left beside it.
    EXPECT_EQ(count, 5u) << "a.xml and the four kept; the save's own temporary file is gone";
}

TEST(FeedSaveTest, AReadOnlyFileIsNotReplaced) {
    TempDir dir;
    test::WriteAll(dir.File("a.xml"), "old content");
    // Assigning only read bits clears every write permission on the existing target.
    std::filesystem::permissions(dir.File("a.xml"), std::filesystem::perms::owner_read |
                                                        std::filesystem::perms::group_read |
                                                        std::filesystem::perms::others_read);
    TFeed feed;
    feed.Channel->Title = "new";
    feed.FeedInfo->LocalFile = dir.File("a.xml");
    // The save reports failure, and the old content is still intact afterwards.
    EXPECT_FALSE(feed.SaveToFile());
    EXPECT_EQ(ReadAll(dir.File("a.xml")), "old content");
}

}  // namespace
}  // namespace feed
