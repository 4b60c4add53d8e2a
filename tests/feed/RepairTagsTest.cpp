// The tag repair: named cases for what it keeps and escapes, and a comparison
// of the linear repair with a plain pass-by-pass version on many texts.

#include "feed/xml/RepairTags.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "feed/text/Dates.h"
#include "feed/text/Encoding.h"
#include "feed/text/TextRoutines.h"
#include "../support/CaseNames.h"

namespace feed {
namespace {
using test_support::operator<<;

using test::CaseName;

// ---- The repair written as one whole-text pass per step --------------------
// Works on code points; kept tags carry two markers outside Unicode in place of
// their brackets, so characters 1 and 2 of the text stay what they are.

using U = std::u32string;
// Both markers lie above 0x10FFFF, the last Unicode code point.
constexpr char32_t kOpen = 0x110001;
constexpr char32_t kClose = 0x110002;

// NextCodePoint moves i past each decoded sequence itself, so the loop has no increment of its
// own.
U ToU(std::string_view s) {
    U out;
    for (size_t i = 0; i < s.size();) out.push_back(NextCodePoint(s, i));
    return out;
}

std::string FromU(const U& u) {
    std::string out;
    for (char32_t c : u) AppendUtf8(out, c);
    return out;
}

// Only ASCII capitals are lowered, by adding 32. Every other code point compares as it is.
char32_t Lower(char32_t c) {
    return (c >= 'A' && c <= 'Z') ? c + 32 : c;
}

// Compares word with t from position at, ignoring ASCII case, so "RSS" matches "rss". The function
// returns false when word would run past the end of t.
bool MatchesNoCase(const U& t, size_t at, std::string_view word) {
    if (at + word.size() > t.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (Lower(t[at + i]) != Lower(static_cast<unsigned char>(word[i]))) return false;
    return true;
}

bool IsWs(char32_t c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A CDATA section or a closed comment at t[i]: its end (just past it, the end
// of the text for an unclosed CDATA section), or npos. One that holds a
// kept-tag mark is none.
struct RefSectionAt {
    // end stays npos when nothing is found. closed is false only for a CDATA section with no
    // "]]>".
    size_t end = U::npos;
    bool cdata = false;
    bool closed = true;
};

// The CDATA opening is matched in any case, so "<![cdata[" counts, while a comment opening must be
// exact. A comment without a later "-->" is not a section at all. Example: "<![CDATA[x]]>" at 0
// finds "]]>" at 10, giving end 13.
RefSectionAt RefSection(const U& t, size_t i) {
    RefSectionAt found;
    if (MatchesNoCase(t, i, "<![CDATA[")) {
        const size_t close = t.find(ToU("]]>"), i + 9);
        found = {close == U::npos ? t.size() : close + 3, true, close != U::npos};
    } else if (t.compare(i, 4, ToU("<!--")) == 0 && t.find(ToU("-->"), i + 4) != U::npos) {
        found = {t.find(ToU("-->"), i + 4) + 3, false, true};
    } else {
        return {};
    }
    // Refusing a section that spans a kept-tag marker keeps a tag already kept by a pass from
    // being swallowed into a section.
    for (size_t k = i; k < found.end; ++k)
        if (t[k] == kOpen || t[k] == kClose) return {};
    return found;
}

// This is step one. Inside each "<...>" with no other "<" before its ">", spaces at both ends are
// dropped, so "< title >" becomes "<title>". A "<" that meets another "<" or the end of the text
// first is copied alone, and scanning resumes just after it.
U RefDropTagBlanks(const U& t) {
    U out;
    size_t i = 0;
    while (i < t.size()) {
        if (t[i] != '<') {
            out.push_back(t[i++]);
            continue;
        }
        // Sections are copied whole, so blanks and brackets inside them are left untouched.
        if (const RefSectionAt section = RefSection(t, i); section.end != U::npos) {
            out.append(t, i, section.end - i);
            i = section.end;
            continue;
        }
        size_t j = i + 1;
        while (j < t.size() && t[j] != '<' && t[j] != '>') ++j;
        if (j == t.size() || t[j] == '<') {
            out.push_back(t[i++]);
            continue;
        }
        // Only plain spaces are trimmed, never tabs or line ends. That is why "</title\n>" keeps
        // its line end.
        U inner = t.substr(i + 1, j - i - 1);
        while (!inner.empty() && inner.front() == ' ') inner.erase(0, 1);
        while (!inner.empty() && inner.back() == ' ') inner.pop_back();
        out += U(1, '<') + inner + U(1, '>');
        i = j + 1;
    }
    return out;
}

// Marks the characters inside CDATA sections and comments, whose markup is
// no markup; the brackets around them are not marked.
std::vector<bool> CdataMask(const U& t) {
    // For a closed section, everything between its first and last character is marked. An unclosed
    // CDATA section is marked to the end of the text. Example: "<![CDATA[x]]>" at 0 has end 13 and
    // last 12, so indexes 1 to 11 are marked. Setting i to last lets the loop resume right after
    // the section.
    std::vector<bool> inside(t.size(), false);
    for (size_t i = 0; i < t.size(); ++i) {
        const RefSectionAt section = RefSection(t, i);
        if (section.end == U::npos) continue;
        const size_t last = section.closed ? section.end - 1 : section.end;
        for (size_t k = i + 1; k < last; ++k) inside[k] = true;
        i = last;
    }
    return inside;
}

// One pass: every start or end tag of one known name.
void RefPass(U& t, const RepairPass& pass, const std::vector<bool>& cdata) {
    // The mask is computed once for all passes. That holds because passes only overwrite
    // characters in place and never shift an index.
    const std::string& name = pass.Name;
    const bool rdf = name == "rdf";
    // Only unmasked "<" and ">" count as brackets. A marker left by an earlier pass is neither, so
    // it never ends a later tag.
    auto bracket = [&](size_t j) { return (t[j] == '<' || t[j] == '>') && !cdata[j]; };
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] != '<' || cdata[i]) continue;
        size_t at = i + 1;
        if (pass.EndTag) {
            if (at >= t.size() || t[at] != '/') continue;
            ++at;
        }
        if (!MatchesNoCase(t, at, name)) continue;
        size_t after = at + name.size();
        // For "rdf:" the whole prefixed name is skipped. A start tag whose name runs straight into
        // "<" or the end of the text is not kept.
        if (rdf && after < t.size() && t[after] == ':') {
            while (after < t.size() && !IsWs(t[after]) && t[after] != '>' && t[after] != '<' && t[after] != '/')
                ++after;
            if (pass.EndTag ? false : (after >= t.size() || t[after] == '<')) continue;
        }
        // An end tag is kept only when nothing but whitespace lies between its name and ">".
        if (pass.EndTag) {
            size_t close = after;
            while (close < t.size() && IsWs(t[close])) ++close;
            if (close >= t.size() || t[close] != '>') continue;
            t[i] = kOpen;
            t[close] = kClose;
        } else {
            // A start tag's name must be followed by whitespace, "/" or ">", so "linkage" is not
            // "link" and "titles" is not "title". The tag then runs to the next real bracket. If
            // that bracket is "<", as in "<link <title>", the start is left as text.
            if (after >= t.size() || !(IsWs(t[after]) || t[after] == '/' || t[after] == '>')) continue;
            size_t j = i + 1;
            while (j < t.size() && !bracket(j)) ++j;
            if (j == t.size() || t[j] == '<') continue;
            t[i] = kOpen;
            t[j] = kClose;
        }
        // The name is rewritten in the pass's own spelling, which turns "<RSS" into "<rss". For
        // "rdf:RDF" only the three letters "rdf" are rewritten.
        for (size_t k = 0; k < name.size(); ++k) t[at + k] = static_cast<unsigned char>(name[k]);
    }
}

// Step seven: "</xml>" goes, outside CDATA sections and comments.
void RefRemoveXmlEnd(U& t, const std::vector<bool>& sections) {
    // ReferenceRepair hands this step a freshly built mask. Once markers exist, a section holding
    // one no longer counts as a section. Matching ignores case, so "</XML>" goes too.
    U out;
    for (size_t i = 0; i < t.size();) {
        if (!sections[i] && MatchesNoCase(t, i, "</xml>")) {
            i += 6;
        } else {
            out.push_back(t[i++]);
        }
    }
    t = out;
}

// Step eight: a CDATA section becomes its escaped content (an "&" before a
// "#" as "&#38;"); an unclosed one loses its opening; comments are passed over whole.
void RefCdata(U& t) {
    // An "&" becomes "&#38;" only when the "#" after it still lies inside the content, that is, k
    // + 1 < end − 3. Otherwise it becomes "&amp;".
    U out;
    for (size_t i = 0; i < t.size();) {
        const RefSectionAt section = RefSection(t, i);
        if (section.end == U::npos) {
            out.push_back(t[i++]);
        } else if (!section.cdata) {
            out.append(t, i, section.end - i);
            i = section.end;
        } else if (!section.closed) {
            // Only the nine-character opening is dropped. The rest runs to the end of the text, so
            // it is copied raw for the escaping step and the loop stops.
            out.append(t, i + 9);
            break;
        } else {
            // Stopping at k + 3 < end leaves out the closing "]]>".
            for (size_t k = i + 9; k + 3 < section.end; ++k) {
                if (t[k] == '&') out += ToU(k + 4 < section.end && t[k + 1] == '#' ? "&#38;" : "&amp;");
                else if (t[k] == '<') out += ToU("&lt;");
                else if (t[k] == '>') out += ToU("&gt;");
                else out.push_back(t[k]);
            }
            i = section.end;
        }
    }
    t = out;
}

// Stands in for a comment while the rest is escaped and the dates are read.
constexpr char32_t kCommentMark = 0x110003;

// Comments are stored in order and each is replaced by one mark. Then every real "<" and ">" is
// escaped. An "&" stays only if a ";" follows within the next seven characters; otherwise "amp;"
// is appended. Apostrophes outside kept tags become "&apos;", and the markers turn back into
// brackets last.
U RefEscape(const U& input, std::vector<U>& comments) {
    U withoutComments;
    for (size_t i = 0; i < input.size();) {
        if (const RefSectionAt section = RefSection(input, i); section.end != U::npos && !section.cdata) {
            comments.push_back(input.substr(i, section.end - i));
            withoutComments.push_back(kCommentMark);
            i = section.end;
        } else {
            withoutComments.push_back(input[i++]);
        }
    }
    U t;
    for (char32_t c : withoutComments) {
        if (c == '<') t += ToU("&lt;");
        else if (c == '>') t += ToU("&gt;");
        else t.push_back(c);
    }
    U out;
    for (size_t i = 0; i < t.size(); ++i) {
        out.push_back(t[i]);
        if (t[i] != '&') continue;
        bool entity = false;
        for (size_t k = i + 1; k < t.size() && k < i + 8; ++k) {
            if (t[k] == ';') entity = true;
            // A comment counts as its opening bracket would once spelled out.
            if (t[k] == kCommentMark) {
                // A mark at distance d from the "&" counts as an entity end when d + 3 < 8. With
                // the mark at d = 4, 7 < 8 counts; at d = 5, 8 does not, so "amp;" is added.
                entity = entity || k - i + 3 < 8;
                break;
            }
        }
        if (!entity) out += ToU("amp;");
    }
    U result;
    // Apostrophes between a kept tag's markers are left alone, which is how single-quoted
    // attributes survive.
    bool inTag = false;
    for (char32_t c : out) {
        if (c == kOpen) inTag = true;
        if (c == kClose) inTag = false;
        if (c == '\'' && !inTag) result += ToU("&apos;");
        else if (c == kOpen) result.push_back('<');
        else if (c == kClose) result.push_back('>');
        else result.push_back(c);
    }
    return result;
}

// Each region between an opening and the next closing tag that is longer than three bytes is
// rewritten. A region holding a comment mark, the byte 0xFE that valid UTF-8 never contains, is
// only trimmed of controls. Searching resumes from p + 1, so each nested opening rewrites its
// region again, after the outer rewrite has already changed it.
std::string RefDates(std::string t, const std::string& open, const std::string& close) {
    size_t p = t.find(open);
    while (p != std::string::npos) {
        const size_t start = p + open.size();
        const size_t q = t.find(close, start);
        // "abc" is exactly three bytes, so the ShortPubDateLeftAlone case keeps it as it is.
        if (q != std::string::npos && q - start > 3) {
            const std::string region = t.substr(start, q - start);
            const std::string normal = region.find('\xFE') == std::string::npos
                                           ? NormalizeRfc822Date(region)
                                           : std::string(TrimControls(region));
            t.replace(start, q - start, normal);
        }
        p = t.find(open, p + 1);
    }
    return t;
}

// The steps run in a fixed order: blanks, tag passes, "</xml>", CDATA, escaping, dates, then the
// comments put back. Because comments return last, neither escaping nor date rewriting ever
// reaches inside them.
std::string ReferenceRepair(std::string_view text) {
    U t = RefDropTagBlanks(ToU(text));
    const std::vector<bool> inCdata = CdataMask(t);
    for (const RepairPass& pass : RepairPasses()) RefPass(t, pass, inCdata);
    RefRemoveXmlEnd(t, CdataMask(t));
    RefCdata(t);
    std::vector<U> comments;
    const U escaped = RefEscape(t, comments);
    std::string s;
    for (char32_t c : escaped) {
        if (c == kCommentMark) s.push_back('\xFE');
        else AppendUtf8(s, c);
    }
    s = RefDates(s, "<pubDate>", "</pubDate>");
    s = RefDates(s, "<lastBuildDate>", "</lastBuildDate>");
    std::string out;
    size_t k = 0;
    // k counts the marks met so far, so each 0xFE byte receives the next stored comment in the
    // order they were taken out.
    for (char c : s) {
        if (c == '\xFE') out += FromU(comments[k++]);
        else out.push_back(c);
    }
    return out;
}

// ---- Named cases ------------------------------------------------------------

struct RepairCase {
    std::string name;
    std::string input;
    std::string expected;
};

// Each expected text must come from both the linear repair and the pass-by-pass version.
// MarkerPrefixEscaped has a blank after "?", so no pass matches "?xml" and the declaration becomes
// text.
const std::vector<RepairCase> kRepairCases = {
    {"CanonicalCaseOfKnownTags", "<RSS VERSION=\"2.0\"><CHANNEL><TITLE>x</TITLE></CHANNEL></RSS>",
     "<rss VERSION=\"2.0\"><channel><title>x</title></channel></rss>"},
    {"BlanksInsideTagsDropped", "< title >x</title >", "<title>x</title>"},
    {"GreaterThanInTextKept", "<description>5 > 3</description>", "<description>5 &gt; 3</description>"},
    {"HtmlInDescriptionBecomesText", "<description>a <b>bold</b> word</description>",
     "<description>a &lt;b&gt;bold&lt;/b&gt; word</description>"},
    {"NamespacedLongerNamesAreUnknown", "<item><content:encoded>x</content:encoded><linkage>y</linkage></item>",
     "<item>&lt;content:encoded&gt;x&lt;/content:encoded&gt;&lt;linkage&gt;y&lt;/linkage&gt;</item>"},
    {"FeedBurnerOrigLinkIsText", "<item><feedburner:origLink>u</feedburner:origLink></item>",
     "<item>&lt;feedburner:origLink&gt;u&lt;/feedburner:origLink&gt;</item>"},
    {"AttributesOfExactKindKept", "<feed version=\"0.3\"><title mode=\"escaped\">t</title></feed>",
     "<feed version=\"0.3\"><title mode=\"escaped\">t</title></feed>"},
    {"SingleQuotedAttributeSurvives", "<guid isPermaLink='false'>g</guid>", "<guid isPermaLink='false'>g</guid>"},
    {"ApostropheInTextEscaped", "<title>it's</title>", "<title>it&apos;s</title>"},
    {"UnclosedLinkStartLeftAndEscaped", "<link <title>t</title>", "&lt;link <title>t</title>"},
    {"TagKeptByEarlierPassDoesNotStopLaterOne", "<link <title>>", "<link <title>>"},
    {"StrayAmpersandEscaped", "<title>a & b &amp; c</title>", "<title>a &amp; b &amp; c</title>"},
    {"CdataMarkersRemovedAndContentEscaped", "<description><![CDATA[<p>hi</p>]]></description>",
     "<description>&lt;p&gt;hi&lt;/p&gt;</description>"},
    {"FeedTagNamesInsideCdataAreText",
     "<item><description><![CDATA[<video><source src='v.mp4'/></video><details><summary>More</summary>"
     "</details>]]></description></item>",
     "<item><description>&lt;video&gt;&lt;source src=&apos;v.mp4&apos;/&gt;&lt;/video&gt;&lt;details&gt;"
     "&lt;summary&gt;More&lt;/summary&gt;&lt;/details&gt;</description></item>"},
    {"CdataContentKeepsItsEscapes", "<description><![CDATA[<code>&lt;br /&gt;</code> & more]]></description>",
     "<description>&lt;code&gt;&amp;lt;br /&amp;gt;&lt;/code&gt; &amp; more</description>"},
    {"StrayCdataEndIsText", "<title>a]]>b</title><description><![CDATA[x]]></description>",
     "<title>a]]&gt;b</title><description>x</description>"},
    {"UnclosedCdataLosesOnlyItsOpening", "<title><![CDATA[x</title>", "<title>x&lt;/title&gt;"},
    {"XmlEndTagInsideCdataKept", "<description><![CDATA[</xml>]]></description>",
     "<description>&lt;/xml&gt;</description>"},
    {"CommentKeptWithKnownTagsInside", "<channel><!-- <item><title>draft</title></item> --><title>t</title></channel>",
     "<channel><!-- <item><title>draft</title></item> --><title>t</title></channel>"},
    {"CommentHoldingAnEndTagKept", "<channel><!-- </channel> --></channel>", "<channel><!-- </channel> --></channel>"},
    {"CommentInsideUntouched", "<title>a<!-- < b > 'q' & </xml> -->b</title>",
     "<title>a<!-- < b > 'q' & </xml> -->b</title>"},
    {"DateInsideCommentUntouched", "<!-- <pubDate> Tue, 01 Jun 2004 10:00:00 GMT </pubDate> --><rss/>",
     "<!-- <pubDate> Tue, 01 Jun 2004 10:00:00 GMT </pubDate> --><rss/>"},
    {"CdataInsideCommentStaysInIt", "<title>t<!-- <![CDATA[x]]> --></title>", "<title>t<!-- <![CDATA[x]]> --></title>"},
    {"CommentInsideCdataIsText", "<title><![CDATA[<!-- x -->]]></title>", "<title>&lt;!-- x --&gt;</title>"},
    {"UnclosedCommentIsText", "<title>a <!-- b</title>", "<title>a &lt;!-- b</title>"},
    {"XmlEndTagRemoved", "<rss></rss></XML>", "<rss></rss>"},
    {"DeclarationKept", "<?xml version=\"1.0\"?><rss/>", "<?xml version=\"1.0\"?><rss/>"},
    {"MarkerPrefixEscaped", "<? xml version=\"1.0\"?>\r\n<rss/>", "&lt;? xml version=\"1.0\"?&gt;\r\n<rss/>"},
    {"RdfRootWithPrefixKept", "<rdf:RDF x=\"1\"><channel></channel></rdf:RDF>",
     "<rdf:RDF x=\"1\"><channel></channel></rdf:RDF>"},
    {"EndTagWithTrailingLineEndKept", "<title>x</title\n>", "<title>x</title\n>"},
    {"ControlCharactersStayThemselves", "<title>a\x01" "b\x02</title>", "<title>a\x01" "b\x02</title>"},
    {"ShortPubDateLeftAlone", "<pubDate>abc</pubDate>", "<pubDate>abc</pubDate>"},
    {"NonDatePubDateTrimmed", "<pubDate>  soon  </pubDate>", "<pubDate>soon</pubDate>"},
    {"EmptyText", "", ""},
};

class RepairTagsTest : public testing::TestWithParam<RepairCase> {};

// A mismatch in the second check shows that the two implementations disagree, apart from whether
// the expected text itself is right.
TEST_P(RepairTagsTest, RepairsAsExpected) {
    const RepairCase& c = GetParam();
    EXPECT_EQ(RepairTags(c.input), c.expected);
    EXPECT_EQ(ReferenceRepair(c.input), c.expected) << "the pass-by-pass version disagrees";
}

INSTANTIATE_TEST_SUITE_P(Repair, RepairTagsTest, testing::ValuesIn(kRepairCases), CaseName<RepairCase>);

// A date with a zone is moved into the local zone at the same instant: 10:00 GMT becomes 12:00
// +0200. A date without a zone is read as local time and gains the offset. Both drop the day's
// leading zero.
TEST(RepairDatesTest, PubDateKeepsItsInstantInLocalTime) {
    test::ScopedTimeZone zone(test::kPlusTwo);
    EXPECT_EQ(RepairTags("<pubDate>Tue, 01 Jun 2004 10:00:00 GMT</pubDate>"),
              "<pubDate>Tue, 1 Jun 2004 12:00:00 +0200</pubDate>");
    EXPECT_EQ(RepairTags("<lastBuildDate>Tue, 01 Jun 2004 10:00:00</lastBuildDate>"),
              "<lastBuildDate>Tue, 1 Jun 2004 10:00:00 +0200</lastBuildDate>");
}

// ---- The linear repair against the passes ------------------------------------

std::string RandomFeedText(std::mt19937& rng) {
    // The tokens mix stray brackets, entities, multibyte and control characters, section openings
    // and closings, and date-shaped texts. Together they hit the edge cases of every step.
    static const std::vector<std::string> kTokens = {
        "<", ">", "< ", " >", "</", "/>", " ", "  ", "\r\n", "\t", "'", "\"", "&", "&amp;", "&#233;", "&x",
        ";", "text", "5 > 3", "a < b", "é", "€", "漢", "😀", "\x01", "\x02", "<![CDATA[", "]]>", "</xml>",
        "</XML>", "<?xml version=\"1.0\"?>", "<? xml version=\"1.0\"?>", "<b>", "</b>", "<br/>",
        "<content:encoded>", "</content:encoded>", "<linkage>", "<rdf:RDF>", "</rdf:RDF>", "<rdf>", "</rdf>",
        " attr=\"v\"", " a='q'", "Tue, 01 Jun 2004 10:00:00 GMT", "2004-06-01T10:00:00Z", "<pubDate>",
        "</pubDate>", "<PUBDATE>", "<lastBuildDate>", "</lastBuildDate>", "<title mode=\"x\">", "<LINK",
        "<link href='u'/>", "<Item>", "</ITEM>", "<url>", "</url>", "<entry>", "</Entry>", "<![cdata[",
        "</title >", "</title\n>", "<channel", "<rss version=\"2.0\">", "</rss>", "<!--", "-->",
        "<!-- <item>x</item> -->", "<!-- </channel> -->", "<!-- <pubDate>x</pubDate> -->"};
    static const std::vector<std::string> kNames = {
        "rss", "channel", "title", "link", "description", "pubDate", "lastBuildDate", "item", "url",
        "guid", "source", "feed", "entry", "summary", "content", "name", "email", "image", "skipHours",
        "hour", "day", "rdf", "?xml", "linkage", "b", "titles"};
    // Each text has 0 to 60 pieces. On average three in four are tokens. The rest are tags of a
    // listed name with random capitals, an optional trailing blank, and a closing ">" three times
    // in four.
    std::uniform_int_distribution<size_t> len(0, 60);
    std::string out;
    const size_t n = len(rng);
    for (size_t i = 0; i < n; ++i) {
        switch (rng() % 4) {
            case 0: {
                std::string name = kNames[rng() % kNames.size()];
                for (char& c : name)
                    if (rng() % 3 == 0) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                out += (rng() % 2 ? "</" : "<") + name + (rng() % 3 == 0 ? " " : "") + (rng() % 4 ? ">" : "");
                break;
            }
            default: out += kTokens[rng() % kTokens.size()]; break;
        }
    }
    return out;
}

TEST(RepairDifferentialTest, LinearRepairMatchesPassesOnGeneratedTexts) {
    test::ScopedTimeZone zone(test::kBerlin);
    // The fixed seed makes every run produce the same 4000 texts. A failure prints the input's
    // number and its text.
    std::mt19937 rng(20261211);
    for (int i = 0; i < 4000; ++i) {
        const std::string text = RandomFeedText(rng);
        ASSERT_EQ(RepairTags(text), ReferenceRepair(text)) << "input #" << i << ": " << text;
    }
}

TEST(RepairDifferentialTest, LinearRepairMatchesPassesOnAWholeFeed) {
    // The whole feed starts with a UTF-8 byte order mark and uses CRLF line ends, mixed-case tag
    // names, CDATA sections and unescaped ampersands.
    const std::string feed =
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<RSS version='2.0'>\r\n<Channel>\r\n"
        "<TITLE>Café & Co</TITLE>\r\n<link>http://example.com/?a=1&b=2</link>\r\n"
        "<description><![CDATA[<p>News <b>today</b></p>]]></description>\r\n"
        "<image><url>http://example.com/logo.png</url><width>88</width></image>\r\n"
        "<item><title>One</title><PubDate>Tue, 01 Jun 2004 10:00:00 GMT</PubDate>"
        "<content:encoded><![CDATA[<div class='x'>5 > 3</div>]]></content:encoded>"
        "<guid isPermaLink='false'>1</guid></item>\r\n</Channel>\r\n</RSS>\r\n";
    EXPECT_EQ(RepairTags(feed), ReferenceRepair(feed));
}

}  // namespace
}  // namespace feed

