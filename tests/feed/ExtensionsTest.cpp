// Elements the program does not edit: kept from a well-formed feed, written
// back after the known children with their namespaces, carried by items, and
// checked against the source with an XML parser of another make (Python's).

#include "feed/reader/Extensions.h"

#include <gtest/gtest.h>

#include <cstdio>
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
using test::ScopedClock;
using test::TempDir;

// Tests that compare saves pin Now() to this moment, so the written text cannot depend on when
// they run.
const DateTime kNow{2026, 12, 13, 12, 0, 0};

// The readable layout of the feed as a save writes it.
std::string Saved(TFeed& feed, XmlLayout layout = XmlLayout::Readable) {
    // BuildXml rebuilds XmlDoc from the model, so the text reflects any edits made to Channel and
    // its items after loading.
    feed.BuildXml();
    return feed.XmlDoc->WriteToString(layout);
}

LoadResult LoadText(TFeed& feed, const std::string& bytes) {
    return feed.LoadFromFileBytes(bytes);
}

// Runs the Python check on a written feed (and its source); its exit code and what it printed.
std::pair<int, std::string> PythonCheck(const std::string& output, const std::string& source = {},
                                        bool namespaces = true) {
    // QUORVANE_TEST_DIR is a string literal, joined with its neighbours at compile time before
    // output is appended.
    std::string command = "/usr/bin/python3 " QUORVANE_TEST_DIR "/feed/xml_check.py '" + output + "'";
    if (!source.empty()) command += " '" + source + "'";
    if (!namespaces) command += " --no-namespaces";
    // stderr goes into the pipe as well, so a Python error message ends up in the failure output.
    command += " 2>&1";
    std::string printed;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return {-1, "popen failed"};
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) printed.append(buffer, n);
    const int status = ::pclose(pipe);
    // A child that did not exit normally counts as -1, like a failed popen, so it can never pass
    // as exit code 0.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, printed};
}

// ---- Real-shaped feeds: load, save, load again, save again ------------------

struct RoundTripCase {
    std::string name;
    std::string file;
    // Number of kept elements on the channel; itemsKept holds one count per item in order, and its
    // size is also the item count.
    size_t channelKept;
    std::vector<size_t> itemsKept;
};

class ExtensionRoundTripTest : public testing::TestWithParam<RoundTripCase> {};

TEST_P(ExtensionRoundTripTest, KeepsEveryElementAndWritesItTheSameTwice) {
    const ScopedClock clock(kNow);
    const RoundTripCase& c = GetParam();
    const std::string source = std::string(QUORVANE_TEST_DATA) + "/extensions/" + c.file;
    TFeed feed;
    feed.FeedInfo->LocalFile = source;
    ASSERT_EQ(feed.LoadFromFile(), kLoaded);
    EXPECT_EQ(feed.Channel->Extensions.size(), c.channelKept);
    ASSERT_EQ(feed.Channel->Items.size(), c.itemsKept.size());
    for (size_t i = 0; i < c.itemsKept.size(); ++i)
        EXPECT_EQ(feed.Channel->Items[i]->Extensions.size(), c.itemsKept[i]) << "item " << i;

    TempDir dir;
    // Both layouts must reload to identical extension strings and must save again byte for byte
    // the same.
    for (const XmlLayout layout : {XmlLayout::Readable, XmlLayout::Compact}) {
        SCOPED_TRACE(layout == XmlLayout::Readable ? "readable" : "compact");
        const std::string first = Saved(feed, layout);
        TFeed again;
        ASSERT_EQ(again.LoadFromFileBytes(first), kLoaded);
        // Kept elements are compared as strings, so a save must reproduce each element's text
        // exactly, not only its meaning.
        EXPECT_EQ(again.Channel->Extensions, feed.Channel->Extensions);
        EXPECT_EQ(again.Channel->Image->Extensions, feed.Channel->Image->Extensions);
        EXPECT_EQ(Saved(again, layout), first) << "the second save differs from the first";
        const auto [exit, printed] = PythonCheck(dir.File("out.xml", first), source);
        EXPECT_EQ(exit, 0) << printed << first;
    }
}

