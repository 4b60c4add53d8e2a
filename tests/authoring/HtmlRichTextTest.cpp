// Description HTML to the editor's formatted text and back.
#include "authoring/HtmlRichText.h"

#include <QFont>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace authoring;

namespace {

// Checks the conversion between description HTML and the editor's formatted text in both
// directions. HtmlToRichText writes an RTF string, LoadHtml fills a QTextDocument and a
// TLinkTable, and RichTextToHtml turns that document back into HTML. A table of cases checks all
// three results for each input, and single tests cover link order, link formatting, formatting
// made in the editor and a megabyte input. Two property tests use seeded random descriptions. Body
// strips kRtfHeader and the final brace, so "H...}" keeps only "..."; it returns a marker string
// when either is missing, so a wrong header fails the comparison instead of being cut at the wrong
// place.
QString Body(const QString& rtf) {
    const QString header = QString::fromLatin1(kRtfHeader);
    if (!rtf.startsWith(header) || !rtf.endsWith(QLatin1Char('}'))) return QStringLiteral("<not our RTF>");
    return rtf.mid(header.size(), rtf.size() - header.size() - 1);
}

// The HTML of `html` after a trip through the editor's document.
QString RoundTrip(const QString& html, TLinkTable* table = nullptr) {
    // Each call starts with an empty link table, so no link from an earlier trip can be picked up
    // by RichTextToHtml.
    TLinkTable links;
    QTextDocument doc;
    LoadHtml(html, links, doc);
    // The copy is taken between the two conversions, so a caller sees the table exactly as
    // LoadHtml left it.
    if (table) *table = links;
    return RichTextToHtml(doc, links);
}

// One row of the table; name also becomes the test name, so it must stay a valid identifier.
struct ConversionCase {
    const char* name;
    QString html;
    QString rtfBody;   // between the header and the closing brace
    QString shown;     // the editor's plain text, lines joined by "|"
    QString back;      // RichTextToHtml of the loaded document
};

// Makes failure messages print the case name instead of the raw struct.
void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.name; }

// Paragraph breaks come out of toPlainText as '\n'; turning them into '|' lets "one<br>two" be
// compared as "one|two".
QString Shown(const QTextDocument& doc) { return doc.toPlainText().replace(QLatin1Char('\n'), QLatin1Char('|')); }

const QString kAnchor = QStringLiteral("<a href=\"http://example.org/news\">News</a>");

