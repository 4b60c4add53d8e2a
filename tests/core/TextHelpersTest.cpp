// Quoting, padding, the description display form, the two renderings of
// XML for the source view, the language list, the version number and the
// document part of web addresses.

#include "core/TextHelpers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/ProgramFolder.h"
#include "feed/FeedModel.h"
#include "../support/CaseNames.h"
#include "../support/TempDir.h"

namespace core {
namespace {
using test_support::operator<<;

// Shared row for the string-in, string-out parameterised suites in this file.
struct TextCase {
    std::string name;
    std::string input;
    std::string expected;
};

// Gives each parameterised instance its row's name; gtest requires these names to be unique and
// made of letters, digits and underscores.
std::string CaseName(const testing::TestParamInfo<TextCase>& info) {
    return info.param.name;
}

// ---- Quotes and zeros ---------------------------------------------------------

TEST(DoubleQuotesTest, DoublesEveryQuote) {
    // Each double quote becomes two, so `say "hi", ""` turns into `say ""hi"", """"`; text without
    // quotes and the empty text pass through.
    EXPECT_EQ(DoubleQuotes(R"(say "hi", "")"), R"(say ""hi"", """")");
    EXPECT_EQ(DoubleQuotes("no quotes"), "no quotes");
    EXPECT_EQ(DoubleQuotes(""), "");
}

// Zeros are added on the left until the text reaches the length; a text already long enough, or a
// zero or negative length, leaves it unchanged.
TEST(PadZerosTest, PadsToLength) {
    struct Case {
        const char* name;
        const char* text;
        int length;
        const char* expected;
    };
    // The last row holds one two-byte UTF-8 character, which counts as one, so length 2 adds a
    // single zero.
    const Case cases[] = {
        {"OneDigit", "5", 2, "05"},
        {"AlreadyLongEnough", "123", 2, "123"},
        {"ExactLength", "12", 2, "12"},
        {"Empty", "", 3, "000"},
        {"ZeroLength", "7", 0, "7"},
        {"NegativeLength", "7", -4, "7"},
        {"CountsCharactersNotBytes", "\xC3\xA9", 2, "0\xC3\xA9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PadZeros(c.text, c.length), c.expected);
    }
}

// ---- Description display form -------------------------------------------------

class NormalizeLineBreaksTest : public testing::TestWithParam<TextCase> {};

// Besides the expected form, a second pass must give the same text, so a description stored in
// display form can be shown again without gaining breaks.
TEST_P(NormalizeLineBreaksTest, Normalizes) {
    const std::string once = NormalizeLineBreaks(GetParam().input);
    EXPECT_EQ(once, GetParam().expected);
    // Showing a description that was stored in display form changes nothing.
    EXPECT_EQ(NormalizeLineBreaks(once), once);
}

// Every line break comes out as lower-case "<br>" followed by CRLF: bare CRLF, lone CR and lone LF
// each become one, while a break tag swallows any run of line ends after it; <P> gives one break
// and </P> two, and other tags stay as they are.
INSTANTIATE_TEST_SUITE_P(
    Descriptions, NormalizeLineBreaksTest,
    testing::ValuesIn(std::vector<TextCase>{
        {"Empty", "", ""},
        {"PlainText", "no breaks here", "no breaks here"},
        {"CrLfBecomesBreak", "a\r\nb", "a<br>\r\nb"},
        {"XhtmlBreak", "x<br />y", "x<br>\r\ny"},
        {"ShortXhtmlBreakUpperCase", "x<BR/>y", "x<br>\r\ny"},
        {"BreakCaseIsLowered", "x<Br>y", "x<br>\r\ny"},
        {"BreakFollowedByCrLfKeepsOneLine", "a<br>\r\nb", "a<br>\r\nb"},
        {"BreakFollowedByLf", "a<BR>\nb", "a<br>\r\nb"},
        {"BreakFollowedByCr", "a<br>\rb", "a<br>\r\nb"},
        {"BreakSwallowsChainOfLineEnds", "a<br>\r\n\r\nb", "a<br>\r\nb"},
        {"LoneCrAndLf", "a\rb\nc", "a<br>\r\nb<br>\r\nc"},
        {"TwoCrLfs", "a\r\n\r\nb", "a<br>\r\n<br>\r\nb"},
        {"Paragraphs", "<P>one</P>two", "<br>\r\none<br>\r\n<br>\r\ntwo"},
        {"OtherTagsUntouched", "<pre>x</pre><b>y</b>", "<pre>x</pre><b>y</b>"},
        {"BreakAtEnd", "end<br/>", "end<br>\r\n"},
    }),
    CaseName);

// ---- Coloured source (RTF) ----------------------------------------------------

const std::string kHeader =
    R"({\rtf1\ansi\ansicpg1252\deff0\deflang1033{\fonttbl{\f0\fswiss\fprq2\fcharset0 Arial;}{\f1\fswiss\fcharset0 Arial;}})"
    R"({\colortbl ;\red255\green0\blue0;\red0\green255\blue0;\red0\green0\blue128;\red128\green0\blue0;\red128\green0\blue128;\red0\green255\blue255;})"
    R"(\viewkind4\uc1\pard\cf0\f0\fs20 )";

// Braces and a backslash in the title exercise the escapes; the text ends without a line break, so
// the last line gets no \par.
const std::string kSmallFeed =
    "<rss version=\"2.0\">\r\n"
    "<channel>\r\n"
    "<title>A {b} \\c</title>\r\n"
    "<item><title>x</title></item>\r\n"
    "<image><url>u</url></image>\r\n"
    "</channel>\r\n"
    "</rss>";

// In colour mode each tag is wrapped in bold and a colour code then reset with \cf0\b0: rss tags
// take colour 4, channel 5, item 1, image 2 and all others 3; each CR is preceded by "\par " and
// the output is closed with "}".
TEST(XmlToRtfTest, ColouredSmallFeed) {
    const std::string expected = kHeader +
                                 "\\b\\cf4 <rss version=\"2.0\">\\cf0\\b0 \\par \r\n"
                                 "\\b\\cf5 <channel>\\cf0\\b0 \\par \r\n"
                                 "\\b\\cf3 <title>\\cf0\\b0 A \\{b\\} \\\\c\\b\\cf3 </title>\\cf0\\b0 \\par \r\n"
                                 "\\b\\cf1 <item>\\cf0\\b0 \\b\\cf3 <title>\\cf0\\b0 x\\b\\cf3 </title>\\cf0\\b0 "
                                 "\\b\\cf1 </item>\\cf0\\b0 \\par \r\n"
                                 "\\b\\cf2 <image>\\cf0\\b0 \\b\\cf3 <url>\\cf0\\b0 u\\b\\cf3 </url>\\cf0\\b0 "
                                 "\\b\\cf2 </image>\\cf0\\b0 \\par \r\n"
                                 "\\b\\cf5 </channel>\\cf0\\b0 \\par \r\n"
                                 "\\b\\cf4 </rss>\\cf0\\b0 }";
    EXPECT_EQ(XmlToRtf(kSmallFeed, true), expected);
}

// Plain mode keeps the escapes and the \par before each CR but writes no colour codes.
TEST(XmlToRtfTest, PlainSmallFeed) {
    const std::string expected = kHeader +
                                 "<rss version=\"2.0\">\\par \r\n"
                                 "<channel>\\par \r\n"
                                 "<title>A \\{b\\} \\\\c</title>\\par \r\n"
                                 "<item><title>x</title></item>\\par \r\n"
                                 "<image><url>u</url></image>\\par \r\n"
                                 "</channel>\\par \r\n"
                                 "</rss>}";
    EXPECT_EQ(XmlToRtf(kSmallFeed, false), expected);
}

// Edge cases: an unclosed tag at the end gets no reset, '<' inside a tag and '>' outside one are
// copied, item with attributes or in upper case keeps colour 3, any tag starting with "rss" gets
// colour 4, and a lone LF also gets a \par.
TEST(XmlToRtfTest, ColourCases) {
    struct Case {
        const char* name;
        std::string input;
        std::string body;
    };
    const Case cases[] = {
        {"Empty", "", ""},
        {"ItemWithAttributesStaysNavy", "<item a=\"1\">", "\\b\\cf3 <item a=\"1\">\\cf0\\b0 "},
        {"RssPrefixIsMaroonWhateverFollows", "<rssx>", "\\b\\cf4 <rssx>\\cf0\\b0 "},
        {"LessThanInsideTagCopied", "<a b=\"<\">", "\\b\\cf3 <a b=\"<\">\\cf0\\b0 "},
        {"GreaterThanOutsideTagCopied", "5 > 3", "5 > 3"},
        {"UnclosedTagAtEnd", "<item", "\\b\\cf3 <item"},
        {"ItemInUpperCaseStaysNavy", "<ITEM>", "\\b\\cf3 <ITEM>\\cf0\\b0 "},
        {"LoneCarriageReturn", "a\rb", "a\\par \rb"},
        {"LineFeedAloneEndsLine", "a\nb", "a\\par \nb"},
        {"EscapesInAttribute", "<a x=\"{\\}\">", "\\b\\cf3 <a x=\"\\{\\\\\\}\">\\cf0\\b0 "},
        // Text that spells a colour code must come out as written.
        {"ColourCodeInAttributeUntouched", "<a x=\"\\cf3 <item>\">",
         "\\b\\cf3 <a x=\"\\\\cf3 <item>\\cf0\\b0 \">"},
        {"Utf8Copied", "<t>\xC3\xA9</t>", "\\b\\cf3 <t>\\cf0\\b0 \xC3\xA9\\b\\cf3 </t>\\cf0\\b0 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(XmlToRtf(c.input, true), kHeader + c.body + "}");
    }
}

// Plain mode doubles the backslash of text that spells a colour code and changes nothing else.
TEST(XmlToRtfTest, PlainKeepsTextThatSpellsColourCodes) {
    EXPECT_EQ(XmlToRtf("\\cf3 <item>", false), kHeader + "\\\\cf3 <item>}");
}

// The rendering done the slow, obvious way: escapes, a character loop, then
// one replace-all per recoloured tag over the whole output.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement that contains the searched text
    // (doubling a backslash) is not replaced again and the loop ends.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string SlowXmlToRtf(std::string xml, bool colour) {
    // Backslashes are doubled first; doing it after the brace steps would double the backslashes
    // those steps add.
    xml = ReplaceAll(xml, "\\", "\\\\");
    xml = ReplaceAll(xml, "{", "\\{");
    xml = ReplaceAll(xml, "}", "\\}");
    std::string out = kHeader;
    bool inTag = false;
    // Every tag gets colour 3 here; the specific colours are put in afterwards by replacing text
    // over the whole output.
    for (const char c : xml) {
        // Only CR gets a \par; with CRLF the LF follows as it is, giving the same "\par \r\n" as
        // XmlToRtf, while a bare LF would not, which is why the random texts have none.
        if (c == '\r') out += "\\par \r";
        else if (colour && c == '<' && !inTag) out += "\\b\\cf3 <", inTag = true;
        else if (colour && c == '>' && inTag) out += ">\\cf0\\b0 ", inTag = false;
        else out += c;
    }
    out += "}";
    // The rss entries have no '>' so any tag beginning with "rss" is recoloured, as XmlToRtf does;
    // the item and image entries need the exact tag, so "<item a=...>" keeps colour 3.
    const std::pair<const char*, const char*> recolour[] = {
        {"\\cf3 <item>", "\\cf1 <item>"},       {"\\cf3 </item>", "\\cf1 </item>"},
        {"\\cf3 <image>", "\\cf2 <image>"},     {"\\cf3 </image>", "\\cf2 </image>"},
        {"\\cf3 <channel>", "\\cf5 <channel>"}, {"\\cf3 </channel>", "\\cf5 </channel>"},
        {"\\cf3 <rss", "\\cf4 <rss"},           {"\\cf3 </rss", "\\cf4 </rss"},
    };
    for (const auto& [from, to] : recolour) out = ReplaceAll(out, from, to);
    return out;
}

// Random texts built from tag pieces; no bare line feeds and no text that
// spells "cf3", where the one-pass rendering is meant to differ.
std::vector<std::string> PieceTexts(const std::vector<std::string>& pieces, int count, unsigned seed) {
    // A fixed seed gives the same texts on every run, so a failing input can be reproduced.
    std::mt19937 random(seed);
    // pieces must not be empty, since size() - 1 would wrap around.
    std::uniform_int_distribution<size_t> pick(0, pieces.size() - 1);
    // Between 0 and 40 pieces per text, so the empty text is among the candidates.
    std::uniform_int_distribution<int> length(0, 40);
    std::vector<std::string> texts;
    for (int t = 0; t < count; ++t) {
        std::string text;
        for (int k = length(random); k > 0; --k) text += pieces[pick(random)];
        texts.push_back(text);
    }
    return texts;
}

// Fragments such as "<", "item", "rss>" and "<item " combine across pieces into whole or broken
// tags, so the one-pass rendering meets tags that no single piece spells.
TEST(XmlToRtfTest, SameAsSlowRendering) {
    const std::vector<std::string> pieces = {
        "<item>", "</item>", "<image>", "</image>", "<channel>", "</channel>", "<rss", "</rss", "<item ",
        "<", ">", "</", "\\", "{", "}", "\r\n", "\r", " ", "x", "item", "rss>", "\xC3\xA9",
    };
    std::vector<std::string> inputs = PieceTexts(pieces, 400, 17);
    inputs.push_back(kSmallFeed);
    for (size_t k = 0; k < inputs.size(); ++k) {
        SCOPED_TRACE("input " + std::to_string(k) + ": " + inputs[k]);
        // ASSERT stops at the first mismatch, so the trace shows a single failing input.
        ASSERT_EQ(XmlToRtf(inputs[k], true), SlowXmlToRtf(inputs[k], true));
        ASSERT_EQ(XmlToRtf(inputs[k], false), SlowXmlToRtf(inputs[k], false));
    }
}

// ---- Indented source ----------------------------------------------------------

class IndentXmlTest : public testing::TestWithParam<TextCase> {};

TEST_P(IndentXmlTest, Indents) {
    EXPECT_EQ(IndentXml(GetParam().input), GetParam().expected);
}

// Each start tag, comment or declaration begins a line indented four spaces per open tag; an end
// tag gets its own line only after another end tag or a self-closing tag; blank-only text between
// tags is dropped and other text is kept whole; every </item> is followed by CRLF and the first
// <item> by an extra line of its indent.
INSTANTIATE_TEST_SUITE_P(
    Layouts, IndentXmlTest,
    testing::ValuesIn(std::vector<TextCase>{
        {"SmallFeed",
         "<?xml version=\"1.0\"?>\r\n<rss version=\"2.0\">\r\n  <channel>\r\n    <title>My  feed</title>\r\n"
         "    <item><title>A</title><link>l</link></item>\r\n    <item><title>B</title></item>\r\n"
         "  </channel>\r\n</rss>\r\n",
         "<?xml version=\"1.0\"?>\r\n"
         "<rss version=\"2.0\">\r\n"
         "    <channel>\r\n"
         "        <title>My  feed</title>\r\n"
         "        \r\n"
         "        <item>\r\n"
         "            <title>A</title>\r\n"
         "            <link>l</link>\r\n"
         "        </item>\r\n"
         "\r\n"
         "        <item>\r\n"
         "            <title>B</title>\r\n"
         "        </item>\r\n"
         "\r\n"
         "    </channel>\r\n"
         "</rss>"},
        {"CompactFeedOnOneLine", "<rss><channel><item><title>t</title></item></channel></rss>",
         "<rss>\r\n    <channel>\r\n        \r\n        <item>\r\n            <title>t</title>\r\n"
         "        </item>\r\n\r\n    </channel>\r\n</rss>"},
        {"Empty", "", ""},
        {"TextOnlyStaysAsItIs", "  a \t b  ", "  a \t b  "},
        {"ControlCharactersInTextStay", "<a>x\x01y\tz</a>", "<a>x\x01y\tz</a>"},
        {"TextBeforeATagKeepsItsBlank", "<a>text <b>bold</b></a>", "<a>text \r\n    <b>bold</b>\r\n</a>"},
        {"LinesOfTextKeepTheirBreaksAndBlanks", "<a><d>one&lt;br&gt;\r\ntwo\r\n  three</d></a>",
         "<a>\r\n    <d>one&lt;br&gt;\r\ntwo\r\n  three</d>\r\n</a>"},
        {"CdataIsText", "<a><![CDATA[<b> x </b>]]></a>", "<a><![CDATA[<b> x </b>]]></a>"},
        {"MarkupInACommentIsTheComments", "<a><!-- <b> --></a>", "<a>\r\n    <!-- <b> --></a>"},
        {"TagsKeepTheirInsides", "<a  x=\"1\r\n2\"><b>t</b></a>", "<a  x=\"1\r\n2\">\r\n    <b>t</b>\r\n</a>"},
        {"DeclarationAndCommentDoNotIndent", "<?xml?><!--c--><a><b>x</b></a>",
         "<?xml?>\r\n<!--c-->\r\n<a>\r\n    <b>x</b>\r\n</a>"},
        {"CommentBeforeEndTagKeepsLine", "<a><!--c--></a>", "<a>\r\n    <!--c--></a>"},
        {"StrayEndTagsNeverIndentNegatively", "</a></b><c>", "</a></b>\r\n<c>"},
        {"FirstTagIsItem", "<item><title>t</title></item>",
         "\r\n<item>\r\n    <title>t</title>\r\n</item>\r\n"},
        {"TextBeforeFirstItem", "abc<item>x</item>", "abc\r\n<item>x</item>\r\n"},
        {"SelfClosingTagKeepsDepth", "<a><b/><c>x</c></a>", "<a>\r\n    <b/>\r\n    <c>x</c>\r\n</a>"},
        {"ItemWithAttributesGetsNoBlankLineBefore", "<a><item x=\"1\">t</item></a>",
         "<a>\r\n    <item x=\"1\">t</item>\r\n\r\n</a>"},
        {"LessThanAtEnd", "a<", "a<"},
    }),
    CaseName);

// The same rules the slow way: the text cut into pieces first, then the pieces laid out.
std::string SlowIndentXml(const std::string& xml) {
    // markup is true for tags and comments; text and CDATA sections are false.
    struct Piece {
        std::string text;
        bool markup;
    };
    std::vector<Piece> pieces;
    for (size_t i = 0; i < xml.size();) {
        // An unclosed CDATA section, comment or tag runs to the end of the input.
        size_t end = xml.size();
        bool markup = false;
        // CDATA is tested before comments and tags because it also starts with '<', and it is kept
        // as text, so markup inside it is not laid out.
        if (xml.compare(i, 9, "<![CDATA[") == 0) {
            const size_t close = xml.find("]]>", i + 9);
            if (close != std::string::npos) end = close + 3;
        } else if (xml.compare(i, 4, "<!--") == 0) {
            markup = true;
            const size_t close = xml.find("-->", i + 4);
            if (close != std::string::npos) end = close + 3;
        } else if (xml[i] == '<') {
            markup = true;
            // A tag ends at the first '>', even inside a quoted value; line breaks inside the tag
            // stay in it.
            const size_t close = xml.find('>', i + 1);
            if (close != std::string::npos) end = close + 1;
        } else {
            end = xml.find('<', i);
            if (end == std::string::npos) end = xml.size();
        }
        const std::string text = xml.substr(i, end - i);
        // Adjacent text pieces (text next to CDATA) are joined so the blank-only check below sees
        // the whole run.
        if (!markup && !pieces.empty() && !pieces.back().markup) pieces.back().text += text;
        else pieces.push_back({text, markup});
        i = end;
    }
    std::string out;
    int depth = 0;
    // True when the last markup was an end tag or a self-closing tag; only then does the next end
    // tag take its own line.
    bool previousEnd = false;
    bool firstBreak = true;  // the line break before the first tag is left out
    size_t firstItem = std::string::npos;
    // Writes CRLF (except before the very first markup) and four spaces per depth, with a negative
    // depth from stray end tags counted as zero.
    const auto newLine = [&] {
        if (!firstBreak) out += "\r\n";
        firstBreak = false;
        out += std::string(static_cast<size_t>(std::max(depth, 0) * 4), ' ');
    };
    for (const Piece& piece : pieces) {
        const std::string& t = piece.text;
        if (!piece.markup) {
            // Text with anything besides blanks is copied whole, surrounding blanks included,
            // without starting a line.
            if (t.find_first_not_of(" \t\r\n") != std::string::npos) out += t;
            continue;
        }
        if (t.size() > 1 && t[1] == '/') {
            // Depth drops before the line is started so an end tag lines up with its start tag.
            --depth;
            if (previousEnd) newLine();
            previousEnd = true;
        } else {
            newLine();
            // Only the exact "<item>" marks the first item; "<item x=...>" does not, so it gets no
            // extra line before it.
            if (t == "<item>" && firstItem == std::string::npos) firstItem = out.size();
            const bool empty = t.size() >= 2 && t.compare(t.size() - 2, 2, "/>") == 0;
            // Declarations "<?", comments and "<!" forms and self-closing tags leave the depth
            // alone; a lone "<" at the end counts as a start tag.
            if (t.size() < 2 || (t[1] != '?' && t[1] != '!' && !empty)) ++depth;
            // Comments and declarations set this false, so an end tag right after a comment stays
            // on the comment's line.
            previousEnd = empty;
        }
        out += t;
        // With the next newLine this gives a blank line after each item.
        if (t == "</item>") out += "\r\n";
    }
    // Inserts CRLF plus as many spaces as stand before the first "<item>", giving "        \r\n
    // <item>" at depth 2, or a bare leading CRLF when <item> is the first tag.
    if (firstItem != std::string::npos) {
        size_t blanks = 0;
        while (blanks < firstItem && out[firstItem - blanks - 1] == ' ') ++blanks;
        out.insert(firstItem, "\r\n" + std::string(blanks, ' '));
    }
    return out;
}

// Seed 23 fixes the 400 random texts; the pieces include CDATA and comment halves so they open in
// one piece and close in another.
TEST(IndentXmlSlowTest, SameAsStepByStep) {
    const std::vector<std::string> pieces = {
        "<item>", "</item>", "<a>", "</a>", "<b x=\"1\">", "</b>", "<?p?>", "<!--c-->", "<", "</", ">", "/>",
        " ", "  ", "\r\n", "\t", "x", "item", "\xC3\xA9", "<![CDATA[", "]]>", "<!--", "-->",
    };
    const std::vector<std::string> inputs = PieceTexts(pieces, 400, 23);
    for (size_t k = 0; k < inputs.size(); ++k) {
        SCOPED_TRACE("input " + std::to_string(k) + ": " + inputs[k]);
        ASSERT_EQ(IndentXml(inputs[k]), SlowIndentXml(inputs[k]));
    }
}

TEST(SourceRenderingTest, LetsTheWindowPaintAfterEachPass) {
    int pumps = 0;
    // Counts how often the renderings call the installed event pump.
    feed::SetEventPump([&pumps] { ++pumps; });
    XmlToRtf("<a>x</a>", true);
    EXPECT_GE(pumps, 1);
    pumps = 0;
    IndentXml("<a>x</a>");
    EXPECT_GE(pumps, 1);
    // Resets the pump so later calls do not reach the counter, which ends with this test.
    feed::SetEventPump(nullptr);
}

// ---- Language list ------------------------------------------------------------

class LanguageCodesTest : public testing::Test {
protected:
    // LanguageCodes and the program folder are global, so each test clears them to keep its list
    // from reaching the next test.
    void TearDown() override {
        LanguageCodes.clear();
        SetProgramFolder("");
    }
    // Writes the bytes into the temporary folder and returns the file's path.
    std::string Write(const std::string& name, const std::string& bytes) { return dir_.File(name, bytes); }
    test_support::TempDir dir_;
    // dir_ is declared before this reference, so it is built first and Path() is ready when
    // folder_ binds to it.
    const std::filesystem::path& folder_ = dir_.Path();
};

// The lookup ignores the code's case, returns the first matching line, needs the code to follow
// the colon whole ("us" finds nothing, "en" finds "English: en" and not an en-us line), and gives
// "" when nothing matches.
TEST_F(LanguageCodesTest, LookUpLineOfCode) {
    LanguageCodes = {"English (United States): en-us", "English: en", "German (Switzerland): de-ch",
                     "Second English (United States): en-us", "x"};
    struct Case {
        const char* name;
        const char* code;
        const char* expected;
    };
    const Case cases[] = {
        {"UpperCaseCode", "EN-US", "English (United States): en-us"},
        {"FirstMatchWins", "en-us", "English (United States): en-us"},
        {"ShortCodeNeedsColonBefore", "en", "English: en"},
        {"PartOfCodeIsNoMatch", "us", ""},
        {"UnknownCode", "xx", ""},
        {"CodeLongerThanLines", "a-very-long-code-indeed-longer-than-any-line", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LanguageLineOfCode(c.code), c.expected);
    }
}

// The code is the text after the first colon, trimmed and lowered; a line without a colon is taken
// as a bare code, and a colon later in the code is kept.
TEST(CodeOfLanguageLineTest, TakesTrimmedLowerCodeAfterFirstColon) {
    struct Case {
        const char* name;
        const char* line;
        const char* expected;
    };
    const Case cases[] = {
        {"ListLine", "English (United States): EN-US ", "en-us"},
        {"BareCode", " en-GB", "en-gb"},
        {"FirstColonCounts", "a: b:c", "b:c"},
        {"Empty", "", ""},
        {"NothingAfterColon", "Name:", ""},
        {"NonAsciiNameKept", "Fran\xC3\xA7" "ais: FR", "fr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CodeOfLanguageLine(c.line), c.expected);
    }
}

// Loading from the program folder skips lines that are empty or blank and trims trailing blanks
// from the rest.
TEST_F(LanguageCodesTest, LoadsLinesFromProgramFolder) {
    Write("LanguageCodes.txt", "English: en\r\n\r\nFran\xC3\xA7" "ais (France): fr-fr  \r\n \r\nGerman: de");
    SetProgramFolder(folder_.string());
    LoadLanguageCodes();
    EXPECT_EQ(LanguageCodes,
              (std::vector<std::string>{"English: en", "Fran\xC3\xA7" "ais (France): fr-fr", "German: de"}));
    EXPECT_EQ(LanguageLineOfCode("FR-FR"), "Fran\xC3\xA7" "ais (France): fr-fr");
}

// A UTF-8 byte order mark is dropped and LF alone ends a line, as CRLF does.
TEST_F(LanguageCodesTest, ReadsByteOrderMarkAndLoneLineFeeds) {
    const std::string path = Write("codes.txt", "\xEF\xBB\xBF" "English: en\nGerman: de\n");
    LoadLanguageCodesFrom(path);
    EXPECT_EQ(LanguageCodes, (std::vector<std::string>{"English: en", "German: de"}));
}

// A single high byte that is not valid UTF-8 is taken from a one-byte code page and stored in its
// two-byte UTF-8 form.
TEST_F(LanguageCodesTest, ReadsOlderCodePageFile) {
    const std::string path = Write("codes.txt", "Fran\xE7" "ais: fr\r\n");
    LoadLanguageCodesFrom(path);
    EXPECT_EQ(LanguageCodes, (std::vector<std::string>{"Fran\xC3\xA7" "ais: fr"}));
}

// A missing file empties the list instead of keeping the stale entry.
TEST_F(LanguageCodesTest, MissingFileLeavesListEmpty) {
    LanguageCodes = {"stale: xx"};
    SetProgramFolder(folder_.string());
    LoadLanguageCodes();
    EXPECT_TRUE(LanguageCodes.empty());
    EXPECT_EQ(LanguageLineOfCode("xx"), "");
}

// A folder at the file's path also leaves an empty list without failing.
TEST_F(LanguageCodesTest, FolderInPlaceOfFileLeavesListEmpty) {
    std::filesystem::create_directories(folder_ / "LanguageCodes.txt");
    SetProgramFolder(folder_.string());
    LoadLanguageCodes();
    EXPECT_TRUE(LanguageCodes.empty());
}

// For every line of the shipped list, the line found by its code must carry the same code; a
// repeated code finds its first line, which has that code too.
TEST_F(LanguageCodesTest, ShippedListFindsEveryCode) {
    LoadLanguageCodesFrom(QUORVANE_SOURCE_DIR "/resources/program/LanguageCodes.txt");
    ASSERT_FALSE(LanguageCodes.empty());
    EXPECT_EQ(LanguageLineOfCode("EN-US"), "English (United States): en-us");
    for (const std::string& line : LanguageCodes) {
        SCOPED_TRACE(line);
        const std::string code = CodeOfLanguageLine(line);
        EXPECT_FALSE(code.empty());
        const std::string found = LanguageLineOfCode(code);
        EXPECT_EQ(CodeOfLanguageLine(found), code);
    }
}

// ---- Version and addresses ----------------------------------------------------

TEST(VersionNumberTextTest, FourNumbersOfThisRelease) {
    // Pins the exact four-part text, so changing the release number means changing this test.
    EXPECT_EQ(VersionNumberText(), "1.0.2.0");
}

class UrlDocumentTest : public testing::TestWithParam<TextCase> {};

TEST_P(UrlDocumentTest, TakesLastPathSegment) {
    EXPECT_EQ(UrlDocument(GetParam().input), GetParam().expected);
}

// Gives the last path segment; query and fragment are dropped first, so a slash there is no path;
// host-only, root and folder addresses give "", backslashes count as separators and percent codes
// are kept.
INSTANTIATE_TEST_SUITE_P(
    Addresses, UrlDocumentTest,
    testing::ValuesIn(std::vector<TextCase>{
        {"FeedFile", "http://www.example.com/feeds/news.xml", "news.xml"},
        {"QueryAndFragmentDropped", "https://example.com/a/b/rss.php?id=3#top", "rss.php"},
        {"HostOnly", "http://example.com", ""},
        {"RootPath", "http://example.com/", ""},
        {"FolderPath", "http://example.com/dir/", ""},
        {"SlashInQueryIsNoPath", "http://example.com?x=/y.xml", ""},
        {"SlashInFragmentIsNoPath", "http://example.com/a.xml#part/two", "a.xml"},
        {"UserAndPort", "ftp://user:pw@host:21/pub/feed.xml", "feed.xml"},
        {"NoScheme", "www.example.com/feed.xml", "feed.xml"},
        {"FileNameOnly", "feed.xml", "feed.xml"},
        {"SchemeRelative", "//cdn.example.com/f.xml", "f.xml"},
        {"Backslashes", "C:\\feeds\\my.xml", "my.xml"},
        {"EncodedCharactersKept", "http://example.com/my%20feed.xml", "my%20feed.xml"},
        {"Empty", "", ""},
    }),
    CaseName);

}  // namespace
}  // namespace core