INSTANTIATE_TEST_SUITE_P(Extensions, ExtensionRoundTripTest,
                         testing::ValuesIn(std::vector<RoundTripCase>{
                             {"PodcastWithTheItunesTags", "podcast.xml", 12, {10, 2}},
                             {"BlogWithContentAndCreator", "blog.xml", 3, {4, 4}},
                             {"MediaRss", "media.xml", 1, {2, 1}},
                         }),
                         CaseName<RoundTripCase>);

// ---- Awkward inputs ---------------------------------------------------------

std::string Rss(const std::string& rootAttributes, const std::string& channel) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"" + rootAttributes + ">\n<channel>\n" +
           channel + "\n</channel>\n</rss>\n";
}

struct AwkwardCase {
    std::string name;
    std::string feed;
    // Expected texts of the kept elements, in order. A prefix bound on an item differently from
    // the root keeps its declaration on the element, and a default namespace on the root is
    // written onto the element.
    std::vector<std::string> channelKept;
    std::vector<std::string> itemKept;  // of the first item
    bool namespaces = true;             // false: the feed uses a prefix it never declares
    bool sameAsSource = true;           // false: the source keeps what cannot be kept
};

class ExtensionAwkwardInputTest : public testing::TestWithParam<AwkwardCase> {};

TEST_P(ExtensionAwkwardInputTest, LoadsSavesAndReloadsWithNothingLostOrDoubled) {
    const ScopedClock clock(kNow);
    const AwkwardCase& c = GetParam();
    TFeed feed;
    ASSERT_EQ(LoadText(feed, c.feed), kLoaded);
    EXPECT_EQ(feed.Channel->Extensions, c.channelKept);
    const std::vector<std::string> noItem;
    EXPECT_EQ(feed.Channel->Items.empty() ? noItem : feed.Channel->Items[0]->Extensions, c.itemKept);

    const std::string first = Saved(feed);
    TFeed again;
    ASSERT_EQ(LoadText(again, first), kLoaded) << first;
    // Read again, characters outside ASCII are references: the same elements, the same number of them.
    EXPECT_EQ(again.Channel->Extensions.size(), feed.Channel->Extensions.size());
    ASSERT_EQ(again.Channel->Items.size(), feed.Channel->Items.size());
    for (size_t i = 0; i < feed.Channel->Items.size(); ++i)
        EXPECT_EQ(again.Channel->Items[i]->Extensions.size(), feed.Channel->Items[i]->Extensions.size());
    EXPECT_EQ(again.Channel->Title, feed.Channel->Title);
    EXPECT_EQ(Saved(again), first);

    TempDir dir;
    // Without namespaces, the check runs with namespace processing off. When the output should
    // differ from the source, the source is not passed.
    const std::string source = c.namespaces && c.sameAsSource ? dir.File("source.xml", c.feed) : std::string();
    const auto [exit, printed] = PythonCheck(dir.File("out.xml", first), source, c.namespaces);
    EXPECT_EQ(exit, 0) << printed << first;
}

