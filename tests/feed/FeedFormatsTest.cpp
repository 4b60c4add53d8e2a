// Atom 1.0, RSS 1.0 and RSS 0.90 read into the RSS 2.0 model: one small feed
// per mapping, checked in the model and again after it was written as RSS 2.0
// and read back.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "feed/FeedModel.h"
#include "../support/CaseNames.h"

namespace feed {
namespace {
using test_support::operator<<;

using test::CaseName;
using test::ScopedClock;
using test::ScopedTimeZone;
using test::TempDir;

// Opening of an Atom 1.0 document up to and including the feed start tag in the Atom namespace.
// Cases append the children and the closing tag. Cases that need xml:lang or xml:base on the root
// write their own start tag instead.
constexpr const char* kAtom = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<feed xmlns=\"http://www.w3.org/2005/Atom\">";
// RDF root with the RSS 1.0 namespace as the default, plus the dc and content prefixes that the
// RSS 1.0 case uses for its Dublin Core and content:encoded children.
constexpr const char* kRss10 =
    "<?xml version=\"1.0\"?>\n<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
    "xmlns=\"http://purl.org/rss/1.0/\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
    "xmlns:content=\"http://purl.org/rss/1.0/modules/content/\">";
// The same RDF root with the 0.9 namespace as the default. The RdfOfUnknownNamespace case below
// shows that this default namespace decides whether an rdf:RDF root is read at all.
constexpr const char* kRss090 =
    "<?xml version=\"1.0\"?>\n<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
    "xmlns=\"http://my.netscape.com/rdf/simple/0.9/\">";

// Writes the bytes to feed.xml in a fresh temporary directory and loads through LoadFromFile, so
// each case takes the same path as a feed on disk. The load finishes before the directory goes
// away at return.
LoadResult LoadBytes(TFeed& feed, const std::string& bytes) {
    TempDir dir;
    test::WriteAll(dir.File("feed.xml"), bytes);
    feed.FeedInfo->LocalFile = dir.File("feed.xml");
    return feed.LoadFromFile();
}

// Every field of the model that a convert carries over, one per line.
std::string ModelText(const TFeed& feed) {
    // Both Channel and Image are dereferenced without a check, so the feed passed in must have
    // both.
    const TFeedChannel& c = *feed.Channel;
    std::string out;
    // Each field becomes one "name=value" line, so a failed EXPECT_EQ of two texts points at the
    // field that differs.
    const auto add = [&out](const char* name, const std::string& value) { out += std::string(name) + "=" + value + "\n"; };
    add("Title", c.Title);
    add("Description", c.Description);
    add("Link", c.Link);
    add("Language", c.Language);
    add("Copyright", c.Copyright);
    add("ManagingEditor", c.ManagingEditor);
    add("PubDate", c.PubDate);
    add("Category", c.Category);
    add("CategoryDomain", c.CategoryDomain);
    add("ImageUrl", c.Image->Url);
    add("ImageTitle", c.Image->Title);
    add("ImageLink", c.Image->Link);
    // TextInput and Enclosure are folded into one summary line each, so all their parts are
    // compared together.
    add("TextInput", TextInputSummary(c));
    // Item lines follow the channel lines in item order, and the "- Title" line marks where each
    // item starts. A lost, added or reordered item therefore changes the text.
    for (const auto& item : c.Items) {
        add("- Title", item->Title);
        add("  Description", item->Description);
        add("  Link", item->Link);
        add("  Author", item->Author);
        add("  Category", item->Category);
        add("  CategoryDomain", item->CategoryDomain);
        add("  Comments", item->Comments);
        add("  Enclosure", EnclosureSummary(*item));
        add("  Guid", item->Guid);
        add("  GuidIsPermaLink", item->GuidIsPermaLink);
        add("  PubDate", item->PubDate);
        add("  Source", item->Source);
        add("  SourceUrl", item->SourceUrl);
    }
    return out;
}

// One parameter per mapping. name becomes the gtest case name through CaseName, file is the whole
// document, and versionName is the VersionName detection must report. check runs on the feed as
// read and again on the feed read back from RSS 2.0.
struct FormatCase {
    std::string name;
    std::string file;
    std::string versionName;
    std::function<void(const TFeed&)> check;
};

// With no items this returns a default-constructed static item instead of taking front() of an
// empty vector. A check that expects items then fails on its field values and does not crash.
const TFeedItem& FirstItem(const TFeed& feed) {
    static const TFeedItem kNone;
    return feed.Channel->Items.empty() ? kNone : *feed.Channel->Items.front();
}

class FeedFormatTest : public testing::TestWithParam<FormatCase> {};

// Reads the source format and runs its checks. It then writes the model as RSS 2.0, reads that
// text into a second feed, and requires the same model and the same checks there.
TEST_P(FeedFormatTest, ReadsIntoTheModelAndConvertsToRss2) {
    const FormatCase& c = GetParam();
    // UTC and a fixed clock make the converted dates, and anything that reads the current time,
    // come out the same on every machine.
    const ScopedTimeZone zone(test::kUtc);
    const ScopedClock clock({2024, 6, 15, 12, 0, 0});
    TFeed feed;
    ASSERT_EQ(LoadBytes(feed, c.file), kLoaded);
    EXPECT_EQ(feed.VersionName, c.versionName);
    c.check(feed);

    // BuildXml rebuilds XmlDoc from the model, so the written text reflects what the reader
    // stored, whatever format the input was.
    feed.BuildXml();
    const std::string converted = feed.XmlDoc->WriteToString(XmlLayout::Readable);
    TFeed back;
    ASSERT_EQ(LoadBytes(back, converted), kLoaded) << converted;
    EXPECT_EQ(back.VersionName, "RSS 2.0");
    // Comparing every carried field, not only those check names, catches a field the RSS 2.0
    // writer or reader drops.
    EXPECT_EQ(ModelText(back), ModelText(feed)) << converted;
    c.check(back);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, FeedFormatTest,
    testing::ValuesIn(std::vector<FormatCase>{
        {"AtomChannel",
         std::string(kAtom) +
             "<title>Blog</title><subtitle>About &lt;things&gt;</subtitle>"
             "<link rel=\"self\" href=\"http://a.example/feed\"/><link href=\"http://a.example/\"/>"
             "<link rel=\"alternate\" href=\"http://a.example/other\"/><rights>(c) A</rights>"
             "<generator uri=\"http://g/\">Gen</generator><updated>2005-07-31T12:29:29Z</updated>"
             "<author><name>Ann</name><email>ann@a.example</email></author><author><name>Bob</name></author>"
             "<category term=\"tech\" scheme=\"http://a.example/tags\"/><category term=\"later\"/>"
             "<logo>http://a.example/logo.png</logo><icon>http://a.example/icon.ico</icon></feed>",
         "Atom 1.0",
         [](const TFeed& f) {
             const TFeedChannel& c = *f.Channel;
             EXPECT_EQ(c.Title, "Blog");
             // The subtitle's &lt; is decoded by XML to "<", and Description then holds it escaped
             // again as HTML.
             EXPECT_EQ(c.Description, "About &lt;things&gt;") << "text taken as text in a field holding HTML";
             // Of the three links, the one with no rel is taken. The self link and the later
             // explicit alternate link are not taken.
             EXPECT_EQ(c.Link, "http://a.example/");
             EXPECT_EQ(c.Copyright, "(c) A");
             // Only the first author is used, written as email followed by the name in
             // parentheses. Bob is dropped.
             EXPECT_EQ(c.ManagingEditor, "ann@a.example (Ann)");
             // The Atom timestamp is rewritten in RFC 822 form. The day "31" has no leading-zero
             // issue here, but RSS 1.0's "01" comes out as "1".
             EXPECT_EQ(c.PubDate, "Sun, 31 Jul 2005 12:29:29 +0000");
             // The first category's term becomes Category and its scheme becomes CategoryDomain.
             // The second category is not used.
             EXPECT_EQ(c.Category, "tech");
             EXPECT_EQ(c.CategoryDomain, "http://a.example/tags");
             // With both logo and icon present, the logo becomes the image. The next case shows
             // the icon being used when there is no logo.
             EXPECT_EQ(c.Image->Url, "http://a.example/logo.png");
         }},
        {"AtomLanguageIconAndNameOnlyAuthor",
         "<feed xmlns=\"http://www.w3.org/2005/Atom\" xml:lang=\"de-DE\"><title>T</title>"
         "<author><name>Ann</name></author><icon>http://a.example/icon.ico</icon></feed>",
         "Atom 1.0",
         [](const TFeed& f) {
             // xml:lang on the feed root becomes Language. An author with a name and no email
             // gives just the name.
             EXPECT_EQ(f.Channel->Language, "de-DE");
             EXPECT_EQ(f.Channel->ManagingEditor, "Ann");
             EXPECT_EQ(f.Channel->Image->Url, "http://a.example/icon.ico");
         }},
        {"AtomEntry",
         std::string(kAtom) +
             "<title>T</title><entry><title type=\"html\">A &amp;lt;b&amp;gt; title</title>"
             "<id>tag:a.example,2005:1</id><link href=\"http://a.example/1\"/>"
             "<link rel=\"enclosure\" href=\"http://a.example/1.mp3\" length=\"1234\" type=\"audio/mpeg\"/>"
             "<link rel=\"replies\" type=\"text/html\" href=\"http://a.example/1#comments\"/>"
             "<published>2005-07-30T10:00:00+02:00</published><updated>2005-07-31T12:29:29Z</updated>"
             "<author><email>b@a.example</email></author><category term=\"x\"/>"
             "<summary>Short</summary><content type=\"html\">&lt;p&gt;Long &amp;amp; full&lt;/p&gt;</content>"
             "<source><title>Elsewhere</title><link href=\"http://b.example/\"/></source></entry></feed>",
         "Atom 1.0",
         [](const TFeed& f) {
             ASSERT_EQ(f.Channel->Items.size(), 1u);
             const TFeedItem& i = FirstItem(f);
             // The html title is unescaped once by XML (&amp;lt; becomes &lt;) and is kept as HTML
             // source from there.
             EXPECT_EQ(i.Title, "A &lt;b&gt; title");
             EXPECT_EQ(i.Guid, "tag:a.example,2005:1");
             // An Atom id becomes a Guid that is not a permalink.
             EXPECT_EQ(i.GuidIsPermaLink, "false");
             EXPECT_EQ(i.Link, "http://a.example/1");
             // The rel="enclosure" link fills the three enclosure fields, and the rel="replies"
             // link fills Comments.
             EXPECT_EQ(i.EnclosureUrl, "http://a.example/1.mp3");
             EXPECT_EQ(i.EnclosureLength, "1234");
             EXPECT_EQ(i.EnclosureType, "audio/mpeg");
             EXPECT_EQ(i.Comments, "http://a.example/1#comments");
             // published is preferred over updated and converted to UTC: 10:00 at +02:00 becomes
             // 08:00 +0000.
             EXPECT_EQ(i.PubDate, "Sat, 30 Jul 2005 08:00:00 +0000");
             EXPECT_EQ(i.Author, "b@a.example");
             EXPECT_EQ(i.Category, "x");
             // content is preferred over summary. XML decoding turns &lt;p&gt; into <p>, and
             // &amp;amp; becomes &amp;, which stays escaped as HTML.
             EXPECT_EQ(i.Description, "<p>Long &amp; full</p>");
             EXPECT_EQ(i.Source, "Elsewhere");
             EXPECT_EQ(i.SourceUrl, "http://b.example/");
         }},
        {"AtomEntryWithOnlySummaryAndUpdated",
         std::string(kAtom) +
             "<title>T</title><entry><title>E</title><id>urn:x</id><updated>2005-07-31T12:29:29Z</updated>"
             "<summary type=\"text\">a &lt; b</summary></entry></feed>",
         "Atom 1.0",
         [](const TFeed& f) {
             // Plain text is stored HTML-escaped, so "a < b" becomes "a &lt; b". With no published
             // element, updated supplies PubDate.
             EXPECT_EQ(FirstItem(f).Description, "a &lt; b");
             EXPECT_EQ(FirstItem(f).PubDate, "Sun, 31 Jul 2005 12:29:29 +0000");
         }},
        {"AtomXhtmlContent",
         std::string(kAtom) +
             "<title type=\"xhtml\"><x:div xmlns:x=\"http://www.w3.org/1999/xhtml\">X<x:b>H</x:b></x:div></title>"
             "<entry><title>E</title><content type=\"xhtml\"><div xmlns=\"http://www.w3.org/1999/xhtml\">"
             "<p>Hi <b>there</b> &amp; <a href=\"http://a.example/\">you</a></p></div></content></entry></feed>",
         "Atom 1.0",
         [](const TFeed& f) {
             // The xhtml wrapper div is removed even with a prefix. The inner elements keep their
             // own prefix.
             EXPECT_EQ(f.Channel->Title, "X<x:b>H</x:b>") << "a prefixed div goes too";
             // The inner markup is serialized as it stands, and the text "&" is escaped again as
             // &amp;.
             EXPECT_EQ(FirstItem(f).Description, "<p>Hi <b>there</b> &amp; <a href=\"http://a.example/\">you</a></p>");
         }},
        {"AtomXmlBase",
         "<feed xmlns=\"http://www.w3.org/2005/Atom\" xml:base=\"http://a.example/blog/\"><title>T</title>"
         "<link href=\"./\"/><logo>/img/logo.png</logo>"
         "<entry xml:base=\"posts/\"><title>E</title><link href=\"../2005/1.html\"/>"
         "<link rel=\"enclosure\" href=\"1.mp3\"/></entry></feed>",
         "Atom 1.0",
         [](const TFeed& f) {
             EXPECT_EQ(f.Channel->Link, "http://a.example/blog/");
             EXPECT_EQ(f.Channel->Image->Url, "http://a.example/img/logo.png");
             // The entry base "posts/" resolves against the feed base to .../blog/posts/. From
             // there, "../2005/1.html" climbs back to .../blog/2005/1.html.
             EXPECT_EQ(FirstItem(f).Link, "http://a.example/blog/2005/1.html");
             // The enclosure "1.mp3" resolves against the entry base, which gives
             // .../blog/posts/1.mp3.
             EXPECT_EQ(FirstItem(f).EnclosureUrl, "http://a.example/blog/posts/1.mp3");
         }},
        {"AtomWithPrefix",
         "<?xml version=\"1.0\"?><atom:feed xmlns:atom=\"http://www.w3.org/2005/Atom\" "
         "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><atom:title>P</atom:title><dc:title>not this</dc:title>"
         "<atom:link href=\"http://a.example/\"/><atom:entry><atom:title>E</atom:title>"
         "<atom:id>urn:1</atom:id></atom:entry></atom:feed>",
         "Atom 1.0",
         [](const TFeed& f) {
             // Elements are matched by the Atom namespace, not by prefix or local name alone. That
             // is why dc:title does not replace the atom:title.
             EXPECT_EQ(f.Channel->Title, "P");
             EXPECT_EQ(f.Channel->Link, "http://a.example/");
             EXPECT_EQ(FirstItem(f).Title, "E");
         }},
        {"AtomBase64Content",
         std::string(kAtom) +
             "<title>T</title><entry><title>E</title><content type=\"application/octet-stream\">SGVsbG8=</content>"
             "</entry><entry><title>F</title><content type=\"image/png\">not base64 at all</content></entry></feed>",
         "Atom 1.0",
         [](const TFeed& f) {
             ASSERT_EQ(f.Channel->Items.size(), 2u);
             // Content with a non-text media type that is valid base64 is decoded into
             // Description.
             EXPECT_EQ(f.Channel->Items[0]->Description, "Hello");
             // Content that does not decode as base64 is stored exactly as it appears in the file.
             EXPECT_EQ(f.Channel->Items[1]->Description, "not base64 at all") << "kept as written";
         }},
        {"Rss10WithDublinCoreAndContent",
         std::string(kRss10) +
             "<channel rdf:about=\"http://a.example/\"><title>R</title><link>http://a.example/</link>"
             "<description>D</description><dc:rights>(c) R</dc:rights><dc:language>fr</dc:language>"
             "<dc:publisher>pub@a.example</dc:publisher></channel>"
             "<image rdf:about=\"http://a.example/i.png\"><title>I</title><url>http://a.example/i.png</url>"
             "<link>http://a.example/</link></image>"
             "<item rdf:about=\"urn:item:1\"><title>One</title><link>http://a.example/1</link>"
             "<description>plain</description><content:encoded><![CDATA[<p>rich</p>]]></content:encoded>"
             "<dc:date>2004-06-01T10:00:00Z</dc:date><dc:creator>Ann</dc:creator><dc:subject>S</dc:subject></item>"
             "<item rdf:about=\"http://a.example/2\"><title>Two</title><link>http://a.example/2</link></item>"
             "<textinput rdf:about=\"x\"><title>Search</title><description>d</description><name>q</name>"
             "<link>http://a.example/s</link></textinput></rdf:RDF>",
         "RSS 1.0",
         [](const TFeed& f) {
             const TFeedChannel& c = *f.Channel;
             EXPECT_EQ(c.Title, "R");
             EXPECT_EQ(c.Link, "http://a.example/");
             EXPECT_EQ(c.Description, "D");
             EXPECT_EQ(c.Copyright, "(c) R");
             EXPECT_EQ(c.Language, "fr");
             EXPECT_EQ(c.ManagingEditor, "pub@a.example");
             EXPECT_EQ(c.Image->Url, "http://a.example/i.png");
             // The textinput element after the items is read into the channel's text-input fields.
             EXPECT_EQ(c.TextInputName, "q");
             ASSERT_EQ(c.Items.size(), 2u);
             // content:encoded is preferred over description, and its CDATA markup is kept
             // verbatim.
             EXPECT_EQ(c.Items[0]->Description, "<p>rich</p>");
             // The dc:date is converted to RFC 822 form without a leading zero on the day.
             EXPECT_EQ(c.Items[0]->PubDate, "Tue, 1 Jun 2004 10:00:00 +0000");
             EXPECT_EQ(c.Items[0]->Author, "Ann");
             EXPECT_EQ(c.Items[0]->Category, "S");
             // rdf:about becomes the Guid. A URN is not a permalink, while item two's http URL
             // (the same as its link) is one.
             EXPECT_EQ(c.Items[0]->Guid, "urn:item:1");
             EXPECT_EQ(c.Items[0]->GuidIsPermaLink, "false");
             EXPECT_EQ(c.Items[1]->Guid, "http://a.example/2");
             EXPECT_EQ(c.Items[1]->GuidIsPermaLink, "true");
         }},
        {"Rss090",
         std::string(kRss090) +
             "<channel><title>Old</title><link>http://a.example/</link><description>D</description></channel>"
             "<image><title>I</title><url>http://a.example/i.gif</url><link>http://a.example/</link></image>"
             "<item><title>One</title><link>http://a.example/1</link></item>"
             "<item><title>Two</title><link>http://a.example/2</link></item></rdf:RDF>",
         "RSS 0.9",
         [](const TFeed& f) {
             // In RSS 0.9, the channel, image and items are siblings under rdf:RDF, as in RSS 1.0.
             EXPECT_EQ(f.Channel->Title, "Old");
             EXPECT_EQ(f.Channel->Image->Url, "http://a.example/i.gif");
             ASSERT_EQ(f.Channel->Items.size(), 2u);
             EXPECT_EQ(f.Channel->Items[1]->Link, "http://a.example/2");
         }},
    }),
    CaseName<FormatCase>);

// Incomplete feeds load with what they have; the validation asks for the rest.
struct BadCase {
    std::string name;
    std::string file;
    // The status LoadBytes must return; items is the item count the feed holds afterwards, whether
    // or not that status is kLoaded.
    LoadStatus status;
    size_t items;
};

class FeedFormatBadInputTest : public testing::TestWithParam<BadCase> {};

TEST_P(FeedFormatBadInputTest, LoadsWhatItHasOrSaysWhy) {
    TFeed feed;
    EXPECT_EQ(LoadBytes(feed, GetParam().file), GetParam().status);
    // Item counts are also checked for failed loads, which leave the channel with no items.
    EXPECT_EQ(feed.Channel->Items.size(), GetParam().items);
}

// Missing titles, ids or links, a bare "&" and an unclosed <br> still load with their entries. A
// wrong or missing Atom namespace, or an unknown RDF default namespace, gives kNotAFeed. A
// truncated document gives kUnreadable.
INSTANTIATE_TEST_SUITE_P(
    Formats, FeedFormatBadInputTest,
    testing::ValuesIn(std::vector<BadCase>{
        {"AtomWithoutTitle", std::string(kAtom) + "<entry><title>e</title></entry></feed>", kLoaded, 1},
        {"EntriesWithoutIdOrLink", std::string(kAtom) + "<title>t</title><entry/><entry><title>x</title></entry></feed>",
         kLoaded, 2},
        {"XhtmlWithoutDiv",
         std::string(kAtom) + "<title>t</title><entry><content type=\"xhtml\">bare <b>x</b></content></entry></feed>",
         kLoaded, 1},
        {"SloppyAtomStillLoads",
         std::string(kAtom) + "<title>t & u</title><entry><title>x<br></title></entry></feed>", kLoaded, 1},
        {"UnknownAtomNamespace", "<feed xmlns=\"http://example.com/not-atom\"><title>t</title></feed>", kNotAFeed, 0},
        {"FeedWithoutNamespace", "<feed><title>t</title></feed>", kNotAFeed, 0},
        {"RdfOfUnknownNamespace",
         "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" xmlns=\"http://x/\">"
         "<channel><title>t</title></channel></rdf:RDF>",
         kNotAFeed, 0},
        {"Rss10Unclosed", std::string(kRss10) + "<channel><title>t</title></channel><item><title>x", kUnreadable, 0},
    }),
    CaseName<BadCase>);

// xhtml content with no wrapper div keeps its text and markup unchanged; nothing is stripped.
TEST(AtomXhtmlTest, ContentWithoutDivKeepsItsMarkup) {
    TFeed feed;
    ASSERT_EQ(LoadBytes(feed, std::string(kAtom) +
                                  "<title>t</title><entry><content type=\"xhtml\">bare <b>x</b></content></entry></feed>"),
              kLoaded);
    EXPECT_EQ(FirstItem(feed).Description, "bare <b>x</b>");
}

}  // namespace
}  // namespace feed
