// Feed loads end to end: statuses, hooks, readers, encodings and downloads.

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "LocalHttpServer.h"
#include "TestSupport.h"
#include "feed/FeedModel.h"
#include "feed/text/Dates.h"
#include "../support/CaseNames.h"

namespace feed {
namespace {
using test_support::operator<<;

using test::CaseName;
using test::ScopedClock;
using test::ScopedTimeZone;
using test::TempDir;

// Loads the bytes as a feed file.
LoadResult LoadBytes(TFeed& feed, const std::string& bytes) {
    // The temporary directory lives until return, after LoadFromFile has read the file.
    TempDir dir;
    test::WriteAll(dir.File("feed.xml"), bytes);
    feed.FeedInfo->LocalFile = dir.File("feed.xml");
    return feed.LoadFromFile();
}

// versionName is what detection leaves in VersionName, checked even when the load fails.
struct StatusCase {
    std::string name;
    std::string file;
    LoadStatus status;
    std::string versionName;
};

class FeedLoadStatusTest : public testing::TestWithParam<StatusCase> {};

TEST_P(FeedLoadStatusTest, EndsInTheRightStatus) {
    TFeed feed;
    EXPECT_EQ(LoadBytes(feed, GetParam().file), GetParam().status);
    // Detection runs before the content is read, so NoChannel still reports "RSS 2.0". Roots that
    // are not recognised keep "RSS2.0" (no space), the same value a stream load reports.
    EXPECT_EQ(feed.VersionName, GetParam().versionName);
}

// Cases. Junk bytes before the declaration are skipped. ".91" is named "RSS 0.91". A version of
// 3.0, or no version, is read as "RSS Unknown". An rss root with no channel, or rss version 0.9,
// gives kNotAFeed. A plain rdf root is named "RSS 1.0" but is not read.
INSTANTIATE_TEST_SUITE_P(
    Load, FeedLoadStatusTest,
    testing::ValuesIn(std::vector<StatusCase>{
        {"NoDeclarationStillLoads", "<rss version=\"2.0\"><channel><title>t</title></channel></rss>", kLoaded,
         "RSS 2.0"},
        {"JunkBeforeDeclaration", "\x01\x02\r\n<?xml version=\"1.0\"?><rss version=\"2\"><channel/></rss>", kLoaded,
         "RSS 2.0"},
        {"Rss091", "<rss version=\".91\"><channel><title>t</title></channel></rss>", kLoaded, "RSS 0.91"},
        {"UnknownRssVersionIsStillRead", "<rss version=\"3.0\"><channel><title>t</title></channel></rss>",
         kLoaded, "RSS Unknown"},
        {"MissingRssVersionIsStillRead", "<rss><channel><title>t</title></channel></rss>", kLoaded,
         "RSS Unknown"},
        {"NoChannel", "<rss version=\"2.0\"><title>t</title></rss>", kNotAFeed, "RSS 2.0"},
        {"Rss09NotRead", "<rss version=\"0.9\"><channel/></rss>", kNotAFeed, "RSS 0.9"},
        {"RdfRoot", "<rdf><channel/></rdf>", kNotAFeed, "RSS 1.0"},
        {"Rss10DocumentIsRead",
         "<?xml version=\"1.0\"?><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
         "xmlns=\"http://purl.org/rss/1.0/\"><channel rdf:about=\"x\"><title>t</title></channel>"
         "<item rdf:about=\"i\"><title>i</title></item></rdf:RDF>",
         kLoaded, "RSS 1.0"},
        {"Atom03", "<feed version=\"0.3\"><title>t</title></feed>", kLoaded, "Atom 0.3"},
        {"Atom10IsRead", "<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>t</title></feed>", kLoaded,
         "Atom 1.0"},
        {"AtomOfUnknownNamespace", "<feed xmlns=\"http://example.com/atom\"><title>t</title></feed>", kNotAFeed,
         "Atom "},
        {"KnownTagAsRootIsNoFeed", "<channel><title>t</title></channel>", kNotAFeed, "RSS2.0"},
        {"HtmlPageHasNoRootLeft", "<html><body>no feed</body></html>", kUnreadable, "RSS2.0"},
        {"Unbalanced", "<rss version=\"2.0\"><channel><title>x</channel></rss>", kUnreadable, "RSS2.0"},
        {"EmptyFile", "", kUnreadable, "RSS2.0"},
        {"Hour24Accepted", "<rss version=\"2.0\"><channel><skipHours><hour>24</hour></skipHours></channel></rss>",
         kLoaded, "RSS 2.0"},
        {"Hour25Fails", "<rss version=\"2.0\"><channel><skipHours><hour>25</hour></skipHours></channel></rss>",
         kNotAFeed, "RSS 2.0"},
        {"HourNotANumber", "<rss version=\"2.0\"><channel><skipHours><hour>x</hour></skipHours></channel></rss>",
         kNotAFeed, "RSS 2.0"},
        {"UnknownDayFails", "<rss version=\"2.0\"><channel><skipDays><day>Funday</day></skipDays></channel></rss>",
         kNotAFeed, "RSS 2.0"},
        {"CommentsAmongSkipHoursIgnored",
         "<rss version=\"2.0\"><channel><skipHours><!-- night --><hour>1</hour></skipHours>"
         "<skipDays><!-- weekend --><day>sunday</day></skipDays></channel></rss>",
         kLoaded, "RSS 2.0"},
        {"BlanksAroundSkipDaysAndHours",
         "<rss version=\"2.0\"><channel><skipDays><day> Monday</day><day>\r\n\tsunday </day></skipDays>"
         "<skipHours><hour> 5 </hour></skipHours></channel></rss>",
         kLoaded, "RSS 2.0"},
        {"CommentHoldingAnEndTag", "<rss version=\"2.0\"><channel><!-- </channel> --><title>t</title></channel></rss>",
         kLoaded, "RSS 2.0"},
        {"ReferenceWithBadDigitsIsText", "<rss version=\"2.0\"><channel><title>&amp;#abc;</title></channel></rss>",
         kLoaded, "RSS 2.0"},
    }),
    CaseName<StatusCase>);

// One channel field as read from a channel's children.
struct ChannelTextCase {
    std::string name;
    std::string children;
    // A pointer to the TFeedChannel string member to check, so one test body serves any channel
    // field.
    std::string TFeedChannel::*field;
    std::string expected;
};

class ChannelTextTest : public testing::TestWithParam<ChannelTextCase> {};

TEST_P(ChannelTextTest, ReadsWhatTheFileSays) {
    const ChannelTextCase& c = GetParam();
    TFeed feed;
    ASSERT_EQ(LoadBytes(feed, "<?xml version=\"1.0\" encoding=\"utf-8\"?><rss version=\"2.0\"><channel>" +
                                  c.children + "</channel></rss>"),
              kLoaded);
    // .* applies the member pointer to the loaded channel.
    EXPECT_EQ((*feed.Channel).*c.field, c.expected);
}

// Control characters are dropped whether raw, referenced (&#1;) or double-escaped (&amp;#0001;),
// and so are &amp;#65535; and the raw bytes next to it. A tab survives. CDATA is kept verbatim.
// Comments are skipped even when they hold elements.
INSTANTIATE_TEST_SUITE_P(
    Read, ChannelTextTest,
    testing::ValuesIn(std::vector<ChannelTextCase>{
        {"CharactersXmlForbidsNeverReachTheModel",
         "<title>a\x01" "b&#1;c&amp;#0001;d&amp;#65535;e\xEF\xBF\xBE" "f</title>", &TFeedChannel::Title, "abcdef"},
        {"TabKept", "<title>a\tb</title>", &TFeedChannel::Title, "a\tb"},
        {"CdataContentVerbatim",
         "<description><![CDATA[<code>&lt;br /&gt;</code> &amp; <b>x</b>]]></description>",
         &TFeedChannel::Description, "<code>&lt;br /&gt;</code> &amp; <b>x</b>"},
        {"CdataBesideText", "<title>Fish <![CDATA[& Chips]]></title>", &TFeedChannel::Title, "Fish & Chips"},
        {"CommentInsideTextSkipped", "<title>a<!-- <b>x</b> -->b</title>", &TFeedChannel::Title, "ab"},
        {"CommentedOutTitleNotRead", "<title>t</title><!-- <title>draft</title> -->", &TFeedChannel::Title, "t"},
        {"HrefOnlyLinkAfterTheLink", "<link>http://a/</link><link rel=\"self\" href=\"http://a/feed\"/>",
         &TFeedChannel::Link, "http://a/"},
        {"HrefOnlyLinkBeforeTheLink",
         "<link href=\"http://a/feed\" rel=\"self\" type=\"application/rss+xml\"></link><link>http://a/</link>",
         &TFeedChannel::Link, "http://a/"},
        {"LaterLinkWithTextStillWins", "<link>http://a/</link><link>http://b/</link>", &TFeedChannel::Link,
         "http://b/"},
    }),
    CaseName<ChannelTextCase>);

// A text as the first load reads it, and the same text after a save and a second load.
struct ReloadCase {
    std::string name;
    std::string title;
    std::string expected;
};

class TextReloadTest : public testing::TestWithParam<ReloadCase> {};

// The first load must give the expected text. After BuildXml and a write, a second load of the
// saved text must give the same text again, so the writer escapes exactly what the reader
// unescapes.
TEST_P(TextReloadTest, SurvivesSaveAndReload) {
    const ReloadCase& c = GetParam();
    TFeed first;
    ASSERT_EQ(LoadBytes(first, "<?xml version=\"1.0\" encoding=\"utf-8\"?><rss version=\"2.0\"><channel>"
                               "<title>" + c.title + "</title><item><description>" + c.title +
                                   "</description></item></channel></rss>"),
              kLoaded);
    EXPECT_EQ(first.Channel->Title, c.expected);
    ASSERT_EQ(first.Channel->Items.size(), 1u);
    EXPECT_EQ(first.Channel->Items[0]->Description, c.expected);

    first.BuildXml();
    const std::string saved = first.XmlDoc->WriteToString(XmlLayout::Readable);
    TFeed second;
    ASSERT_EQ(LoadBytes(second, saved), kLoaded) << saved;
    EXPECT_EQ(second.Channel->Title, c.expected) << saved;
    ASSERT_EQ(second.Channel->Items.size(), 1u);
    EXPECT_EQ(second.Channel->Items[0]->Description, c.expected) << saved;
}

// References inside CDATA stay literal. Outside CDATA, a double-escaped &amp;#233; still decodes
// to the character. &#38;#233; decodes only the ampersand reference, leaving the literal text
// "&#233;", which survives the save.
INSTANTIATE_TEST_SUITE_P(
    Read, TextReloadTest,
    testing::ValuesIn(std::vector<ReloadCase>{
        {"CdataNumericReferencesVerbatim", "<![CDATA[Caf&#233; &#x41; &#8212;]]>", "Caf&#233; &#x41; &#8212;"},
        {"CdataEscapedReferenceVerbatim", "<![CDATA[&amp;#233; & #1]]>", "&amp;#233; & #1"},
        {"CdataBesideDoubleEscapedText", "Caf&amp;#233; <![CDATA[&#233;]]>", "Caf\xC3\xA9 &#233;"},
        {"ReferenceToTheAmpersandBeforeAHash", "&#38;#233; &#x26;#x41;", "&#233; &#x41;"},
        {"DoubleEscapedReferencesStillDecode", "Caf&amp;#233; &amp;#8212;", "Caf\xC3\xA9 \xE2\x80\x94"},
        {"ReferenceDecoded", "Caf&#233;", "Caf\xC3\xA9"},
    }),
    CaseName<ReloadCase>);

// The commented-out item is not counted. A later link with only an href attribute does not replace
// the link text.
TEST(RssReaderTest, CommentedOutItemsAndHrefOnlyLinksAreNoContent) {
    TFeed feed;
    ASSERT_EQ(LoadBytes(feed, "<rss version=\"2.0\"><channel><title>t</title>"
                              "<!-- <item><title>draft</title></item> -->"
                              "<item><title>live</title><link>http://a/1</link><link href=\"http://a/x\"/></item>"
                              "</channel></rss>"),
              kLoaded);
    ASSERT_EQ(feed.Channel->Items.size(), 1u);
    EXPECT_EQ(feed.Channel->Items[0]->Title, "live");
    EXPECT_EQ(feed.Channel->Items[0]->Link, "http://a/1");
}

TEST(FeedLoadTest, MissingFileGivesOne) {
    TFeed feed;
    feed.FeedInfo->LocalFile = "/nonexistent/feed.xml";
    // A file that cannot be opened gives kNotRead, which is distinct from kUnreadable for content
    // that is not well-formed.
    EXPECT_EQ(feed.LoadFromFile(), kNotRead);
}

// LoadFromText rejects a document without an XML declaration as kNotXml. LoadFromStream accepts
// the same text and reads the title.
TEST(FeedLoadTest, TextLoadWantsADeclarationStreamLoadDoesNot) {
    const std::string doc = "<rss version=\"2.0\"><channel><title>t</title></channel></rss>";
    TFeed a;
    EXPECT_EQ(a.LoadFromText(doc), kNotXml);
    TFeed b;
    EXPECT_EQ(b.LoadFromText("<?xml version=\"1.0\"?>" + doc), kLoaded);
    EXPECT_EQ(b.Channel->Title, "t");
    TFeed c;
    EXPECT_EQ(c.LoadFromStream(doc), kLoaded);
    EXPECT_EQ(c.Channel->Title, "t");
    EXPECT_EQ(c.VersionName, "RSS2.0");  // no detection for streams and texts
}

// Hooks fire in the order loaded, repaired, parsed. parsed still fires when the XML parses but is
// no feed (kNotAFeed). It does not fire when the XML cannot be parsed.
TEST(FeedLoadTest, HooksFireInOrderAndParsedOnlyAfterAParse) {
    std::vector<std::string> fired;
    auto bind = [&](TFeed& feed) {
        feed.OnLoaded = [&](TFeed&) { fired.push_back("loaded"); };
        feed.OnRepaired = [&](TFeed&) { fired.push_back("repaired"); };
        feed.OnParsed = [&](TFeed&) { fired.push_back("parsed"); };
    };
    TFeed good;
    bind(good);
    ASSERT_EQ(LoadBytes(good, "<rss version=\"2.0\"><channel/></rss>"), kLoaded);
    EXPECT_EQ(fired, (std::vector<std::string>{"loaded", "repaired", "parsed"}));
    fired.clear();
    TFeed notAFeed;
    bind(notAFeed);
    ASSERT_EQ(LoadBytes(notAFeed, "<rss version=\"2.0\"/>"), kNotAFeed);
    EXPECT_EQ(fired, (std::vector<std::string>{"loaded", "repaired", "parsed"}));
    fired.clear();
    TFeed broken;
    bind(broken);
    const LoadResult result = LoadBytes(broken, "<rss><channel></rss>");
    ASSERT_EQ(result, kUnreadable);
    EXPECT_EQ(fired, (std::vector<std::string>{"loaded", "repaired"}));
    // A parse failure carries a line number above zero, and Describe starts with "Line ".
    EXPECT_GT(result.Line, 0u);
    EXPECT_EQ(result.Describe().rfind("Line ", 0), 0u);
}

// RawSource turns each \n and each lone \r into \r\n. It also ends with \r\n even though the
// file's last line has no line end.
TEST(FeedLoadTest, RawSourceHoldsTheFileWithCrLfLineEnds) {
    TFeed feed;
    ASSERT_EQ(LoadBytes(feed, "<rss version=\"2.0\">\n<channel>\r<title>t</title></channel>\n</rss>"), kLoaded);
    EXPECT_EQ(feed.XmlDoc->RawSource,
              "<rss version=\"2.0\">\r\n<channel>\r\n<title>t</title></channel>\r\n</rss>\r\n");
}

// Upper-case RSS, VERSION, CHANNEL and TITLE must still be read. The image has an unknown extra
// child, and the item has prefixed elements with no declared namespace.
const char* const kFullRss =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<RSS VERSION=\"2.0\"><CHANNEL>\n"
    "<TITLE>  First  </TITLE><title>Second &amp;#233;</title>\n"
    "<description>a <b>bold</b> 5 > 3</description><link>http://example.com/</link>\n"
    "<language>en</language><copyright>c</copyright><managingEditor>me</managingEditor>\n"
    "<webmaster>wm</webmaster><pubDate>Tue, 01 Jun 2004 10:00:00 GMT</pubDate>\n"
    "<lastBuildDate>Tue, 01 Jun 2004 11:00:00 +0100</lastBuildDate>\n"
    "<category domain=\"d\">cat</category><generator>gen</generator><docs>docs</docs>\n"
    "<cloud domain=\"cd\" port=\"80\" path=\"/p\" registerProcedure=\"r\" protocol=\"soap\"/>\n"
    "<ttl>60</ttl><rating>PG</rating><textInput title=\"tt\" description=\"td\" name=\"tn\" link=\"tl\"/>\n"
    "<skipHours><hour>0</hour><hour>24</hour></skipHours><skipDays><day>SATURDAY</day></skipDays>\n"
    "<image><url>iu</url><title>it</title><link>il</link><description>id</description>"
    "<width>88</width><height>31</height><extra>x</extra></image>\n"
    "<item><title>One</title><description>d1</description><link>l1</link><author>a1</author>"
    "<category domain=\"cd1\">c1</category><comments>cm1</comments>"
    "<enclosure url=\"eu\" length=\"12\" type=\"audio/mpeg\"/><guid>g1</guid>"
    "<pubDate>Wed, 02 Jun 2004 10:00:00 GMT</pubDate><source url=\"su\">s1</source>"
    "<content:encoded><![CDATA[<p>long</p>]]></content:encoded><feedburner:origLink>o</feedburner:origLink>"
    "</item>\n"
    "<item><title>Two</title><guid isPermaLink='false'>g2</guid></item>\n"
    "</CHANNEL></RSS>\n";

TEST(RssReaderTest, ReadsEveryChannelAndItemField) {
    // The zone is fixed so converted dates are written at +0200. 10:00 GMT and 11:00 +0100 both
    // become 12:00 +0200.
    ScopedTimeZone zone(test::kPlusTwo);
    TFeed feed;
    ASSERT_EQ(LoadBytes(feed, kFullRss), kLoaded);
    const TFeedChannel& c = *feed.Channel;
    EXPECT_EQ(feed.Version, "2.0");
    EXPECT_EQ(c.Title, "Second \xC3\xA9");  // the last one wins; references decoded
    // Raw markup and a bare ">" in the description are kept as written.
    EXPECT_EQ(c.Description, "a <b>bold</b> 5 > 3");
    EXPECT_EQ(c.Link, "http://example.com/");
    EXPECT_EQ(c.WebMaster, "wm");
    EXPECT_EQ(c.PubDate, "Tue, 1 Jun 2004 12:00:00 +0200");
    EXPECT_EQ(c.LastBuildDate, "Tue, 1 Jun 2004 12:00:00 +0200");
    // CategorySummary joins the text and the domain attribute with two spaces.
    EXPECT_EQ(CategorySummary(c.Category, c.CategoryDomain), "cat  domain=\"d\"");
    EXPECT_EQ(c.Generator, "gen");
    EXPECT_EQ(CloudSummary(c),
              "domain=\"cd\"  port=\"80\"  path=\"/p\"  registerProcedure=\"r\"  protocol=\"soap\"");
    EXPECT_EQ(TextInputSummary(c), "title=\"tt\"  description=\"td\"  name=\"tn\"  link=\"tl\"");
    EXPECT_EQ(c.Ttl, "60");
    EXPECT_EQ(c.Rating, "PG");
    // Hour 24 is accepted as its own slot next to 0. SATURDAY matches regardless of case and sets
    // day 6 only.
    EXPECT_TRUE(c.SkipHours(0) && c.SkipHours(24) && !c.SkipHours(1));
    EXPECT_TRUE(c.SkipDays(6) && !c.SkipDays(0));
    EXPECT_EQ(c.Image->Url, "iu");
    EXPECT_EQ(c.Image->Height, "31");
    ASSERT_EQ(c.Items.size(), 2u);
    const TFeedItem& one = *c.Items[0];
    EXPECT_EQ(one.Title, "One");
    EXPECT_EQ(one.Author, "a1");
    EXPECT_EQ(one.CategoryDomain, "cd1");
    EXPECT_EQ(EnclosureSummary(one), "url=\"eu\"  length=\"12\"  type=\"audio/mpeg\"");
    EXPECT_EQ(one.Guid, "g1");
    EXPECT_EQ(one.GuidIsPermaLink, "");  // no attribute: empty, not the default
    // The item date is converted to the local +0200 zone, like the channel dates.
    EXPECT_EQ(one.PubDate, "Wed, 2 Jun 2004 12:00:00 +0200");
    EXPECT_EQ(SourceSummary(one), "s1  url=\"su\"");
    // A single-quoted isPermaLink attribute is read like a double-quoted one.
    EXPECT_EQ(c.Items[1]->GuidIsPermaLink, "false");
}

struct TextInputCase {
    const char* name;
    const char* element;  // the textInput element as a feed holds it
    const char* summary;  // what the channel editor then shows
    bool asElements;      // it will be written back as child elements
    const char* written;  // the element as the feed is saved again
};

class TextInputFormTest : public testing::TestWithParam<TextInputCase> {};

// Other programs write the RSS 2.0 child elements; both forms are read, and
// each is written back in the form it came in.
TEST_P(TextInputFormTest, IsReadAndWrittenBackInItsForm) {
    // Loads the text-input form, checks the summary and the recorded form, and saves compactly. It
    // then reloads the saved text to show a second save keeps the values.
    const TextInputCase& c = GetParam();
    TFeed feed;
    ASSERT_EQ(LoadBytes(feed, std::string("<rss version=\"2.0\"><channel><title>T</title>") + c.element +
                                  "</channel></rss>"),
              kLoaded);
    EXPECT_EQ(TextInputSummary(*feed.Channel), c.summary);
    EXPECT_EQ(feed.Channel->TextInputAsElements, c.asElements);
    feed.BuildXml();
    const std::string xml = feed.XmlDoc->WriteToString(XmlLayout::Compact);
    EXPECT_NE(xml.find(c.written), std::string::npos) << xml;

    TFeed again;
    // LoadFromText needs an XML declaration, so this also requires the written document to start
    // with one.
    ASSERT_EQ(again.LoadFromText(xml), kLoaded);
    EXPECT_EQ(TextInputSummary(*again.Channel), c.summary) << "a second save keeps it";
}

// The attribute form is written back as attributes. Any child element, even one alone or in
// another case, switches to elements. All four are then written as lower-case children, with the
// missing ones left empty. A child title also overrides the attribute.
INSTANTIATE_TEST_SUITE_P(
    Forms, TextInputFormTest,
    testing::Values(
        TextInputCase{"Attributes", "<textInput title=\"tt\" description=\"td\" name=\"q\" link=\"http://s/\"/>",
                      "title=\"tt\"  description=\"td\"  name=\"q\"  link=\"http://s/\"", false,
                      "<textInput title=\"tt\" description=\"td\" name=\"q\" link=\"http://s/\"></textInput>"},
        TextInputCase{"ChildElements",
                      "<textInput>\n  <title>Search</title>\n  <description>Find it</description>\n"
                      "  <name>q</name>\n  <link>http://s/</link>\n</textInput>",
                      "title=\"Search\"  description=\"Find it\"  name=\"q\"  link=\"http://s/\"", true,
                      "<textInput><title>Search</title><description>Find it</description><name>q</name>"
                      "<link>http://s/</link></textInput>"},
        TextInputCase{"SomeChildElementsInOtherCase", "<textInput><Title>t</Title><NAME>n</NAME></textInput>",
                      "title=\"t\"  description=\"\"  name=\"n\"  link=\"\"", true,
                      "<textInput><title>t</title><description></description><name>n</name><link></link>"
                      "</textInput>"},
        TextInputCase{"ChildElementWinsOverAnAttribute",
                      "<textInput title=\"old\" name=\"q\"><title>new</title></textInput>",
                      "title=\"new\"  description=\"\"  name=\"q\"  link=\"\"", true,
                      "<textInput><title>new</title><description></description><name>q</name><link></link>"
                      "</textInput>"}),
    test::CaseName<TextInputCase>);

TEST(AtomReaderTest, ReadsFeedAndEntries) {
    // Atom 0.3 mapping. An escaped-mode title is decoded twice. The last link wins. The author
    // email becomes ManagingEditor, tagline becomes Description, and info becomes Docs. modified
    // fills both LastBuildDate and PubDate. An entry id becomes a Guid whose isPermaLink is
    // "True".
    ScopedTimeZone zone(test::kPlusTwo);
    TFeed feed;
    ASSERT_EQ(LoadBytes(feed, "<?xml version=\"1.0\"?><feed version=\"0.3\" xmlns=\"http://purl.org/atom/ns#\">"
                              "<title mode=\"escaped\">Atom &amp;#8364;</title>"
                              "<link rel=\"alternate\" href=\"http://a/\"/><link rel=\"self\" href=\"http://a/feed\"/>"
                              "<author><name>n</name><email>me@a</email></author><tagline>tag</tagline>"
                              "<id>feed-id</id><generator>g</generator><copyright>c</copyright><info>i</info>"
                              "<modified>2004-06-01T10:00:00Z</modified>"
                              "<entry><title>E1</title><link href=\"http://a/1\"/><id>id1</id>"
                              "<author><email>e1@a</email></author><issued>2004-06-02T10:00:00+02:00</issued>"
                              "<content>body</content><summary>sum</summary></entry>"
                              "<entry><title>E2</title><content>only content</content><summary/></entry>"
                              "</feed>"),
              kLoaded);
    const TFeedChannel& c = *feed.Channel;
    EXPECT_EQ(feed.VersionName, "Atom 0.3");
    EXPECT_EQ(c.Title, "Atom \xE2\x82\xAC");
    EXPECT_EQ(c.Link, "http://a/feed");  // the last link wins
    EXPECT_EQ(c.ManagingEditor, "me@a");
    EXPECT_EQ(c.Description, "tag");
    EXPECT_EQ(c.Docs, "i");
    EXPECT_EQ(c.LastBuildDate, "Tue, 1 Jun 2004 12:00:00 +0200");
    EXPECT_EQ(c.PubDate, c.LastBuildDate);
    ASSERT_EQ(c.Items.size(), 2u);
    EXPECT_EQ(c.Items[0]->Link, "http://a/1");
    EXPECT_EQ(c.Items[0]->Guid, "id1");
    EXPECT_EQ(c.Items[0]->GuidIsPermaLink, "True");
    EXPECT_EQ(c.Items[0]->Author, "e1@a");
    EXPECT_EQ(c.Items[0]->PubDate, "Wed, 2 Jun 2004 10:00:00 +0200");
    EXPECT_EQ(c.Items[0]->Description, "sum");           // summary wins over content
    EXPECT_EQ(c.Items[1]->Description, "only content");  // an empty summary does not wipe it out
}

// base64 mode, in any letter case and with surrounding CR LF, is decoded when the result is text.
// Escaped mode, text that is not base64, and a non-text media type are all left as written.
TEST(AtomReaderTest, Base64ContentIsDecodedWhenItIsText) {
    TFeed feed;
    ASSERT_EQ(LoadBytes(feed, "<feed version=\"0.3\"><title mode=\"base64\">Q2Fmw6kg4oCUIOKCrA==</title>"
                              "<tagline mode=\"escaped\">PHA+SGVsbG88L3A+</tagline>"
                              "<entry><content type=\"text/html\" mode=\"BASE64\">\r\nPHA+SGVsbG88L3A+\r\n</content></entry>"
                              "<entry><summary mode=\"base64\">not base64 at all</summary></entry>"
                              "<entry><content type=\"image/png\" mode=\"base64\">//4=</content></entry>"
                              "</feed>"),
              kLoaded);
    const TFeedChannel& c = *feed.Channel;
    EXPECT_EQ(c.Title, "Caf\xC3\xA9 \xE2\x80\x94 \xE2\x82\xAC");
    EXPECT_EQ(c.Description, "PHA+SGVsbG88L3A+");  // another mode: as written
    ASSERT_EQ(c.Items.size(), 3u);
    EXPECT_EQ(c.Items[0]->Description, "<p>Hello</p>");
    EXPECT_EQ(c.Items[1]->Description, "not base64 at all");  // no base64: kept
    EXPECT_EQ(c.Items[2]->Description, "//4=");               // no text: kept encoded
}

// Dates with no zone keep their clock time in each zone. Only the first 25 characters are
// compared, because the offset written after them depends on the zone.
TEST(AtomReaderTest, DatesWithoutAZoneKeepTheirClockTimeInEveryZone) {
    const std::string file =
        "<feed version=\"0.3\"><modified>2004-06-01</modified>"
        "<entry><issued>2004-06-01T10:00:00</issued></entry><entry><issued>2004-06-01t10:30</issued></entry>"
        "<entry><issued>not yet</issued></entry></feed>";
    // A date alone gives midnight. A lower-case "t" and a missing seconds field are accepted. Text
    // that is not a date is kept.
    for (const char* tz : {test::kUtc, test::kPlusTwo, test::kNewYork, test::kIndia, test::kHelsinki}) {
        SCOPED_TRACE(tz);
        ScopedTimeZone zone(tz);
        // A fixed clock means a fallback to the current time would show up as a different text and
        // not pass by chance.
        ScopedClock clock(DateTime{2026, 12, 9, 16, 9, 9});
        TFeed feed;
        ASSERT_EQ(LoadBytes(feed, file), kLoaded);
        EXPECT_EQ(feed.Channel->LastBuildDate.substr(0, 25), "Tue, 1 Jun 2004 00:00:00 ");
        ASSERT_EQ(feed.Channel->Items.size(), 3u);
        EXPECT_EQ(feed.Channel->Items[0]->PubDate.substr(0, 25), "Tue, 1 Jun 2004 10:00:00 ");
        EXPECT_EQ(feed.Channel->Items[1]->PubDate.substr(0, 25), "Tue, 1 Jun 2004 10:30:00 ");
        EXPECT_EQ(feed.Channel->Items[2]->PubDate, "not yet");  // kept, not replaced by the current time
    }
}

// Seconds since the epoch named by a date text with a zone.
std::optional<long long> InstantOf(const std::string& text) {
    std::string work = text;
    // The comma after the day name is turned into a space before the text is read.
    for (char& c : work)
        if (c == ',') c = ' ';
    const std::optional<InternetDate> date = ReadInternetDate(work);
    // Texts that cannot be read, or that have no zone, give nullopt, and the caller then skips
    // them.
    if (!date || !date->ZoneMinutes) return std::nullopt;
    std::tm parts{};
    parts.tm_year = date->Clock.Year - 1900;
    parts.tm_mon = date->Clock.Month - 1;
    parts.tm_mday = date->Clock.Day;
    parts.tm_hour = date->Clock.Hour;
    parts.tm_min = date->Clock.Minute;
    parts.tm_sec = date->Clock.Second;
    // timegm reads the parts as UTC, and the zone offset is subtracted. For example, 10:00 at
    // +0530 (330 minutes) is 19800 seconds earlier, 04:30 UTC.
    return static_cast<long long>(timegm(&parts)) - *date->ZoneMinutes * 60LL;
}

TEST(FeedDateTest, InstantsSurviveAnyNumberOfLoadSaveCyclesInEveryZone) {
    std::vector<std::string> zones = {test::kUtc,    test::kBerlin,        test::kNewYork,
                                      test::kIndia,  test::kMeanTimeEast, test::kMeanTimeWest};
    // Zones whose history has offsets with seconds, when the machine has them.
    for (const char* name : {"Asia/Kolkata", "Europe/Amsterdam", "America/St_Johns", "Africa/Monrovia"})
        if (std::filesystem::exists(std::string("/usr/share/zoneinfo/") + name)) zones.push_back(name);
    // Dates include years before 1900, a negative half-hour offset, and nighttime hours in March
    // and October 2026. Three have no zone; InstantOf skips those, and the text stability check
    // still covers them.
    const std::vector<std::string> dates = {
        "Wed, 01 Jan 1890 12:00:00 GMT", "Sat, 1 Jun 1850 10:00:00 +0000", "Mon, 1 Jan 1900 00:00:00 -0030",
        "Tue, 01 Jun 2004 10:00:00 +0530", "Sun, 25 Oct 2026 01:30:00 GMT", "Sun, 29 Mar 2026 01:30:00 GMT",
        "01 Jan 1890 12:00:00",          "29 Mar 2026 02:30:00",           "2004-06-01T10:00:00"};
    std::string file = "<rss version=\"2.0\"><channel>";
    for (const std::string& d : dates) file += "<item><pubDate>" + d + "</pubDate></item>";
    file += "</channel></rss>";
    for (const std::string& tz : zones) {
        SCOPED_TRACE(tz);
        ScopedTimeZone zone(tz.c_str());
        std::string bytes = file;
        std::vector<std::string> first;
        // Cycle 0 checks that every zoned date still names the same instant. Later cycles require
        // the exact text of the first read, so repeated saves never drift.
        for (int cycle = 0; cycle < 4; ++cycle) {
            TFeed feed;
            ASSERT_EQ(LoadBytes(feed, bytes), kLoaded);
            ASSERT_EQ(feed.Channel->Items.size(), dates.size());
            std::vector<std::string> read;
            for (const auto& item : feed.Channel->Items) read.push_back(item->PubDate);
            if (cycle == 0) {
                first = read;
                for (size_t i = 0; i < dates.size(); ++i) {
                    const std::optional<long long> before = InstantOf(dates[i]);
                    if (before) {
                        EXPECT_EQ(InstantOf(read[i]), before) << dates[i] << " became " << read[i];
                    }
                }
            } else {
                EXPECT_EQ(read, first) << "cycle " << cycle;
            }
            feed.BuildXml();
            // Each cycle's saved output becomes the next cycle's input.
            bytes = feed.XmlDoc->WriteToString(XmlLayout::Readable);
        }
    }
}

// Declared UTF-8, declared windows-1252, a UTF-8 byte-order mark, an undeclared non-UTF-8 byte,
// and a double-escaped reference must all give one title and byte-identical saved output.
TEST(FeedEncodingTest, Utf8AndWindows1252FeedsGiveTheSameModelAndBytes) {
    ScopedTimeZone zone(test::kUtc);
    ScopedClock clock(DateTime{2026, 12, 9, 16, 9, 9});
    const std::string body = "<rss version=\"2.0\"><channel><title>Caf%s</title></channel></rss>";
    auto make = [&](const std::string& decl, const std::string& e) {
        std::string b = body;
        return decl + b.replace(b.find("%s"), 2, e);
    };
    const std::vector<std::string> files = {
        make("<?xml version=\"1.0\" encoding=\"utf-8\"?>", "\xC3\xA9"),
        make("<?xml version=\"1.0\" encoding=\"windows-1252\"?>", "\xE9"),
        make("\xEF\xBB\xBF<?xml version=\"1.0\"?>", "\xC3\xA9"),
        make("", "\xE9"),  // no declaration, not UTF-8: the code page
        make("<?xml version=\"1.0\"?>", "&amp;#233;"),
    };
    std::string firstSaved;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        TFeed feed;
        ASSERT_EQ(LoadBytes(feed, file), kLoaded);
        EXPECT_EQ(feed.Channel->Title, "Caf\xC3\xA9");
        feed.BuildXml();
        const std::string saved = feed.XmlDoc->WriteToString(XmlLayout::Readable);
        // The first file's saved text becomes the reference that each later one must equal.
        if (firstSaved.empty()) firstSaved = saved;
        EXPECT_EQ(saved, firstSaved);
    }
}

// Text in legacy encodings is stored as UTF-8 in the model. When saved, non-ASCII characters
// become decimal character references, and ASCII stays as itself.
TEST(FeedEncodingTest, LegacyEncodingsAreDecodedAndSavedAsCodePoints) {
    struct Case {
        const char* name;
        std::string file;
        std::string title;
        std::string saved;
    };
    const auto feed = [](const std::string& declaration, const std::string& title) {
        return declaration + "<rss version=\"2.0\"><channel><title>" + title + "</title></channel></rss>";
    };
    const Case cases[] = {
        {"Koi8R", feed("<?xml version=\"1.0\" encoding=\"KOI8-R\"?>", "\xF0\xD2\xC9\xD7\xC5\xD4"),
         "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", "&#1055;&#1088;&#1080;&#1074;&#1077;&#1090;"},
        {"ShiftJis", feed("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>", "\x93\xFA\x96\x7B"),
         "\xE6\x97\xA5\xE6\x9C\xAC", "&#26085;&#26412;"},
        {"Utf32WithMark",
         std::string("\xFF\xFE\0\0", 4) + [] {
             // Follows each ASCII byte with three zero bytes, which together with the FF FE 00 00
             // mark is UTF-32 little-endian.
             std::string wide;
             for (char c : std::string("<rss version=\"2.0\"><channel><title>A</title></channel></rss>")) {
                 wide.push_back(c);
                 wide.append(3, '\0');
             }
             return wide;
         }(),
         "A", "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFeed loaded;
        ASSERT_EQ(LoadBytes(loaded, c.file), kLoaded);
        EXPECT_EQ(loaded.Channel->Title, c.title);
        loaded.BuildXml();
        EXPECT_NE(loaded.XmlDoc->WriteToString(XmlLayout::Compact).find("<title>" + c.saved + "</title>"),
                  std::string::npos);
    }
}

TEST(FeedEncodingTest, CharactersOutsideTheCodePageRoundTrip) {
    TempDir dir;
    TFeed feed;
    // The title mixes characters of one to four UTF-8 bytes. After saving, every byte must be
    // ASCII, and reloading must restore the same UTF-8.
    feed.Channel->Title = "\xF0\x9F\x98\x80 \xE6\xBC\xA2 \xE2\x82\xAC \xC3\xA9 \xE2\x80\x9Cq\xE2\x80\x9D";
    feed.Channel->Description = "tab\there";
    feed.FeedInfo->LocalFile = dir.File("a.xml");
    ASSERT_TRUE(feed.SaveToFile());
    const std::string bytes = test::ReadAll(dir.File("a.xml"));
    for (char c : bytes) ASSERT_LT(static_cast<unsigned char>(c), 0x80) << "saved feeds are plain ASCII";
    TFeed back;
    back.FeedInfo->LocalFile = dir.File("a.xml");
    ASSERT_EQ(back.LoadFromFile(), kLoaded);
    EXPECT_EQ(back.Channel->Title, feed.Channel->Title);
    // A tab is written as itself, so it comes back as a tab.
    EXPECT_EQ(back.Channel->Description, "tab\there");
    EXPECT_NE(bytes.find("<description>tab\there</description>"), std::string::npos) << bytes;
}

// A local server serves the directory. A plain path and a path with redirect/3 load. A missing
// file, a 500 status and redirect/11 all give kNotRead with a message.
TEST(FeedDownloadTest, LoadsOverHttpAndReportsFailures) {
    TempDir dir;
    test::WriteAll(dir.File("feed.xml"), "<rss version=\"2.0\"><channel><title>Remote</title></channel></rss>");
    test::LocalHttpServer server(dir.Path().string());

    TFeed plain;
    plain.FeedInfo->RemoteFile = server.Url("/file/feed.xml");
    ASSERT_EQ(plain.LoadFromUrl(), kLoaded);
    EXPECT_EQ(plain.Channel->Title, "Remote");
    // Unlike the file load, RawSource here holds the served bytes exactly, with no line end added.
    EXPECT_EQ(plain.XmlDoc->RawSource, "<rss version=\"2.0\"><channel><title>Remote</title></channel></rss>");

    TFeed redirected;
    redirected.FeedInfo->RemoteFile = server.Url("/redirect/3/file/feed.xml");
    ASSERT_EQ(redirected.LoadFromUrl(), kLoaded);
    EXPECT_EQ(redirected.Channel->Title, "Remote");

    for (const char* path : {"/file/missing.xml", "/status/500", "/redirect/11/file/feed.xml"}) {
        SCOPED_TRACE(path);
        TFeed failed;
        failed.FeedInfo->RemoteFile = server.Url(path);
        const LoadResult result = failed.LoadFromUrl();
        EXPECT_EQ(result, kNotRead);
        EXPECT_FALSE(result.Message.empty()) << "a failed download says why";
    }
}

}  // namespace
}  // namespace feed