// NotWellFormedKeepsNothing still loads, with no element kept. UnknownElementAroundAFieldIsNotKept
// drops the unknown wrapper holding a title while its empty sibling stays.
INSTANTIATE_TEST_SUITE_P(
    Extensions, ExtensionAwkwardInputTest,
    testing::ValuesIn(std::vector<AwkwardCase>{
        {"PrefixDeclaredOnAnItem",
         Rss("", "<title>t</title><item xmlns:x=\"urn:x\"><title>i</title><x:a k=\"v\">1</x:a></item>"),
         {},
         {"<x:a k=\"v\">1</x:a>"}},
        {"PrefixBoundOtherwiseOnAnItem",
         Rss(" xmlns:x=\"urn:one\"", "<title>t</title><x:a/><item xmlns:x=\"urn:two\"><x:a/></item>"),
         {"<x:a/>"},
         {"<x:a xmlns:x=\"urn:two\"/>"}},
        {"PrefixUsedWithoutADeclaration", Rss("", "<title>t</title><x:a>1</x:a>"), {"<x:a>1</x:a>"}, {}, false},
        {"DefaultNamespaceOnTheRoot",
         Rss(" xmlns=\"http://backend.userland.com/rss2\"", "<title>t</title><item><title>i</title><note>n</note></item>"),
         {},
         {"<note xmlns=\"http://backend.userland.com/rss2\">n</note>"}},
        {"XmlLangAndXmlBase",
         Rss(" xmlns:x=\"urn:x\"", "<title>t</title><x:a xml:lang=\"de\" xml:base=\"https://example.com/\">Gr\xc3\xbc\xc3\x9f"
                                   "e</x:a>"),
         {"<x:a xml:lang=\"de\" xml:base=\"https://example.com/\">Gr\xc3\xbc\xc3\x9f" "e</x:a>"},
         {}},
        {"CommentsAndInstructionsAmongTheChildren",
         Rss(" xmlns:x=\"urn:x\"", "<!-- a --><title>t</title><?tool keep?><x:a><!-- inside --><?pi in?>1</x:a>"
                                   "<item><!-- b --><x:b/><?pi?><title>i</title></item><!-- c -->"),
         {"<x:a><!-- inside --><?pi in?>1</x:a>"},
         {"<x:b/>"}},
        {"AtomStyleLinkWithoutPrefix",
         Rss("", "<title>t</title><link>https://example.com/</link><link href=\"https://example.com/feed\" rel=\"self\"/>"),
         {"<link href=\"https://example.com/feed\" rel=\"self\"/>"},
         {}},
        {"UnknownElementAroundAFieldIsNotKept",
         Rss(" xmlns:x=\"urn:x\"", "<title>t</title><item><x:wrap><title>inner</title></x:wrap><x:ok/></item>"),
         {},
         {"<x:ok/>"},
         true,
         false},
        {"NotWellFormedKeepsNothing", Rss(" xmlns:x=\"urn:x\"", "<title>t</title><x:a>1</X:A>"), {}, {}, true, false},
    }),
    CaseName<AwkwardCase>);

// 100000 elements check that keeping and writing stay in document order at scale; the n attribute
// of the last one shows where it landed.
TEST(ExtensionLargeInputTest, HundredThousandElementsComeBackInOrder) {
    const ScopedClock clock(kNow);
    std::string channel = "<title>t</title>";
    for (int i = 0; i < 100000; ++i) channel += "<x:e n=\"" + std::to_string(i) + "\">v</x:e>";
    TFeed feed;
    ASSERT_EQ(LoadText(feed, Rss(" xmlns:x=\"urn:x\"", channel)), kLoaded);
    ASSERT_EQ(feed.Channel->Extensions.size(), 100000u);
    EXPECT_EQ(feed.Channel->Extensions[99999], "<x:e n=\"99999\">v</x:e>");
    const std::string first = Saved(feed);
    TFeed again;
    ASSERT_EQ(LoadText(again, first), kLoaded);
    EXPECT_EQ(again.Channel->Extensions, feed.Channel->Extensions);
}

// The element holds an entity reference, and the kept string must equal the source bytes, so &amp;
// stays as written rather than being decoded.
TEST(ExtensionLargeInputTest, FiftyMegabyteElementIsKeptWhole) {
    const ScopedClock clock(kNow);
    std::string big = "<x:big>";
    // 50u << 20 is 52,428,800 bytes; reserving avoids repeated regrowth, and the loop stops at the
    // first size at or past it.
    big.reserve(50u << 20);
    while (big.size() < (50u << 20)) big += "fifty megabytes &amp; more ";
    big += "</x:big>";
    TFeed feed;
    ASSERT_EQ(LoadText(feed, Rss(" xmlns:x=\"urn:x\"", "<title>t</title><item><title>i</title>" + big + "</item>")),
              kLoaded);
    ASSERT_EQ(feed.Channel->Items.size(), 1u);
    ASSERT_EQ(feed.Channel->Items[0]->Extensions.size(), 1u);
    EXPECT_EQ(feed.Channel->Items[0]->Extensions[0].size(), big.size());
    EXPECT_TRUE(feed.Channel->Items[0]->Extensions[0] == big);
    const std::string first = Saved(feed);
    TFeed again;
    ASSERT_EQ(LoadText(again, first), kLoaded);
    EXPECT_TRUE(again.Channel->Items[0]->Extensions == feed.Channel->Items[0]->Extensions);
}