namespace feed {
namespace {
using test_support::operator<<;

// NestedDates(2, "x") gives "<item><pubDate>x<pubDate>x</pubDate></item>". All openings share one
// closing tag, so each level's region contains every deeper one.
std::string NestedDates(int depth, const std::string& each) {
    std::string text = "<item>";
    for (int i = 0; i < depth; ++i) text += "<pubDate>" + each;
    return text + "</pubDate></item>";
}

TEST(RepairDatesTest, NestedDateTagsAreRewrittenInTurn) {
    test::ScopedTimeZone zone(test::kUtc);
    // With an empty piece the regions are formed by nested tags alone. At depth 1 such a region is
    // empty, so it is left as it is.
    for (const std::string& each : {std::string(" x "), std::string("Tue, 01 Jun 2004 10:00:00 GMT "), std::string("")}) {
        SCOPED_TRACE(each);
        for (int depth : {1, 2, 7, 40, 200}) {  // the deepest regions are too long to be dates
            const std::string text = NestedDates(depth, each);
            EXPECT_EQ(RepairTags(text), ReferenceRepair(text)) << "depth " << depth;
        }
    }
}

TEST(RepairDatesTest, DeeplyNestedDateTagsStayTractable) {
    // Each level's date region holds all deeper ones; rewriting them one after
    // the other must not copy the rest of the text each time.
    const std::string text = NestedDates(200000, " x ");
    // Only the length of the result is checked. The test passes as long as the repair finishes on
    // a text with 200000 nested openings.
    const std::string repaired = RepairTags(text);
    EXPECT_EQ(repaired.size(), text.size() - 200000);  // one blank trimmed at each level
}

}  // namespace
}  // namespace feed