// Only "<br>" makes a break, and it comes back as "<br>\r\n"; raw CR LF stays in the RTF but is
// neither shown nor written back. &nbsp; becomes a struck space. Colours map to \cf1 to \cf3 and
// links to \cf4, and hex comes back in capitals. Anchors need a double-quoted, non-script href, or
// they stay as text. Closing tags only switch their attribute off, so mis-nested tags survive, an
// unclosed tag is closed and a stray one vanishes.
const ConversionCase kConversions[] = {
    {"Empty", "", "", "", ""},
    {"BreakBetweenWords", "one<br>two", "one\\par two", "one|two", "one<br>\r\ntwo"},
    {"BreakInCapitals", "one<BR>two", "one\\par two", "one|two", "one<br>\r\ntwo"},
    {"RawLineEndIsNoBreak", "one\r\ntwo", "one\r\ntwo", "onetwo", "onetwo"},
    {"NonBreakingSpace", "a&nbsp;b", "a{\\strike  }b", "a b", "a&nbsp;b"},
    {"NonBreakingSpaceInCapitals", "a&NBSP;b", "a{\\strike  }b", "a b", "a&nbsp;b"},
    {"Bold", "x <b>bold</b> y", "x \\b bold\\b0  y", "x bold y", "x <b>bold</b> y"},
    {"ItalicUnderline", "<I>i</I><u>u</U>", "\\i i\\i0 \\ul u\\ulnone ", "iu", "<i>i</i><u>u</u>"},
    {"Colours", "<font color=\"#FF0000\">r</font><font color=\"#00ff00\">g</font><FONT COLOR=\"#0000FF\">b</FONT>",
     "\\cf1 r\\cf0 \\cf2 g\\cf0 \\cf3 b\\cf0 ", "rgb",
     "<font color=\"#FF0000\">r</font><font color=\"#00FF00\">g</font><font color=\"#0000FF\">b</font>"},
    {"RedDirectlyFollowedByBlue", "<font color=\"#FF0000\">red<font color=\"#0000FF\">blue</font>",
     "\\cf1 red\\cf3 blue\\cf0 ", "redblue",
     "<font color=\"#FF0000\">red</font><font color=\"#0000FF\">blue</font>"},
    {"Link", "see " + kAnchor + " now", "see \\cf4 \\ul News\\cf0 \\ulnone  now", "see News now",
     "see " + kAnchor + " now"},
    {"LinkInCapitals", "<A HREF=\"u\">t</A>", "\\cf4 \\ul t\\cf0 \\ulnone ", "t", "<a href=\"u\">t</a>"},
    {"SingleQuotedAnchorIsText", "<a href='http://e.org/'>t</a>", "<a href='http://e.org/'>t</a>",
     "<a href='http://e.org/'>t</a>", "<a href='http://e.org/'>t</a>"},
    {"AnchorWithoutEndIsText", "<a href=\"u\">t", "<a href=\"u\">t", "<a href=\"u\">t", "<a href=\"u\">t"},
    {"ScanGoesOnAfterBrokenAnchor", "<a href=\"u>t</a> <a href=\"v\">w</a>",
     "<a href=\"u>t</a> \\cf4 \\ul w\\cf0 \\ulnone ", "<a href=\"u>t</a> w",
     "<a href=\"u>t</a> <a href=\"v\">w</a>"},
    {"OtherTagsAreText", "<p>x</p><img src=\"a.png\">", "<p>x</p><img src=\"a.png\">", "<p>x</p><img src=\"a.png\">",
     "<p>x</p><img src=\"a.png\">"},
    {"BackslashAndBraces", "a\\b{c}", "a\\\\b\\{c\\}", "a\\b{c}", "a\\b{c}"},
    {"TagsNotNested", "<b><i>x</b>y</i>", "\\b \\i x\\b0 y\\i0 ", "xy", "<b><i>x</b>y</i>"},
    {"BreakInsideBold", "<b>x<br>y</b>", "\\b x\\par y\\b0 ", "x|y", "<b>x<br>\r\ny</b>"},
    {"BreakAfterBold", "<b>x</b><br>y", "\\b x\\b0 \\par y", "x|y", "<b>x</b><br>\r\ny"},
    {"TrailingBreak", "x<br>", "x\\par ", "x|", "x<br>\r\n"},
    {"UpperHalfAndBeyond", "caf\u00e9 \u00a9 \u20ac \u6f22 \U0001F600 \u0100", "caf\u00e9 \u00a9 \u20ac \u6f22 \U0001F600 \u0100",
     "caf\u00e9 \u00a9 \u20ac \u6f22 \U0001F600 \u0100", "caf\u00e9 \u00a9 \u20ac \u6f22 \U0001F600 \u0100"},
    {"TabIsDropped", "a\tb", "a\tb", "a\tb", "ab"},
    {"LessThanTypedAsText", "1 < 2 & 3 > 2", "1 < 2 & 3 > 2", "1 < 2 & 3 > 2", "1 < 2 & 3 > 2"},
    {"UnbalancedTags", "<b><i>x</b></i>", "\\b \\i x\\b0 \\i0 ", "x", "<b><i>x</b></i>"},
    {"UnclosedBold", "<b>x", "\\b x", "x", "<b>x</b>"},
    {"StrayClosing", "x</b>y", "x\\b0 y", "xy", "xy"},
    {"EmptyAddress", "<a href=\"\">t</a>", "\\cf4 \\ul t\\cf0 \\ulnone ", "t", "<a href=\"\">t</a>"},
    {"AnchorWithoutAddressIsText", "<a>t</a>", "<a>t</a>", "<a>t</a>", "<a>t</a>"},
    {"ScriptAddressIsText", "<a href=\"javascript:alert(1)\">t</a>", "<a href=\"javascript:alert(1)\">t</a>",
     "<a href=\"javascript:alert(1)\">t</a>", "<a href=\"javascript:alert(1)\">t</a>"},
    {"HiddenScriptAddressIsText", "<a href=\" Java\tScript:x\">t</a>", "<a href=\" Java\tScript:x\">t</a>",
     "<a href=\" Java\tScript:x\">t</a>", "<a href=\" JavaScript:x\">t</a>"},
    {"QuoteInAddressIsText", "<a href=\"x\"y\">t</a>", "<a href=\"x\"y\">t</a>", "<a href=\"x\"y\">t</a>",
     "<a href=\"x\"y\">t</a>"},
    {"LinkNextToUnderline", "<u>a</u><a href=\"u\">t</a><u>b</u>", "\\ul a\\ulnone \\cf4 \\ul t\\cf0 \\ulnone \\ul b\\ulnone ",
     "atb", "<u>a</u><a href=\"u\">t</a><u>b</u>"},
    {"BoldAroundLink", "<b><a href=\"u\">t</a></b>", "\\b \\cf4 \\ul t\\cf0 \\ulnone \\b0 ", "t", "<a href=\"u\">t</a>"},
};

