// The template exporter: the token language case by case, the four kinds'
// differences, dates under a fixed locale, and whole exports to files.

#include "Exporter.h"
#include "Exporter_p.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "feed/FeedModel.h"
#include "feed/TestSupport.h"
#include "../support/CaseNames.h"

namespace exporter {
namespace {
using test_support::operator<<;

namespace fs = std::filesystem;

// Aggregate order matters: brace lists such as {"A"} or {"T", "D", ...} fill Title, Description,
// Link, Guid, EnclosureUrl and PubDate in that order, and any field left out stays empty.
struct ItemData {
    std::string Title = {};
    std::string Description = {};
    std::string Link = {};
    std::string Guid = {};
    std::string EnclosureUrl = {};
    std::string PubDate = {};
};

struct FeedData {
    std::string Title = "News";
    std::string Description = "Daily";
    std::string Link = "http://example.com/";
    std::string ImageUrl = "http://example.com/logo.png";
    std::string ImageTitle = "Logo";
    std::string ImageLink = "http://example.com/";
    // Left empty by default. As the date-token test shows, an empty date formats as the zero date,
    // Saturday, December 30, 1899, at midnight.
    std::string PubDate;
    // Three items, so an alternating template gives record, alternate, record. That is A, [B], C
    // in kAlternatingOutput.
    std::vector<ItemData> Items = {{"A"}, {"B"}, {"C"}};
};

// Copies every FeedData field into a fresh channel. It writes through channel->Image without a
// check, so a newly made TFeedChannel must already hold an image object.
std::unique_ptr<feed::TFeedChannel> Channel(const FeedData& data) {
    auto channel = std::make_unique<feed::TFeedChannel>();
    channel->Title = data.Title;
    channel->Description = data.Description;
    channel->Link = data.Link;
    channel->PubDate = data.PubDate;
    channel->Image->Url = data.ImageUrl;
    channel->Image->Title = data.ImageTitle;
    channel->Image->Link = data.ImageLink;
    // Items are appended in the order of data.Items, and the record output follows that order.
    for (const ItemData& s : data.Items) {
        auto item = std::make_unique<feed::TFeedItem>();
        item->Title = s.Title;
        item->Description = s.Description;
        item->Link = s.Link;
        item->Guid = s.Guid;
        item->EnclosureUrl = s.EnclosureUrl;
        item->PubDate = s.PubDate;
        channel->Items.push_back(std::move(item));
    }
    return channel;
}

// Each title becomes an item with only Title set; its other five strings stay empty.
std::vector<ItemData> Titled(std::initializer_list<const char*> titles) {
    std::vector<ItemData> items;
    for (const char* t : titles) items.push_back({t});
    return items;
}

// A fixed US English locale keeps the date tokens stable, for example 1 June 2004 as "6/1/04" and
// "Tuesday, June 1, 2004", whatever locale the test machine uses.
const QLocale kUs(QLocale::English, QLocale::UnitedStates);

// ---- The token language -------------------------------------------------------------

struct FillCase {
    // Used as the gtest parameter suffix through CaseName, so each name must be unique and made
    // only of letters, digits and underscores.
    std::string name;
    ExportKind kind;
    // Raw template text, passed to FillTemplate as it stands. No file or decoding is involved in
    // these cases.
    std::string templateText;
    FeedData feed;
    // std::nullopt means FillTemplate refused the template. ExportMessage maps that status to the
    // text quoted here.
    std::optional<std::string> expected;  // nothing: "Template not in valid format"
};

std::string CaseName(const testing::TestParamInfo<FillCase>& info) { return info.param.name; }

class FillTemplateTest : public testing::TestWithParam<FillCase> {};

// Builds the channel from the case's FeedData, fills the template under kUs and compares the whole
// optional. A refusal and an empty string are therefore different results.
TEST_P(FillTemplateTest, GivesTheExpectedOutput) {
    const FillCase& c = GetParam();
    const auto channel = Channel(c.feed);
    const std::optional<std::string> out = FillTemplate(*channel, c.kind, c.templateText, kUs);
    EXPECT_EQ(out, c.expected);
}

// Seven lines: the feed title, a record and an alternate record of one line
// each, and a closing word. The line breaks next to the markers belong to the
// records, so the records come out separated by empty lines.
const std::string kAlternatingTemplate =
    "~~~FeedTitle~~~\r\n"
    "~~~BeginItemsRecord~~~\r\n"
    "~~~ItemTitle~~~\r\n"
    "~~~BeginAlternateItemsRecord~~~\r\n"
    "[~~~ItemTitle~~~]\r\n"
    "~~~EndItemsRecord~~~\r\n"
    "end";
// Trace with items A, B, C: "News\r\n", then A's record "\r\nA\r\n", B's alternate "\r\n[B]\r\n"
// and C's record "\r\nC\r\n". The text after the end marker, "\r\nend", follows, and the output
// always ends with one more "\r\n".
const std::string kAlternatingOutput = "News\r\n\r\nA\r\n\r\n[B]\r\n\r\nC\r\n\r\nend\r\n";

// One item per "title;" with nothing between items. Only the trailing "\r\n" comes after the
// record, so two items A and B give "A;B;\r\n".
const std::string kOneLineRecord = "~~~BeginItemsRecord~~~~~~ItemTitle~~~;~~~EndItemsRecord~~~\r\n";

// Keeps every default except the items, so the feed tokens still give "News" and the example
// links.
FeedData Feed(std::vector<ItemData> items) {
    FeedData f;
    f.Items = std::move(items);
    return f;
}

// Defaults to two items, A and B, which is why several value cases expect "A;B;" after the title
// line.
FeedData FeedTitled(std::string title, std::vector<ItemData> items = {{"A"}, {"B"}}) {
    FeedData f;
    f.Title = std::move(title);
    f.Items = std::move(items);
    return f;
}

// Each entry is name, kind, template, feed and expected output. Values from FeedData become the
// channel as Channel builds it.
const FillCase kFillCases[] = {
    {"AlternatingRecordsHtml", ExportKind::Html, kAlternatingTemplate, FeedData{}, kAlternatingOutput},
    {"AlternatingRecordsText", ExportKind::Text, kAlternatingTemplate, FeedData{}, kAlternatingOutput},
    {"AlternatingRecordsLoneLineFeeds", ExportKind::Text,
     "~~~FeedTitle~~~\n~~~BeginItemsRecord~~~\n~~~ItemTitle~~~\n~~~BeginAlternateItemsRecord~~~\n[~~~ItemTitle~~~]\n"
     "~~~EndItemsRecord~~~\nend\n",
     FeedData{}, kAlternatingOutput},
    {"LoneCarriageReturnsBecomeCrLf", ExportKind::Text, "a\rb\r~~~BeginItemsRecord~~~x~~~EndItemsRecord~~~\rc",
     Feed(Titled({"A"})), "a\r\nb\r\nx\r\nc\r\n"},
    {"OutputEndsWithCrLf", ExportKind::Text, "~~~BeginItemsRecord~~~~~~ItemTitle~~~~~~EndItemsRecord~~~",
     Feed(Titled({"A", "B"})), "AB\r\n"},
    {"EmptyLinesKept", ExportKind::Text, "\r\n\r\n~~~BeginItemsRecord~~~~~~EndItemsRecord~~~\r\n\r\n",
     Feed(Titled({"A"})), "\r\n\r\n\r\n\r\n"},

    // Record markers.
    {"NoEndMarker", ExportKind::Html, "~~~BeginItemsRecord~~~\r\n~~~ItemTitle~~~\r\n", FeedData{}, std::nullopt},
    {"NoBeginMarker", ExportKind::Html, "~~~ItemTitle~~~\r\n~~~EndItemsRecord~~~\r\n", FeedData{}, std::nullopt},
    {"EndBeforeBegin", ExportKind::Html, "~~~EndItemsRecord~~~x~~~BeginItemsRecord~~~\r\n", FeedData{},
     std::nullopt},
    {"EmptyTemplate", ExportKind::Text, "", FeedData{}, std::nullopt},
    {"MarkersInOtherCaseAreNoMarkers", ExportKind::Html, "~~~beginitemsrecord~~~x~~~EndItemsRecord~~~\r\n",
     FeedData{}, std::nullopt},
    {"EndMarkerInOtherCaseIsNoMarker", ExportKind::Html, "~~~BeginItemsRecord~~~x~~~ENDITEMSRECORD~~~\r\n",
     FeedData{}, std::nullopt},
    {"SecondBeginMarkerIsRecordText", ExportKind::Text,
     "~~~BeginItemsRecord~~~~~~ItemTitle~~~~~~BeginItemsRecord~~~~~~EndItemsRecord~~~\r\n", Feed(Titled({"A", "B"})),
     "A~~~BeginItemsRecord~~~B~~~BeginItemsRecord~~~\r\n"},
    {"MarkersSharingTildesGiveAnEmptyRecord", ExportKind::Text, "<~~~BeginItemsRecord~~~EndItemsRecord~~~>\r\n",
     FeedData{}, "<>\r\n"},
    {"TextAfterEndMarkerOnTheSameLine", ExportKind::Text,
     "head ~~~BeginItemsRecord~~~[~~~ItemTitle~~~]~~~EndItemsRecord~~~ and the rest\r\nlast\r\n",
     Feed(Titled({"A", "B"})), "head [A][B] and the rest\r\nlast\r\n"},
    {"FeedWithoutItems", ExportKind::Html, "before\r\n~~~BeginItemsRecord~~~\r\nx\r\n~~~EndItemsRecord~~~\r\nafter\r\n",
     Feed({}), "before\r\n\r\nafter\r\n"},

    // Value tokens.
    {"ValueTokensInAnyCase", ExportKind::Text,
     "~~~feedtitle~~~ ~~~FEEDLINK~~~\r\n~~~BeginItemsRecord~~~~~~itemTITLE~~~,~~~EndItemsRecord~~~\r\n",
     Feed(Titled({"A", "B"})), "News http://example.com/\r\nA,B,\r\n"},
    {"EveryFeedToken", ExportKind::Text,
     "~~~FeedTitle~~~|~~~FeedDescription~~~|~~~FeedLink~~~|~~~FeedImageUrl~~~|~~~FeedImageTitle~~~|"
     "~~~FeedImageLink~~~|~~~FeedPubDate~~~\r\n~~~BeginItemsRecord~~~~~~EndItemsRecord~~~",
     [] {
         // The stored date string passes through ~~~FeedPubDate~~~ unchanged, zone included. Only
         // the Long/Short Date/Time tokens reformat it.
         FeedData f;
         f.PubDate = "Tue, 01 Jun 2004 10:00:00 +0200";
         return f;
     }(),
     "News|Daily|http://example.com/|http://example.com/logo.png|Logo|http://example.com/|"
     "Tue, 01 Jun 2004 10:00:00 +0200\r\n\r\n"},
    {"EveryItemToken", ExportKind::Text,
     "~~~BeginItemsRecord~~~~~~ItemTitle~~~|~~~ItemDescription~~~|~~~ItemLink~~~|~~~ItemPubDate~~~|"
     "~~~ItemGuid~~~|~~~EnclosureUrl~~~\r\n~~~EndItemsRecord~~~",
     Feed({{"T", "D", "http://l/", "g1", "http://e/a.mp3", "Tue, 01 Jun 2004 10:00:00 GMT"}}),
     "T|D|http://l/|Tue, 01 Jun 2004 10:00:00 GMT|g1|http://e/a.mp3\r\n\r\n"},
    {"ItemTokensOutsideTheRecordStay", ExportKind::Text,
     "~~~ItemTitle~~~\r\n~~~BeginItemsRecord~~~~~~ItemTitle~~~~~~EndItemsRecord~~~\r\n", Feed(Titled({"A"})),
     "~~~ItemTitle~~~\r\nA\r\n"},
    {"FeedTokensInsideTheRecordInEveryItem", ExportKind::Text,
     "~~~BeginItemsRecord~~~~~~FeedTitle~~~:~~~ItemTitle~~~ ~~~EndItemsRecord~~~\r\n", Feed(Titled({"A", "B"})),
     "News:A News:B \r\n"},
    {"FeedValueHoldingALaterTokenIsExpanded", ExportKind::Text,
     "~~~FeedTitle~~~\r\n~~~BeginItemsRecord~~~~~~EndItemsRecord~~~\r\n", FeedTitled("see ~~~FeedLink~~~"),
     "see http://example.com/\r\n\r\n"},
    {"FeedValueHoldingAnEarlierTokenStays", ExportKind::Text,
     "~~~FeedDescription~~~\r\n~~~BeginItemsRecord~~~~~~EndItemsRecord~~~\r\n",
     [] {
         // The description holds ~~~FeedTitle~~~. Compare FeedValueHoldingALaterTokenIsExpanded:
         // the title's ~~~FeedLink~~~ is expanded, but this one stays. That shows the feed tokens
         // are replaced one kind at a time in a fixed sequence, title before link and description,
         // so a value can only pick up tokens replaced after its own.
         FeedData f;
         f.Description = "by ~~~FeedTitle~~~";
         return f;
     }(),
     "by ~~~FeedTitle~~~\r\n\r\n"},
    {"ItemValueHoldingALaterTokenIsExpanded", ExportKind::Text,
     "~~~BeginItemsRecord~~~~~~ItemTitle~~~;~~~EndItemsRecord~~~\r\n",
     Feed({{"go ~~~ItemLink~~~", "", "http://a/"}, {"plain ~~~ItemTitle~~~"}}), "go http://a/;plain ~~~ItemTitle~~~;\r\n"},
    {"ValueWithLineBreaksGetsCrLf", ExportKind::Text, kOneLineRecord, Feed(Titled({"a\nb\rc"})), "a\r\nb\r\nc;\r\n"},
    {"NonAsciiSurvives", ExportKind::Html, "~~~FeedTitle~~~\r\n" + kOneLineRecord,
     FeedTitled("Caf\u00e9 \u2014 \u2615", Titled({"\u00fcber", "\U0001F600"})),
     "Caf\u00e9 \u2014 \u2615\r\n\u00fcber;\U0001F600;\r\n"},

    // The item limit.
    {"LimitThreeOfFive", ExportKind::Text, "~~~FeedMaxItems=3~~~\r\n" + kOneLineRecord,
     Feed(Titled({"1", "2", "3", "4", "5"})), "\r\n1;2;3;\r\n"},
    {"LimitZero", ExportKind::Text, "x~~~FeedMaxItems=0~~~y\r\n" + kOneLineRecord, Feed(Titled({"1", "2"})),
     "xy\r\n\r\n"},
    {"LimitAboveTheItems", ExportKind::Text, "~~~FeedMaxItems=999~~~" + kOneLineRecord, Feed(Titled({"1", "2"})),
     "1;2;\r\n"},
    {"LimitNotAWholeNumberIsRemoved", ExportKind::Text, "~~~FeedMaxItems=abc~~~" + kOneLineRecord,
     Feed(Titled({"1", "2"})), "1;2;\r\n"},
    {"LimitEmptyNumberIsRemoved", ExportKind::Text, "~~~FeedMaxItems=~~~" + kOneLineRecord, Feed(Titled({"1", "2"})),
     "1;2;\r\n"},
    {"LimitNegativeEmitsNone", ExportKind::Text, "~~~FeedMaxItems=-1~~~" + kOneLineRecord, Feed(Titled({"1", "2"})),
     "\r\n"},
    {"LimitOfFourDigitsStays", ExportKind::Text, "~~~FeedMaxItems=1000~~~\r\n" + kOneLineRecord,
     Feed(Titled({"1", "2"})), "~~~FeedMaxItems=1000~~~\r\n1;2;\r\n"},
    {"LimitWithoutClosingTildesStays", ExportKind::Text, "~~~FeedMaxItems=1 of them\r\n" + kOneLineRecord,
     Feed(Titled({"1", "2"})), "~~~FeedMaxItems=1 of them\r\n1;2;\r\n"},
    // The closing tildes may be the next marker's, which the limit then takes with it.
    {"LimitClosedByTheNextMarkersTildes", ExportKind::Text, "~~~FeedMaxItems=1\r\n" + kOneLineRecord,
     Feed(Titled({"1", "2"})), std::nullopt},
    {"LimitInOtherCaseIsNoLimit", ExportKind::Text, "~~~feedmaxitems=1~~~\r\n" + kOneLineRecord,
     Feed(Titled({"1", "2"})), "~~~feedmaxitems=1~~~\r\n1;2;\r\n"},
    {"OnlyTheFirstLimitCounts", ExportKind::Text, "~~~FeedMaxItems=1~~~~~~FeedMaxItems=2~~~\r\n" + kOneLineRecord,
     Feed(Titled({"1", "2", "3"})), "~~~FeedMaxItems=2~~~\r\n1;\r\n"},
    {"LimitInsideTheRecordIsRemovedFirst", ExportKind::Text,
     "~~~BeginItemsRecord~~~~~~FeedMaxItems=2~~~~~~ItemTitle~~~;~~~EndItemsRecord~~~\r\n",
     Feed(Titled({"1", "2", "3"})), "1;2;\r\n"},

    // Alternate records.
    {"AlternateForEverySecondItem", ExportKind::Text,
     "~~~BeginItemsRecord~~~(~~~ItemTitle~~~)~~~BeginAlternateItemsRecord~~~[~~~ItemTitle~~~]~~~EndItemsRecord~~~",
     Feed(Titled({"1", "2", "3", "4", "5"})), "(1)[2](3)[4](5)\r\n"},
    {"WithoutAlternateEveryItemUsesTheRecord", ExportKind::Text,
     "~~~BeginItemsRecord~~~(~~~ItemTitle~~~)~~~EndItemsRecord~~~", Feed(Titled({"1", "2", "3"})), "(1)(2)(3)\r\n"},
    {"AlternateMarkerInOtherCaseIsRecordText", ExportKind::Text,
     "~~~BeginItemsRecord~~~~~~ItemTitle~~~~~~beginalternateitemsrecord~~~~~~EndItemsRecord~~~",
     Feed(Titled({"1", "2"})), "1~~~beginalternateitemsrecord~~~2~~~beginalternateitemsrecord~~~\r\n"},

    // Kinds.
    {"HtmlEnclosureToken", ExportKind::Html,
     "~~~BeginItemsRecord~~~~~~ItemEnclosureUrl~~~|~~~EnclosureUrl~~~~~~EndItemsRecord~~~",
     Feed({{"T", "", "", "", "http://e/a.mp3"}}), "http://e/a.mp3|~~~EnclosureUrl~~~\r\n"},
    {"TextEnclosureToken", ExportKind::Text,
     "~~~BeginItemsRecord~~~~~~ItemEnclosureUrl~~~|~~~EnclosureUrl~~~~~~EndItemsRecord~~~",
     Feed({{"T", "", "", "", "http://e/a.mp3"}}), "~~~ItemEnclosureUrl~~~|http://e/a.mp3\r\n"},
    {"HtmlValuesAsStored", ExportKind::Html, "~~~FeedTitle~~~\r\n" + kOneLineRecord,
     FeedTitled("Tom's \"<b>\" & \\", Titled({"x\"y"})), "Tom's \"<b>\" & \\\r\nx\"y;\r\n"},
    {"CsvDoublesQuotes", ExportKind::Csv,
     "\"~~~FeedTitle~~~\",\"~~~FeedImageTitle~~~\"\r\n~~~BeginItemsRecord~~~\"~~~ItemTitle~~~\",\"~~~ItemDescription~~~\","
     "\"~~~ItemLink~~~\",\"~~~ItemGuid~~~\",\"~~~EnclosureUrl~~~\",\"~~~ItemPubDate~~~\"\r\n~~~EndItemsRecord~~~",
     [] {
         // Each value holds a double quote. The expected text shows the feed title and the item
         // title, description, link, guid and enclosure URL with each quote doubled. The image
         // title and item date keep their single quotes, and the template's own quotes are never
         // doubled.
         FeedData f;
         f.Title = "The \"Daily\"";
         f.ImageTitle = "a \"b\"";
         f.Items = {{"Say \"hi\"", "d\"", "l\"", "g\"", "e\"", "p\""}};
         return f;
     }(),
     "\"The \"\"Daily\"\"\",\"a \"b\"\"\r\n\"Say \"\"hi\"\"\",\"d\"\"\",\"l\"\"\",\"g\"\"\",\"e\"\"\",\"p\"\"\r\n\r\n"},
    {"CsvValueWithLineBreak", ExportKind::Csv, "~~~BeginItemsRecord~~~\"~~~ItemDescription~~~\"~~~EndItemsRecord~~~",
     Feed({{"T", "one\ntwo"}}), "\"one\r\ntwo\"\r\n"},
    {"JavaScriptEscapesAndWraps", ExportKind::JavaScript,
     "<h1>~~~FeedTitle~~~</h1>\r\n\r\n~~~BeginItemsRecord~~~<p class=\"i\">~~~ItemTitle~~~</p>\r\n~~~EndItemsRecord~~~",
     FeedTitled("Tom's \\ \"x\"", Titled({"it's", "two\nlines"})),
     "document.write('<h1>Tom\\'s \\\\ \\\"x\\\"</h1>');\r\n"
     "document.write('');\r\n"
     "document.write('<p class=\\\"i\\\">it\\'s</p>');\r\n"
     "document.write('<p class=\\\"i\\\">two');\r\n"
     "document.write('lines</p>');\r\n"
     "document.write('');\r\n"},

    // Values and template text that look like control markers.
    {"FeedValueWithRecordMarkersStaysText", ExportKind::Text,
     "~~~FeedTitle~~~\r\n~~~BeginItemsRecord~~~~~~ItemTitle~~~;~~~EndItemsRecord~~~\r\n",
     FeedTitled("~~~BeginItemsRecord~~~X~~~EndItemsRecord~~~"),
     "~~~BeginItemsRecord~~~X~~~EndItemsRecord~~~\r\nA;B;\r\n"},
    {"FeedValueWithLimitStaysText", ExportKind::Text, "~~~FeedTitle~~~\r\n" + kOneLineRecord,
     FeedTitled("~~~FeedMaxItems=1~~~"), "~~~FeedMaxItems=1~~~\r\nA;B;\r\n"},
    {"FeedValueWithAlternateMarkerStaysText", ExportKind::Text,
     "~~~BeginItemsRecord~~~~~~FeedTitle~~~~~~ItemTitle~~~;~~~EndItemsRecord~~~\r\n",
     FeedTitled("~~~BeginAlternateItemsRecord~~~"),
     "~~~BeginAlternateItemsRecord~~~A;~~~BeginAlternateItemsRecord~~~B;\r\n"},
    {"FeedValueWithPlaceholderMovesNoRecord", ExportKind::Text, "~~~FeedTitle~~~\r\n" + kOneLineRecord + "end\r\n",
     FeedTitled("t~~~ItemsRecord~~~t"), "tt\r\nA;B;\r\nend\r\n"},
    {"ItemValuesWithPlaceholderKeepTheOrder", ExportKind::Text, kOneLineRecord,
     Feed(Titled({"a~~~ItemsRecord~~~a", "b~~~itemsrecord~~~b", "c"})), "aa;bb;c;\r\n"},
    {"ItemValueWithMarkersStaysText", ExportKind::Text, kOneLineRecord,
     Feed(Titled({"~~~EndItemsRecord~~~", "~~~BeginItemsRecord~~~"})),
     "~~~EndItemsRecord~~~;~~~BeginItemsRecord~~~;\r\n"},
    {"PlaceholderInTheRecordTemplateKeepsTheOrder", ExportKind::Text,
     "~~~BeginItemsRecord~~~<~~~ItemTitle~~~~~~ItemsRecord~~~>~~~EndItemsRecord~~~", Feed(Titled({"1", "2", "3"})),
     "<1><2><3>\r\n"},
    {"PlaceholderBeforeTheRecordTakesTheRecords", ExportKind::Text,
     "top ~~~itemsRecord~~~ mid\r\n~~~BeginItemsRecord~~~~~~ItemTitle~~~;~~~EndItemsRecord~~~|end\r\n",
     Feed(Titled({"1", "2"})), "top 1;2; mid\r\n|end\r\n"},
    {"PlaceholderAfterTheRecordIsRemoved", ExportKind::Text,
     "~~~BeginItemsRecord~~~~~~ItemTitle~~~;~~~EndItemsRecord~~~|~~~ITEMSRECORD~~~|\r\n", Feed(Titled({"1", "2"})),
     "1;2;||\r\n"},
};

// Runs every entry of kFillCases as its own test, named by CaseName, under the prefix Tokens.
INSTANTIATE_TEST_SUITE_P(Tokens, FillTemplateTest, testing::ValuesIn(kFillCases), CaseName);

// Records taken apart once and records filled token by token give the same
// output, whatever tokens, tildes and markers the template and the values mix.
TEST(CompiledRecordTest, GivesWhatTheTokenByTokenPassesGive) {
    // Whole tokens, their case variants, stray tildes and token halves such as "Item" and
    // "Title~~~". Joined at random, they can build tokens across piece boundaries and near-tokens
    // that must stay text.
    const std::vector<std::string> pieces = {
        "~~~ItemTitle~~~", "~~~itemtitle~~~", "~~~ItemLink~~~", "~~~ItemDescription~~~", "~~~ItemGuid~~~",
        "~~~ItemPubDate~~~", "~~~ItemPubShortDate~~~", "~~~EnclosureUrl~~~", "~~~ItemEnclosureUrl~~~",
        "~~~FeedTitle~~~", "~~~ItemsRecord~~~", "~~~BeginAlternateItemsRecord~~~", "~", "~~", "~~~", "Item",
        "Title~~~", "Link~~~", "x", " ", "\r\n", "\n", "\"", "'", "\\"};
    // Values that hold tokens, token halves and quote, backslash and line-break characters. These
    // test whether a value can be expanded again or escaped differently by the two paths.
    const std::vector<std::string> values = {"", "a", "~", "~~~ItemLink~~~", "~~~ItemTitle~~~", "Link", "~~~Item",
                                             "Title~~~", "q\"'\\", "l1\nl2", "~~~ItemsRecord~~~"};
    // A fixed seed makes the 3000 generated templates the same on every run, so a failure can be
    // reproduced.
    std::mt19937 random(20040601);
    // Picks a uniform index in [0, size-1]. The list must not be empty, because size() - 1 would
    // wrap around.
    const auto pick = [&](const std::vector<std::string>& from) {
        return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(random)];
    };
    for (int round = 0; round < 3000; ++round) {
        std::string record;
        // From 0 to 12 pieces. Zero gives an empty record between the markers, which both paths
        // must handle the same way.
        const int count = std::uniform_int_distribution<int>(0, 12)(random);
        for (int i = 0; i < count; ++i) record += pick(pieces);
        // The head and tail put plain text on both sides of the record, so the text outside the
        // markers is compared as well.
        const std::string tmpl = "head\r\n~~~BeginItemsRecord~~~" + record + "~~~EndItemsRecord~~~tail";
        FeedData data;
        // Removes the default A, B, C so that each round has exactly the three random items below.
        data.Items.clear();
        for (int i = 0; i < 3; ++i)
            data.Items.push_back({pick(values), pick(values), pick(values), pick(values), pick(values),
                                  "Tue, 01 Jun 2004 10:00:00 GMT"});
        const auto channel = Channel(data);
        // Cycles through the four kinds in turn. The cast assumes the ExportKind enumerators take
        // the values 0 to 3.
        const ExportKind kind = static_cast<ExportKind>(round % 4);
        // This global switch selects how records are filled. It is set off for the reference
        // result and on for the compiled result, and it stays on when the test ends.
        internal::gCompiledRecords = false;
        const std::optional<std::string> byPasses = FillTemplate(*channel, kind, tmpl, kUs);
        internal::gCompiledRecords = true;
        const std::optional<std::string> compiled = FillTemplate(*channel, kind, tmpl, kUs);
        // ASSERT stops at the first difference and prints the template. Later rounds would only
        // repeat the failure.
        ASSERT_EQ(compiled, byPasses) << "template: " << tmpl;
    }
}

// ---- Dates ------------------------------------------------------------------------------

struct DateCase {
    std::string name;
    // The date as stored in the feed, in any of the forms the cases try, or empty or unreadable.
    std::string stored;
    DateForm form;
    std::string expected;
};

std::string DateCaseName(const testing::TestParamInfo<DateCase>& info) { return info.param.name; }

class ExportDateTest : public testing::TestWithParam<DateCase> {};

TEST_P(ExportDateTest, FormatsWithTheLocale) {
    // Formats one stored date under kUs in the requested form and compares the text exactly.
    EXPECT_EQ(FormatExportDate(GetParam().stored, GetParam().form, kUs), GetParam().expected);
}

// The traces show the rules: the clock time is kept as written, so 14:05:09 +0200 prints as
// 2:05:09 PM. Empty or unreadable text gives the zero date, 30 Dec 1899 at midnight. A two-digit
// year "04" reads as 2004 and "85" as 1985. Missing seconds become :00.
const DateCase kDateCases[] = {
    {"LongDate", "Tue, 01 Jun 2004 14:05:09 +0200", DateForm::LongDate, "Tuesday, June 1, 2004"},
    {"ShortDate", "Tue, 01 Jun 2004 14:05:09 +0200", DateForm::ShortDate, "6/1/04"},
    {"LongTimeIgnoresTheZone", "Tue, 01 Jun 2004 14:05:09 +0200", DateForm::LongTime, "2:05:09 PM"},
    {"ShortTime", "Tue, 01 Jun 2004 14:05:09 GMT", DateForm::ShortTime, "2:05 PM"},
    {"EmptyIsTheZeroDate", "", DateForm::LongDate, "Saturday, December 30, 1899"},
    {"EmptyShortDate", "", DateForm::ShortDate, "12/30/99"},
    {"EmptyIsMidnight", "", DateForm::LongTime, "12:00:00 AM"},
    {"UnreadableIsTheZeroDate", "sometime soon", DateForm::ShortDate, "12/30/99"},
    {"MonthBeforeDayAndDashes", "Jun-01-2004", DateForm::LongDate, "Tuesday, June 1, 2004"},
    {"TwoDigitYearBelow80", "1 Jun 04", DateForm::ShortDate, "6/1/04"},
    {"TwoDigitYearFrom80", "1 Jun 85 10:00", DateForm::LongDate, "Saturday, June 1, 1985"},
    {"HoursAndMinutesOnly", "1 Jun 2004 9:07", DateForm::LongTime, "9:07:00 AM"},
};

// Runs each date case as a separate test under the prefix Dates.
INSTANTIATE_TEST_SUITE_P(Dates, ExportDateTest, testing::ValuesIn(kDateCases), DateCaseName);

// The channel date is empty, so all four feed tokens show the zero date. The item's 23:59:58 -0500
// keeps its own clock and day, June 2, with no zone conversion.
TEST(ExportDateTokensTest, EveryDateTokenOfChannelAndItem) {
    FeedData data;
    data.PubDate = "";
    data.Items = {{"T", "", "", "", "", "Wed, 02 Jun 2004 23:59:58 -0500"}};
    const auto channel = Channel(data);
    const std::string tmpl =
        "~~~FeedPubLongDate~~~|~~~FeedPubShortDate~~~|~~~FeedPubLongTime~~~|~~~FeedPubShortTime~~~\r\n"
        "~~~BeginItemsRecord~~~~~~ItemPubLongDate~~~|~~~ItemPubShortDate~~~|~~~ItemPubLongTime~~~|"
        "~~~ItemPubShortTime~~~~~~EndItemsRecord~~~";
    // Csv is used here only as one kind of output. The record has no text after the tokens, so
    // only the final "\r\n" follows the item line.
    EXPECT_EQ(FillTemplate(*channel, ExportKind::Csv, tmpl, kUs),
              "Saturday, December 30, 1899|12/30/99|12:00:00 AM|12:00 AM\r\n"
              "Wednesday, June 2, 2004|6/2/04|11:59:58 PM|11:59 PM\r\n");
}

// The same stored date takes the locale's own patterns: day.month.two-digit-year and a 24-hour
// clock with no AM/PM.
TEST(ExportDateTokensTest, AnotherLocaleGivesItsOwnFormats) {
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(FormatExportDate("01 Jun 2004 14:05:09", DateForm::ShortDate, german), "01.06.04");
    EXPECT_EQ(FormatExportDate("01 Jun 2004 14:05:09", DateForm::LongTime, german), "14:05:09");
}

// ---- Names and encodings --------------------------------------------------------------------

TEST(ExportKindTest, KindsOfFileNamesAndNames) {
    // The kind comes from the extension of the last path component, in any case. A ".js" on a
    // folder name ("folder.js/template") does not count, and an unknown extension gives nullopt.
    EXPECT_EQ(KindOfFileName("/t/Basic.HTM"), ExportKind::Html);
    EXPECT_EQ(KindOfFileName("page.html"), ExportKind::Html);
    EXPECT_EQ(KindOfFileName("a.b/inc.js"), ExportKind::JavaScript);
    EXPECT_EQ(KindOfFileName("x.txt"), ExportKind::Text);
    EXPECT_EQ(KindOfFileName("x.Csv"), ExportKind::Csv);
    EXPECT_EQ(KindOfFileName("x.xml"), std::nullopt);
    EXPECT_EQ(KindOfFileName("folder.js/template"), std::nullopt);
    // KindOfName matches whole kind names in any case. The extension "js" is not a name, so it
    // gives nullopt.
    EXPECT_EQ(KindOfName("JavaScript"), ExportKind::JavaScript);
    EXPECT_EQ(KindOfName("csv"), ExportKind::Csv);
    EXPECT_EQ(KindOfName("js"), std::nullopt);
}

// Valid UTF-8 is kept as it is. Otherwise the bytes are read as Windows-1252, where 0x80 and 0x96
// give the euro sign and the en dash. A UTF-8 byte-order mark is dropped, and the FF FE mark makes
// the rest read as UTF-16 little-endian.
TEST(DecodeTemplateTest, Utf8ElseWindows1252) {
    EXPECT_EQ(DecodeTemplate("caf\xC3\xA9 \xE2\x82\xAC"), "caf\u00e9 \u20ac");
    EXPECT_EQ(DecodeTemplate("caf\xE9 \x80 \x96"), "caf\u00e9 \u20ac \u2013");
    EXPECT_EQ(DecodeTemplate("\xEF\xBB\xBFhead"), "head");
    EXPECT_EQ(DecodeTemplate(std::string("\xFF\xFEh\0i\0", 6)), "hi");
}

// ---- Whole exports ------------------------------------------------------------------------

std::string Slurp(const std::string& path) {
    // Reads in binary mode, so the CRLF line endings are compared exactly. A missing file gives an
    // empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// Writes raw bytes, replacing any file already there, with no newline translation, so each test
// controls the exact template encoding.
void Spit(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

class ExportFeedTest : public testing::Test {
protected:
    // Each test gets its own temporary directory. The final listing in the failure test depends on
    // that directory starting out empty.
    feed::test::TempDir dir;
    // The default channel: feed "News" with items A, B and C.
    std::unique_ptr<feed::TFeedChannel> channel = Channel(FeedData{});
    std::string Path(const char* name) const { return dir.File(name); }
};

TEST_F(ExportFeedTest, WritesTheOutputAsUtf8) {
    // The lone 0xE9 byte is not valid UTF-8, so the whole template is read as Windows-1252. Its
    // lone "\n" line breaks become "\r\n".
    Spit(Path("t.htm"), "<h1>~~~FeedTitle~~~ \xE9</h1>\n~~~BeginItemsRecord~~~<p>~~~ItemTitle~~~</p>\n~~~EndItemsRecord~~~");
    channel->Title = "Caf\u00e9";
    // Both the template value é and the channel title Café must come out as UTF-8. After the three
    // records, only the final "\r\n" is added.
    EXPECT_EQ(ExportFeed(*channel, ExportKind::Html, Path("t.htm"), Path("out.htm"), kUs), ExportStatus::Exported);
    EXPECT_EQ(Slurp(Path("out.htm")), "<h1>Caf\u00e9 \u00e9</h1>\r\n<p>A</p>\r\n<p>B</p>\r\n<p>C</p>\r\n\r\n");
}

TEST_F(ExportFeedTest, FailuresLeaveTheOldOutputAndNoTemporaryFile) {
    // The one valid template, used to reach the output-side failures and the closing successful
    // export.
    Spit(Path("good.txt"), kAlternatingTemplate);
    Spit(Path("bad.txt"), "~~~EndItemsRecord~~~~~~BeginItemsRecord~~~");
    Spit(Path("empty.txt"), "");
    // NUL and other control bytes around a lone token must make FillTemplate refuse the template,
    // not export it.
    Spit(Path("binary.txt"), std::string("\x00\x01\xFF\xFE\x80~~~\x00", 9));
    // The existing output must still read "old" after every failed case below.
    Spit(Path("out.txt"), "old");
    // Set read-only next, so writing to it must fail and its content "kept" must survive.
    Spit(Path("readonly.txt"), "kept");
    ::chmod(Path("readonly.txt").c_str(), 0444);
    // A directory with a template-like name. It must fail both when read as a template and when
    // used as the output.
    fs::create_directory(Path("folder.txt"));
    // Made unwritable below, so the export cannot create a file or a temporary file inside it.
    fs::create_directory(Path("locked"));
    ::chmod(Path("locked").c_str(), 0555);

    struct Case {
        const char* name;
        std::string templ;
        std::string output;
        ExportStatus expected;
    };
    // Template failures come first and use out.txt as the output. The loop therefore checks that a
    // refused or unreadable template leaves the old output untouched.
    const Case cases[] = {
        {"MissingTemplate", Path("none.txt"), Path("out.txt"), ExportStatus::TemplateUnreadable},
        {"TemplateIsAFolder", Path("folder.txt"), Path("out.txt"), ExportStatus::TemplateUnreadable},
        {"EmptyTemplate", Path("empty.txt"), Path("out.txt"), ExportStatus::InvalidTemplate},
        {"BinaryTemplate", Path("binary.txt"), Path("out.txt"), ExportStatus::InvalidTemplate},
        {"MarkersOutOfOrder", Path("bad.txt"), Path("out.txt"), ExportStatus::InvalidTemplate},
        {"OutputInAMissingFolder", Path("good.txt"), Path("missing/out.txt"), ExportStatus::OutputUnwritable},
        {"OutputIsAFolder", Path("good.txt"), Path("folder.txt"), ExportStatus::OutputUnwritable},
        {"EmptyOutputPath", Path("good.txt"), "", ExportStatus::OutputUnwritable},
        {"ReadOnlyOutputFile", Path("good.txt"), Path("readonly.txt"), ExportStatus::OutputUnwritable},
    };
    // SCOPED_TRACE tags any failure with the case name. The second check runs after every case,
    // including those aimed at other outputs.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ExportFeed(*channel, ExportKind::Text, c.templ, c.output, kUs), c.expected);
        EXPECT_EQ(Slurp(Path("out.txt")), "old");
    }
    // The root user ignores permission bits, so this case runs only for other users.
    if (::geteuid() != 0) {
        EXPECT_EQ(ExportFeed(*channel, ExportKind::Text, Path("good.txt"), Path("locked/out.txt"), kUs),
                  ExportStatus::OutputUnwritable);
        // Nothing may be left in the locked folder, not even the output file.
        EXPECT_FALSE(fs::exists(Path("locked/out.txt")));
    }
    ::chmod(Path("locked").c_str(), 0755);
    // Any temporary file that an export left behind would appear in this listing. Sorting makes
    // the comparison independent of directory order.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.Path())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    // Exactly the files and folders the test created itself, so no failure left a stray file.
    EXPECT_EQ(names, (std::vector<std::string>{"bad.txt", "binary.txt", "empty.txt", "folder.txt", "good.txt",
                                               "locked", "out.txt", "readonly.txt"}));
    // The read-only file still holds its first content after the failed write.
    EXPECT_EQ(Slurp(Path("readonly.txt")), "kept");
    // After all the failures, the same output path still works. The good template replaces "old"
    // with the alternating output.
    EXPECT_EQ(ExportFeed(*channel, ExportKind::Text, Path("good.txt"), Path("out.txt"), kUs), ExportStatus::Exported);
    EXPECT_EQ(Slurp(Path("out.txt")), kAlternatingOutput);
}

TEST_F(ExportFeedTest, MessagesOfTheStatuses) {
    // Each status maps to a fixed message, and the comparison checks the exact text, punctuation
    // included.
    EXPECT_STREQ(ExportMessage(ExportStatus::Exported), "Export Successful");
    EXPECT_STREQ(ExportMessage(ExportStatus::InvalidTemplate), "Template not in valid format");
    EXPECT_STREQ(ExportMessage(ExportStatus::TemplateUnreadable), "Can't open template file.");
    EXPECT_STREQ(ExportMessage(ExportStatus::OutputUnwritable), "Can't write to output file");
}

TEST_F(ExportFeedTest, LargeFeedAndLargeTemplate) {
    // 200,000 items through a record of a few lines: every item in order.
    auto big = std::make_unique<feed::TFeedChannel>();
    // Titles "0" to "199999", one item each, pushed in order.
    for (int i = 0; i < 200000; ++i) {
        auto item = std::make_unique<feed::TFeedItem>();
        item->Title = std::to_string(i);
        big->Items.push_back(std::move(item));
    }
    // The record's lone "\n" becomes "\r\n" in each item.
    const auto out = FillTemplate(*big, ExportKind::Text, "~~~BeginItemsRecord~~~~~~ItemTitle~~~\n~~~EndItemsRecord~~~", kUs);
    ASSERT_TRUE(out);
    // Digits of 0 to 199999: 10·1 + 90·2 + 900·3 + 9000·4 + 90000·5 + 100000·6 = 1088890. Each
    // item adds 2 for its "\r\n", and the output's final "\r\n" adds 2 more.
    EXPECT_EQ(out->size(), 1088890u + 2 * 200000 + 2);
    EXPECT_EQ(out->substr(0, 8), "0\r\n1\r\n2\r");
    // The last item's line, then the closing "\r\n" that every output gets.
    EXPECT_EQ(out->substr(out->size() - 10), "199999\r\n\r\n");

    // A 100 MB template without record markers is refused whole.
    Spit(Path("huge.htm"), std::string(100 * 1024 * 1024, 'x') + "~~~FeedTitle~~~");
    EXPECT_EQ(ExportFeed(*channel, ExportKind::Html, Path("huge.htm"), Path("o.htm"), kUs),
              ExportStatus::InvalidTemplate);
    // A refused template must not create the output file at all.
    EXPECT_FALSE(fs::exists(Path("o.htm")));
}

}  // namespace
}  // namespace exporter