// ---- Items in the editor ----------------------------------------------------

TEST(ExtensionItemsTest, TravelWithTheirItemWhenCopiedMovedOrDeleted) {
    const ScopedClock clock(kNow);
    TFeed feed;
    ASSERT_EQ(LoadText(feed, Rss(" xmlns:x=\"urn:x\"", "<title>t</title><item><title>a</title><x:a/></item>"
                                                       "<item><title>b</title><x:b/></item>")),
              kLoaded);
    auto& items = feed.Channel->Items;
    // A clone is the model's copy; a new item has none; the order is the model's.
    auto clone = std::make_unique<TFeedItem>(*items[0]);
    clone->Title = "a2";
    EXPECT_EQ(clone->Extensions, (std::vector<std::string>{"<x:a/>"}));
    std::swap(items[0], items[1]);
    items.insert(items.begin(), std::make_unique<TFeedItem>());
    items.push_back(std::move(clone));
    // Steps so far: the swap gives b, a; the insert gives new, b, a; push_back gives new, b, a,
    // a2; erasing index 2 leaves new, b, a2.
    items.erase(items.begin() + 2);  // the first item read, "a"
    const std::string xml = Saved(feed);
    const size_t itemB = xml.find("<title>b</title>");
    const size_t itemA2 = xml.find("<title>a2</title>");
    ASSERT_NE(itemB, std::string::npos);
    ASSERT_NE(itemA2, std::string::npos);
    // So <x:b/> must come after b's title and before a2's, and <x:a/> must come only after a2's
    // title.
    EXPECT_LT(itemB, xml.find("<x:b/>"));
    EXPECT_LT(xml.find("<x:b/>"), itemA2);
    EXPECT_LT(itemA2, xml.find("<x:a/>"));
    EXPECT_EQ(xml.find("<x:a/>"), xml.rfind("<x:a/>")) << "the deleted item's element went with it";
    // The prefix used by kept elements is declared on the root when saving.
    EXPECT_NE(xml.find("<rss version=\"2.0\" xmlns:x=\"urn:x\">"), std::string::npos) << xml;
}

TEST(ExtensionItemsTest, AFeedWithoutThemIsWrittenAsBefore) {
    const ScopedClock clock(kNow);
    TFeed feed;
    ASSERT_EQ(LoadText(feed, Rss(" xmlns:x=\"urn:x\"", "<title>t</title><item><title>i</title></item>")), kLoaded);
    EXPECT_TRUE(feed.Channel->Extensions.empty());
    // Without kept elements the root gets no namespace declaration, even though the source
    // declared x; the readable layout ends this line with CRLF.
    EXPECT_NE(Saved(feed).find("<rss version=\"2.0\">\r\n"), std::string::npos);
}

TEST(ExtensionItemsTest, AOneShotReaderCanDoWithout) {
    TFeed feed;
    // With KeepExtensions off, the loader keeps no unknown element.
    feed.KeepExtensions = false;
    ASSERT_EQ(LoadText(feed, Rss(" xmlns:x=\"urn:x\"", "<title>t</title><x:a/>")), kLoaded);
    EXPECT_TRUE(feed.Channel->Extensions.empty());
}

TEST(ExtensionPrefixesTest, NamesTheUsedPrefixesOnce) {
    // Only prefixes of element and attribute names count, once each in first-seen order. xmlns
    // declarations, the xml prefix, and text inside CDATA, comments or attribute values are not
    // counted.
    EXPECT_EQ(UsedPrefixes("<a:x b:k='1' xmlns:c=\"u\" xml:lang=\"de\"><![CDATA[<z:no>]]><!-- <y:no> --><a:y/><d:z "
                           "v=\"e:no\"/></a:x>"),
              (std::vector<std::string>{"a", "b", "d"}));
}

}  // namespace
}  // namespace feed