// Runs once for every row of kConversions.
class ConversionTest : public testing::TestWithParam<ConversionCase> {};

// The RTF and the document use separate link tables, so the two conversions cannot see each
// other's links.
TEST_P(ConversionTest, WritesRtfShowsTextAndComesBack) {
    const ConversionCase& c = GetParam();
    TLinkTable links;
    EXPECT_EQ(Body(HtmlToRichText(c.html, links)), c.rtfBody);
    TLinkTable loaded;
    QTextDocument doc;
    LoadHtml(c.html, loaded, doc);
    EXPECT_EQ(Shown(doc), c.shown);
    EXPECT_EQ(RichTextToHtml(doc, loaded), c.back);
}

// The name generator uses each row's name, so a failure names the case, not its index.
INSTANTIATE_TEST_SUITE_P(HtmlRichText, ConversionTest, testing::ValuesIn(kConversions),
                         [](const auto& info) { return std::string(info.param.name); });

// The header ends with the font-size command and its blank, so text follows it directly and an
// empty description is just the header plus "}".
TEST(HtmlRichText, EmptyDescriptionIsHeaderAndBrace) {
    TLinkTable links;
    EXPECT_EQ(HtmlToRichText("", links), QString::fromLatin1(kRtfHeader) + "}");
    EXPECT_TRUE(QString::fromLatin1(kRtfHeader).endsWith("\\fs20 "));
    QTextDocument empty;
    EXPECT_EQ(RichTextToHtml(empty, links), "");
}

// LoadHtml appends to a table that already holds entries, so "Old" stays first. A link's text
// keeps its characters, backslash included, but drops the tags inside it.
TEST(HtmlRichText, LinksFillTheTableInOrder) {
    TLinkTable links;
    links.Append("Old", "http://old/");
    QTextDocument doc;
    LoadHtml("<a href=\"http://a/\">A</a> and <a href=\"http://b/\">B <b>bold</b> \\x</a>", links, doc);
    EXPECT_EQ(links.LinkTexts, QStringList({"Old", "A", "B bold \\x"}));
    EXPECT_EQ(links.LinkUrls, QStringList({"http://old/", "http://a/", "http://b/"}));
    // Each link run carries its own address in the document.
    QStringList addresses;
    // Walks the fragments of the first block. A link can span several fragments, so a run of
    // neighbouring fragments with the same address is counted once.
    for (auto it = doc.begin().begin(); !it.atEnd(); ++it) {
        const QString address = it.fragment().charFormat().anchorHref();
        if (IsLinkFormat(it.fragment().charFormat()) && (addresses.isEmpty() || addresses.last() != address))
            addresses << address;
    }
    EXPECT_EQ(addresses, QStringList({"http://a/", "http://b/"}));
}

// Bold and italic around a link do not reach the link run, which carries only the link colour and
// underline and comes back as the bare anchor.
TEST(HtmlRichText, LinkRunIsUnderlinedLinkColourOnly) {
    TLinkTable links;
    QTextDocument doc;
    LoadHtml("<b><i>" + kAnchor + "</i></b>", links, doc);
    QTextCursor c(&doc);
    // The cursor format is that of the character before the position, so position 1 reads the
    // first letter of "News".
    c.setPosition(1);
    const QTextCharFormat f = c.charFormat();
    EXPECT_EQ(f.foreground().color(), kLinkColour);
    EXPECT_TRUE(f.fontUnderline());
    EXPECT_EQ(RichTextToHtml(doc, links), kAnchor);
}

// Bold and green italic come out as tags, with closings in the editor's fixed order. The near-red
// character gets no font tag. The struck "x" is written as &nbsp;. Both a new block and a line
// separator give "<br>\r\n". The quote in the link's address is escaped as &quot;.
TEST(HtmlRichText, EditorFormattingWritesTheSubset) {
    // Formatting given in the editor (not loaded): colours count only exactly.
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat bold = PlainFormat();
    bold.setFontWeight(QFont::Bold);
    c.insertText("b", bold);
    QTextCharFormat nearRed = PlainFormat();
    // One step off pure red, so no colour tag may be written for it.
    nearRed.setForeground(QColor(254, 0, 0));
    c.insertText("n", nearRed);
    QTextCharFormat green = PlainFormat();
    green.setForeground(kGreen);
    green.setFontItalic(true);
    c.insertText("g", green);
    QTextCharFormat struck = PlainFormat();
    struck.setFontStrikeOut(true);
    // Strike-out is how the editor marks a non-breaking space, so this character itself is not
    // written.
    c.insertText("x", struck);
    c.insertBlock(QTextBlockFormat(), PlainFormat());
    c.insertText("L", LinkFormat("http://q/?a=\"1\""));
    c.insertText(QString(QChar(QChar::LineSeparator)) + "end", PlainFormat());
    EXPECT_EQ(RichTextToHtml(doc, {}),
              "<b>b</b>n<i><font color=\"#00FF00\">g</i></font>&nbsp;<br>\r\n"
              "<a href=\"http://q/?a=&quot;1&quot;\">L</a><br>\r\nend");
}

// Both runs look like links but carry no address. The first matches the table's single "T" entry
// and gets its address; the second finds no entry and is written as a bare "<a>".
TEST(HtmlRichText, LinkRunWithoutAddressTakesTheTablesEntry) {
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat bare = PlainFormat();
    bare.setForeground(kLinkColour);
    bare.setFontUnderline(true);
    c.insertText("T", bare);
    c.insertText(" ", PlainFormat());
    c.insertText("Z", bare);
    TLinkTable links;
    links.Append("T", "http://t/");
    EXPECT_EQ(RichTextToHtml(doc, links), "<a href=\"http://t/\">T</a> <a>Z</a>");
}

// The piece is already in the editor's form, including mis-nested b and i and the "<p>" text, so
// the whole input must come back unchanged. The loop adds whole pieces only, so html.size() /
// piece.size() is the number of pieces, one link each.
TEST(HtmlRichText, MegabyteDescriptionKeepsItsText) {
    QString html;
    const QString piece = QStringLiteral("Plain text \u00e9\U0001F600 <b>bold <i>both</b> italic</i> <p>para</p> "
                                         "<a href=\"http://e.org/x\">link</a> a&nbsp;b<br>\r\n");
    while (html.size() < 1024 * 1024) html += piece;
    TLinkTable links;
    QTextDocument doc;
    LoadHtml(html, links, doc);
    const QString back = RichTextToHtml(doc, links);
    EXPECT_EQ(back, html);
    EXPECT_EQ(links.Count(), html.size() / piece.size());
}

// --- round trip over generated descriptions -----------------------------------------

// One unit of a generated description: its HTML and what formatting it carries.
struct Unit {
    // struck marks the &nbsp; unit, which the editor holds as struck-out text.
    QString html;
    bool struck = false;
};

// A stretch of units sharing one set of formatting; links carry no bold, italic or underline.
struct Run {
    bool bold = false, italic = false, underline = false;
    int colour = 0;  // 0 none, 1 red, 2 green, 3 blue, 4 link
    QString url;
    std::vector<Unit> units;
};

// The description in the form the editor writes: tags opened and closed in a
// fixed order at each change, every "<br>" followed by CR LF.
QString Canonical(const std::vector<Run>& runs) {
    static const char* kFont[] = {"", "<font color=\"#FF0000\">", "<font color=\"#00FF00\">",
                                  "<font color=\"#0000FF\">"};
    QString out;
    Run prev;
    bool open = false;
    for (const Run& r : runs) {
        // open is false for the first run, so the default prev can never end a link. Two link runs
        // with different addresses end one anchor and start another.
        const bool linkEnds = open && prev.colour == 4 && (r.colour != 4 || r.url != prev.url);
        if (prev.bold && !r.bold) out += "</b>";
        if (prev.italic && !r.italic) out += "</i>";
        if (prev.underline && !r.underline) out += "</u>";
        if (prev.colour >= 1 && prev.colour <= 3 && prev.colour != r.colour) out += "</font>";
        if (linkEnds) out += "</a>";
        if (!prev.bold && r.bold) out += "<b>";
        if (!prev.italic && r.italic) out += "<i>";
        if (!prev.underline && r.underline) out += "<u>";
        if (r.colour >= 1 && r.colour <= 3 && r.colour != prev.colour) out += kFont[r.colour];
        // A new anchor opens when entering link colour or straight after another anchor was ended.
        if (r.colour == 4 && (prev.colour != 4 || linkEnds)) out += "<a href=\"" + r.url + "\">";
        for (const Unit& u : r.units) out += u.html;
        prev = r;
        open = true;
    }
    // Everything still open is closed at the end, in the same order as inside the loop.
    if (prev.bold) out += "</b>";
    if (prev.italic) out += "</i>";
    if (prev.underline) out += "</u>";
    if (prev.colour >= 1 && prev.colour <= 3) out += "</font>";
    if (prev.colour == 4) out += "</a>";
    return out;
}

// Gives 1 to 7 runs and 1 to 5 units per run, since bounded excludes its upper bound. Colour draws
// 0 to 5, and 5 folds into 0, so plain is twice as likely as any colour. Every link gets its own
// address from linkNumber and the run index, so neighbouring links never merge.
std::vector<Run> Generate(QRandomGenerator& rng, int linkNumber) {
    static const QString kPlain[] = {"a", "Z", "7", " ", "\u00e9", "\u20ac", "\U0001F600", "\u6f22",
                                     "\\", "{", "}", "<p>", "</p>", "&amp;", "<img src=\"x.png\">", "'", "\""};
    std::vector<Run> runs;
    const int count = rng.bounded(1, 8);
    for (int i = 0; i < count; ++i) {
        Run r;
        const int colour = rng.bounded(0, 6);
        r.colour = colour == 5 ? 0 : colour;
        if (r.colour == 4) {
            // At most 7 links per round and a step of 10 between rounds keep addresses unique
            // across rounds too.
            r.url = QStringLiteral("http://example.org/%1?q=%2").arg(linkNumber++).arg(i);
        } else {
            r.bold = rng.bounded(2);
            r.italic = rng.bounded(2);
            r.underline = rng.bounded(2);
        }
        const int units = rng.bounded(1, 6);
        for (int k = 0; k < units; ++k) {
            // Picks 18 and 19 give a non-breaking space and a break. Picks 0 to 17 go through %
            // 17, so 17 is another "a". Link text draws only from the first four entries, so it
            // holds no tags, breaks or entities.
            const int pick = rng.bounded(0, 20);
            if (r.colour == 4) r.units.push_back({kPlain[rng.bounded(0, 4)]});
            else if (pick == 18) r.units.push_back({"&nbsp;", true});
            else if (pick == 19) r.units.push_back({"<br>\r\n"});
            else r.units.push_back({kPlain[pick % 17]});
        }
        runs.push_back(r);
    }
    return runs;
}

TEST(HtmlRichTextProperty, EditorFormComesBackUnchanged) {
    // The fixed seed makes every run produce the same 2000 descriptions; the round number in the
    // message finds the failing one.
    QRandomGenerator rng(20261213);
    for (int round = 0; round < 2000; ++round) {
        const QString html = Canonical(Generate(rng, round * 10));
        ASSERT_EQ(RoundTrip(html), html) << "round " << round;
    }
}

TEST(HtmlRichTextProperty, AnyTextSettlesAfterOneTrip) {
    // Tag soup: whatever goes in, one trip gives the editor's form and no
    // visible character is lost. Without anchors that form then stays as it
    // is; with them, an anchor written as text inside a link's text can pair
    // up with a later "</a>" on the next trip.
    static const QString kPieces[] = {"<b>", "</b>", "<I>", "</i>", "<u>", "</U>", "<br>", "<BR>", "&nbsp;",
                                      "<font color=\"#FF0000\">", "<font color=\"#0000ff\">", "</font>",
                                      "<a href=\"u\">", "</a>", "<a>", "x", "yz", " ", "\\", "{", "}", "<",
                                      ">", "&", "\u00a9", "\U0001F600", "<br>\r\n"};
    QRandomGenerator rng(7);
    for (int round = 0; round < 2000; ++round) {
        QString html;
        // Zero pieces is possible, so the empty input is covered too.
        const int n = rng.bounded(0, 25);
        for (int i = 0; i < n; ++i) html += kPieces[rng.bounded(0, int(std::size(kPieces)))];
        const QString once = RoundTrip(html);
        if (!html.contains("<a")) {
            ASSERT_EQ(RoundTrip(once), once) << html.toStdString();
        }
        // Letters and symbols outside the tags all arrive.
        auto visible = [](QString s) {
            for (const char* tag : {"<br>", "<b>", "</b>", "<i>", "</i>", "<u>", "</u>", "</font>", "</a>",
                                    "<font color=\"#ff0000\">", "<font color=\"#0000ff\">", "<a href=\"u\">"})
                s.replace(QString::fromLatin1(tag), "", Qt::CaseInsensitive);
            s.replace("&nbsp;", " ", Qt::CaseInsensitive);
            s.remove('\r');
            s.remove('\n');
            return s;
        };
        ASSERT_EQ(visible(once), visible(html)) << html.toStdString();
    }
}

}  // namespace
