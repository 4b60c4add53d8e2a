/*
 * Converts the editor's small HTML subset to RTF and then into a QTextDocument, and writes the
 * document back as HTML. HtmlToRichText escapes RTF characters and maps each tag of the subset to
 * a control word. It also lifts accepted <a href> links out into a TLinkTable and marks their text
 * with \cf4. RtfReader rebuilds formatted runs from that RTF, numbering the \cf4 runs in order and
 * looking up each address from firstLink in the same table. HtmlWriter walks the document's
 * fragments and writes tags only where attributes change, filling in a link without an address
 * from the table by its text.
 */
#include "authoring/HtmlRichText.h"

#include <QFont>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include <vector>

namespace authoring {

// HtmlToRichText writes this header before every converted body, and RtfReader skips it in one
// step when a text starts with exactly these characters.
const char* const kRtfHeader =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fswiss\\fprq2\\fcharset0 Arial;}"
    "{\\f1\\fswiss\\fcharset0 Arial;}}{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green255\\blue0;"
    "\\red0\\green0\\blue255;\\red128\\green0\\blue128;}\\viewkind4\\uc1\\pard\\f0\\fs20 ";

// Appends to both lists at once, so a link's text and its address share one index.
void TLinkTable::Append(const QString& text, const QString& url) {
    LinkTexts << text;
    LinkUrls << url;
}

// A linear search: the first of several equal texts wins, and -1 means no match.
int TLinkTable::Find(const QString& text, Qt::CaseSensitivity cs) const {
    for (int i = 0; i < LinkTexts.size(); ++i)
        if (LinkTexts[i].compare(text, cs) == 0) return i;
    return -1;
}

// Each style is set off explicitly rather than left unset, so a run written with this format
// carries no bold, italic, underline or strike.
QTextCharFormat PlainFormat() {
    QTextCharFormat format;
    format.setFontWeight(QFont::Normal);
    format.setFontItalic(false);
    format.setFontUnderline(false);
    format.setFontStrikeOut(false);
    return format;
}

// Starts from the plain format, so only the underline, the link colour and the anchor differ;
// ColourOf recognises a link by this colour alone.
QTextCharFormat LinkFormat(const QString& url) {
    QTextCharFormat format = PlainFormat();
    format.setFontUnderline(true);
    format.setForeground(kLinkColour);
    format.setAnchor(true);
    format.setAnchorHref(url);
    return format;
}

namespace {

// The formatting of a run of text as the conversions see it.
enum Colour { kDefault = 0, kRedColour = 1, kGreenColour = 2, kBlueColour = 3, kLink = 4 };

// Alpha is masked off before comparing, so only the RGB value decides. A colour that matches none
// of the four, or a format with no foreground, counts as default.
Colour ColourOf(const QTextCharFormat& format) {
    if (!format.hasProperty(QTextFormat::ForegroundBrush)) return kDefault;
    const QBrush brush = format.foreground();
    if (brush.style() == Qt::NoBrush) return kDefault;
    const QRgb rgb = brush.color().rgb() & 0xFFFFFF;
    if (rgb == (kRed.rgb() & 0xFFFFFF)) return kRedColour;
    if (rgb == (kGreen.rgb() & 0xFFFFFF)) return kGreenColour;
    if (rgb == (kBlue.rgb() & 0xFFFFFF)) return kBlueColour;
    if (rgb == (kLinkColour.rgb() & 0xFFFFFF)) return kLink;
    return kDefault;
}

}  // namespace

bool IsLinkFormat(const QTextCharFormat& format) { return ColourOf(format) == kLink; }

namespace {

// --- HTML to RTF --------------------------------------------------------------------

struct Token {
    QLatin1StringView html;
    QLatin1StringView rtf;
};

// The tags of the subset; each starts with "<" or "&" and no replacement
// holds either character, so one pass gives what replacing them one after
// the other would.
const Token kTokens[] = {
    {QLatin1StringView("<br>"), QLatin1StringView("\\par ")},
    {QLatin1StringView("<b>"), QLatin1StringView("\\b ")},
    {QLatin1StringView("</b>"), QLatin1StringView("\\b0 ")},
    {QLatin1StringView("<i>"), QLatin1StringView("\\i ")},
    {QLatin1StringView("</i>"), QLatin1StringView("\\i0 ")},
    {QLatin1StringView("<u>"), QLatin1StringView("\\ul ")},
    {QLatin1StringView("</u>"), QLatin1StringView("\\ulnone ")},
    {QLatin1StringView("<font color=\"#FF0000\">"), QLatin1StringView("\\cf1 ")},
    {QLatin1StringView("</font>"), QLatin1StringView("\\cf0 ")},
    {QLatin1StringView("<font color=\"#00FF00\">"), QLatin1StringView("\\cf2 ")},
    {QLatin1StringView("<font color=\"#0000FF\">"), QLatin1StringView("\\cf3 ")},
    {QLatin1StringView("&nbsp;"), QLatin1StringView("{\\strike  }")},
};

// Appends `text` with RTF's special characters escaped and the subset's
// tags (any letter case) turned into control words.
void AppendConverted(QStringView text, QString& out) {
    // Example: "a<B>{x}" becomes "a\b \{x\}", because braces and backslashes are escaped and tags
    // match in any letter case.
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = text[i];
        const char16_t u = ch.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += QLatin1Char('\\');
            out += ch;
            continue;
        }
        if (u == '<' || u == '&') {
            bool matched = false;
            const QStringView rest = text.mid(i);
            for (const Token& token : kTokens) {
                if (rest.startsWith(token.html, Qt::CaseInsensitive)) {
                    out += token.rtf;
                    // Skips the rest of the tag; the loop's own ++i then steps past its last
                    // character.
                    i += token.html.size() - 1;
                    matched = true;
                    break;
                }
            }
            if (matched) continue;
        }
        // A '<' or '&' that starts no known tag falls through to here and is copied as ordinary
        // text.
        out += ch;
    }
}

// An address the editor takes as a link: no double quote in it (it could not
// be written back inside one) and no script to run.
bool AcceptedAddress(QStringView address) {
    if (address.contains(QLatin1Char('"'))) return false;
    QString scheme;
    for (const QChar ch : address) {
        if (ch == QLatin1Char(':')) break;
        if (ch.unicode() <= 32) continue;  // blanks and control characters hide a scheme
        scheme += ch.toLower();
        // Collecting stops after 17 characters, since no refused scheme can match beyond that. An
        // address with no colon is read whole as its scheme, so a bare "data" is refused too.
        if (scheme.size() > 16) break;
    }
    return scheme != QLatin1StringView("javascript") && scheme != QLatin1StringView("vbscript") &&
           scheme != QLatin1StringView("data");
}

// --- RTF to document ----------------------------------------------------------------

}  // namespace

QChar Cp1252Char(int code) {
    static const char16_t kHigh[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    // Codes 128 to 159 come from the 32-entry table, so 0x80 reads kHigh[0]. Every other code
    // keeps only its low byte as a Latin-1 character, so 0xE9 gives U+00E9.
    if (code >= 128 && code < 160) return QChar(kHigh[code - 128]);
    return QChar(static_cast<char16_t>(code & 0xFF));
}

namespace {

// The character styles in force at a point in the RTF; each group saves and restores all of them
// at once through stack_.
struct RunState {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int colour = 0;
    int link = -1;  // number of the link in the text, for the link colour
    bool operator==(const RunState&) const = default;
};

// Reads the control words the conversion writes (and the common ones around
// them) into a document, or only collects the plain text when there is none.
class RtfReader {
public:
    // With doc null the reader only fills plain_; with links null, link runs get no address.
    RtfReader(QStringView rtf, const TLinkTable* links, int firstLink, QTextDocument* doc)
        : rtf_(rtf), links_(links), firstLink_(firstLink), doc_(doc) {}

    void Read();
    const QString& Plain() const { return plain_; }

private:
    void ControlWord(QStringView word, bool hasParameter, int parameter);
    void Append(QChar ch);
    void AppendText(QStringView text);
    void Flush();
    void Break();
    void SkipGroup();
    QTextCharFormat FormatOf(const RunState& state) const;

    QStringView rtf_;
    qsizetype pos_ = 0;
    const TLinkTable* links_;
    // The table index of this text's first link, so link number k in this text reads entry
    // firstLink_ + k.
    int firstLink_;
    QTextDocument* doc_;
    QTextCursor cursor_;
    RunState state_;
    // States are saved at each '{' and restored at its '}'; a '}' with nothing saved leaves the
    // state as it is.
    std::vector<RunState> stack_;
    // Counts \cf4 runs in reading order to number them.
    int linksSeen_ = 0;
    // Characters gathered under pendingState_, which Flush writes as one run.
    QString pending_;
    RunState pendingState_;
    QString plain_;
};

// A link run whose table entry is missing keeps the link colour but loses its anchor and address.
// This later lets HtmlWriter fill in the address by the link's text.
QTextCharFormat RtfReader::FormatOf(const RunState& state) const {
    if (state.colour == kLink) {
        QString url;
        const int entry = firstLink_ + state.link;
        if (links_ && state.link >= 0 && entry < links_->Count()) url = links_->LinkUrls[entry];
        QTextCharFormat format = LinkFormat(url);
        if (!links_ || state.link < 0 || entry >= links_->Count()) {
            format.setAnchor(false);
            format.clearProperty(QTextFormat::AnchorHref);
        }
        format.setFontUnderline(state.underline);
        format.setFontWeight(state.bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(state.italic);
        format.setFontStrikeOut(state.strike);
        return format;
    }
    QTextCharFormat format = PlainFormat();
    format.setFontWeight(state.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(state.italic);
    format.setFontUnderline(state.underline);
    format.setFontStrikeOut(state.strike);
    if (state.colour == kRedColour) format.setForeground(kRed);
    else if (state.colour == kGreenColour) format.setForeground(kGreen);
    else if (state.colour == kBlueColour) format.setForeground(kBlue);
    return format;
}

// Writes the gathered characters as one run in pendingState_'s format; with no document nothing is
// ever gathered.
void RtfReader::Flush() {
    if (pending_.isEmpty()) return;
    if (doc_) cursor_.insertText(pending_, FormatOf(pendingState_));
    pending_.clear();
}

void RtfReader::Append(QChar ch) {
    if (!doc_) {
        plain_ += ch;
        return;
    }
    // A style change closes the current run before this character starts the next one.
    if (!(state_ == pendingState_)) {
        Flush();
        pendingState_ = state_;
    }
    pending_ += ch;
}

void RtfReader::AppendText(QStringView text) {
    if (!doc_) {
        plain_ += text;
        return;
    }
    if (!(state_ == pendingState_)) {
        Flush();
        pendingState_ = state_;
    }
    pending_ += text;
}

void RtfReader::Break() {
    if (!doc_) {
        plain_ += QChar(QChar::ParagraphSeparator);
        return;
    }
    Flush();
    // The new block takes the current character format, which RichTextToHtml later reads back as
    // the formatting of the break before that block.
    cursor_.insertBlock(QTextBlockFormat(), FormatOf(state_));
}

// Called just after a '{' has been consumed, so it starts one level deep. A backslash skips the
// following character, so escaped braces do not change the depth.
void RtfReader::SkipGroup() {
    int depth = 1;
    while (pos_ < rtf_.size() && depth > 0) {
        const QChar ch = rtf_[pos_++];
        if (ch == QLatin1Char('\\')) ++pos_;
        else if (ch == QLatin1Char('{')) ++depth;
        else if (ch == QLatin1Char('}')) --depth;
    }
}

void RtfReader::ControlWord(QStringView word, bool hasParameter, int parameter) {
    // A control word with no parameter, or with a non-zero one, turns its style on: \b and \b1 set
    // bold, and \b0 clears it.
    const bool on = !hasParameter || parameter != 0;
    if (word == u"par" || word == u"line") Break();
    else if (word == u"b") state_.bold = on;
    else if (word == u"i") state_.italic = on;
    else if (word == u"ul") state_.underline = on;
    else if (word == u"ulnone") state_.underline = false;
    else if (word == u"strike") state_.strike = on;
    else if (word == u"plain") {
        state_.bold = state_.italic = state_.underline = state_.strike = false;
    } else if (word == u"cf") {
        // Numbers outside 0 to 4 fall back to default. Example: two \cf4 words give link numbers 0
        // and 1, and any other \cf ends the link.
        const int colour = hasParameter ? parameter : 0;
        state_.colour = colour >= 0 && colour <= kLink ? colour : 0;
        state_.link = state_.colour == kLink ? linksSeen_++ : -1;
    } else if (word == u"tab") AppendText(u"\t");
    else if (word == u"u" && hasParameter) {
        // \uN and its one stand-in character
        const int code = parameter < 0 ? parameter + 65536 : parameter;
        AppendText(QStringView(QString(QChar(static_cast<char16_t>(code)))));
        if (pos_ < rtf_.size() && rtf_[pos_] != QLatin1Char('\\') && rtf_[pos_] != QLatin1Char('{') &&
            rtf_[pos_] != QLatin1Char('}'))
            ++pos_;
    }
}

void RtfReader::Read() {
    if (doc_) {
        // The document is cleared and the cursor gets plain formats, so nothing from the old
        // content carries into the first run.
        doc_->clear();
        cursor_ = QTextCursor(doc_);
        cursor_.setBlockCharFormat(PlainFormat());
        cursor_.setCharFormat(PlainFormat());
    }
    // The header this program writes is skipped in one step.
    const QLatin1StringView header(kRtfHeader);
    if (rtf_.startsWith(header)) {
        pos_ = header.size();
        // This pushed state pairs with the header's opening brace, so the body's final '}' pops it
        // instead of finding an empty stack.
        stack_.push_back(RunState{});
    }
    const qsizetype n = rtf_.size();
    while (pos_ < n) {
        const QChar ch = rtf_[pos_];
        const char16_t u = ch.unicode();
        if (u == '{') {
            ++pos_;
            // Tables and other destinations hold no document text.
            const QStringView rest = rtf_.mid(pos_);
            if (rest.startsWith(u"\\fonttbl") || rest.startsWith(u"\\colortbl") || rest.startsWith(u"\\*") ||
                rest.startsWith(u"\\stylesheet") || rest.startsWith(u"\\info")) {
                // SkipGroup consumes everything up to the matching '}', so no state is pushed for
                // a skipped group.
                SkipGroup();
                continue;
            }
            stack_.push_back(state_);
        } else if (u == '}') {
            ++pos_;
            if (!stack_.empty()) {
                state_ = stack_.back();
                stack_.pop_back();
            }
        } else if (u == '\\') {
            ++pos_;
            if (pos_ >= n) break;
            const QChar next = rtf_[pos_];
            if ((next >= QLatin1Char('a') && next <= QLatin1Char('z')) ||
                (next >= QLatin1Char('A') && next <= QLatin1Char('Z'))) {
                const qsizetype start = pos_;
                while (pos_ < n && ((rtf_[pos_] >= QLatin1Char('a') && rtf_[pos_] <= QLatin1Char('z')) ||
                                    (rtf_[pos_] >= QLatin1Char('A') && rtf_[pos_] <= QLatin1Char('Z'))))
                    ++pos_;
                const QStringView word = rtf_.mid(start, pos_ - start);
                bool hasParameter = false;
                bool negative = false;
                long parameter = 0;
                if (pos_ < n && rtf_[pos_] == QLatin1Char('-')) {
                    negative = true;
                    ++pos_;
                }
                while (pos_ < n && rtf_[pos_].isDigit() && rtf_[pos_].unicode() < 128) {
                    hasParameter = true;
                    // Digits beyond a million are still consumed but no longer added, which keeps
                    // the value in int range; \fs20 gives 20.
                    if (parameter < 1000000) parameter = parameter * 10 + (rtf_[pos_].unicode() - '0');
                    ++pos_;
                }
                // One space after a control word only ends the word and is not text.
                if (pos_ < n && rtf_[pos_] == QLatin1Char(' ')) ++pos_;
                ControlWord(word, hasParameter, static_cast<int>(negative ? -parameter : parameter));
            } else if (next == QLatin1Char('\'')) {
                int value = 0;
                int digits = 0;
                ++pos_;
                // Exactly two hex digits are required: \'e9 gives 0xE9. A lone \'e followed by a
                // non-hex character drops the escape, and that character is then read as text.
                while (digits < 2 && pos_ < n) {
                    const int d = QChar(rtf_[pos_]).isDigit() && rtf_[pos_].unicode() < 128
                                      ? rtf_[pos_].unicode() - '0'
                                      : (rtf_[pos_].toLower() >= QLatin1Char('a') && rtf_[pos_].toLower() <= QLatin1Char('f')
                                             ? rtf_[pos_].toLower().unicode() - 'a' + 10
                                             : -1);
                    if (d < 0) break;
                    value = value * 16 + d;
                    ++digits;
                    ++pos_;
                }
                if (digits == 2) Append(Cp1252Char(value));
            } else {
                ++pos_;
                // Escaped backslashes and braces are literal text, \~ is a no-break space and an
                // escaped line end is a paragraph break; any other symbol is dropped.
                if (next == QLatin1Char('\\') || next == QLatin1Char('{') || next == QLatin1Char('}')) Append(next);
                else if (next == QLatin1Char('~')) Append(QChar(0xA0));
                else if (next == QLatin1Char('\r') || next == QLatin1Char('\n')) Break();
            }
        } else if (u == '\r' || u == '\n') {
            ++pos_;  // raw line ends carry no meaning in RTF
        } else {
            // A run of ordinary characters in one go.
            const qsizetype start = pos_;
            while (pos_ < n) {
                const char16_t c = rtf_[pos_].unicode();
                if (c == '{' || c == '}' || c == '\\' || c == '\r' || c == '\n') break;
                ++pos_;
            }
            AppendText(rtf_.mid(start, pos_ - start));
        }
    }
    // The last gathered run is written only here.
    Flush();
}

// The text a user sees for a piece of RTF body text.
QString PlainTextOf(QStringView rtfBody) {
    // A null table and document make the reader collect plain text only. HtmlToRichText stores
    // this text as the link text that HtmlWriter later matches.
    RtfReader reader(rtfBody, nullptr, 0, nullptr);
    reader.Read();
    return reader.Plain();
}

// --- document to HTML ---------------------------------------------------------------

struct Attributes {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int colour = kDefault;
    bool strike = false;
    // Tells an anchor with an empty address apart from a link with none, which CloseLink fills in
    // from the table.
    bool hasAddress = false;
    QString address;
    bool operator==(const Attributes&) const = default;
};

Attributes AttributesOf(const QTextCharFormat& format) {
    Attributes a;
    a.colour = ColourOf(format);
    if (a.colour == kLink) {
        // A link is underlined link colour and nothing else.
        a.hasAddress = format.hasProperty(QTextFormat::AnchorHref);
        a.address = format.anchorHref();
        return a;
    }
    // Any weight from DemiBold upward counts as bold.
    a.bold = format.fontWeight() >= QFont::DemiBold;
    a.italic = format.fontItalic();
    a.underline = format.fontUnderline();
    a.strike = format.fontStrikeOut();
    return a;
}

class HtmlWriter {
public:
    // used_ holds one flag per table entry, marking entries already given to a link, so two links
    // with the same text take successive entries.
    explicit HtmlWriter(const TLinkTable& links) : links_(links), used_(links.Count(), false) {}

    void Character(const Attributes& now, QChar ch) {
        Switch(now);
        // A struck character stands for a non-breaking space, because loading turns &nbsp; into a
        // struck space.
        if (now.strike) out_ += QLatin1StringView("&nbsp;");
        else out_ += ch;
    }
    void LineBreak(Attributes now) {
        now.strike = false;  // a break is never a space
        Switch(now);
        out_ += QLatin1StringView("<br>");
    }
    QString Finish() {
        if (prev_.bold) out_ += QLatin1StringView("</b>");
        if (prev_.italic) out_ += QLatin1StringView("</i>");
        if (prev_.underline) out_ += QLatin1StringView("</u>");
        if (prev_.colour >= kRedColour && prev_.colour <= kBlueColour) out_ += QLatin1StringView("</font>");
        if (prev_.colour == kLink) CloseLink();
        // Line ends are added only here, after all tags are written, so Switch never sees them;
        // every <br> is followed by CR LF.
        out_.replace(QLatin1StringView("<br>"), QLatin1StringView("<br>\r\n"));
        return out_;
    }

private:
    static bool SameLink(const Attributes& a, const Attributes& b) {
        return a.hasAddress == b.hasAddress && a.address == b.address;
    }

    void Switch(const Attributes& now) {
        // Equal attributes write nothing, so a run of like characters shares one set of tags.
        if (now == prev_) return;
        // A link closes when the text leaves it or moves on to a link with another address.
        const bool linkChanges =
            prev_.colour == kLink && (now.colour != kLink || !SameLink(prev_, now));
        // All closing tags come before any opening one, so a style that stays on is neither closed
        // nor reopened.
        if (prev_.bold && !now.bold) out_ += QLatin1StringView("</b>");
        if (prev_.italic && !now.italic) out_ += QLatin1StringView("</i>");
        if (prev_.underline && !now.underline) out_ += QLatin1StringView("</u>");
        if (prev_.colour >= kRedColour && prev_.colour <= kBlueColour && prev_.colour != now.colour)
            out_ += QLatin1StringView("</font>");
        if (linkChanges) CloseLink();
        if (!prev_.bold && now.bold) out_ += QLatin1StringView("<b>");
        if (!prev_.italic && now.italic) out_ += QLatin1StringView("<i>");
        if (!prev_.underline && now.underline) out_ += QLatin1StringView("<u>");
        if (now.colour != prev_.colour) {
            if (now.colour == kRedColour) out_ += QLatin1StringView("<font color=\"#FF0000\">");
            else if (now.colour == kGreenColour) out_ += QLatin1StringView("<font color=\"#00FF00\">");
            else if (now.colour == kBlueColour) out_ += QLatin1StringView("<font color=\"#0000FF\">");
        }
        if (now.colour == kLink && (prev_.colour != kLink || linkChanges)) OpenLink(now);
        prev_ = now;
    }

    void OpenLink(const Attributes& now) {
        if (now.hasAddress) {
            QString address = now.address;
            // Double quotes in the address become &quot; so the attribute stays closed.
            address.replace(QLatin1Char('"'), QLatin1StringView("&quot;"));
            out_ += QLatin1StringView("<a href=\"") + address + QLatin1StringView("\">");
            openAt_ = -1;
        } else {
            // Completed from the link table when the run is over.
            openAt_ = out_.size();
            out_ += QLatin1StringView("<a>");
        }
    }

    void CloseLink() {
        if (openAt_ >= 0) {
            // The link text is whatever follows the 3-character "<a>" placeholder. The first
            // unused entry with exactly that text supplies the address; if none matches, the bare
            // "<a>" stays.
            const QString text = out_.mid(openAt_ + 3);
            for (int i = 0; i < links_.Count(); ++i) {
                if (!used_[i] && links_.LinkTexts[i] == text) {
                    used_[i] = true;
                    QString address = links_.LinkUrls[i];
                    address.replace(QLatin1Char('"'), QLatin1StringView("&quot;"));
                    out_.replace(openAt_, 3, QLatin1StringView("<a href=\"") + address + QLatin1StringView("\">"));
                    break;
                }
            }
            openAt_ = -1;
        }
        out_ += QLatin1StringView("</a>");
    }

    const TLinkTable& links_;
    std::vector<bool> used_;
    Attributes prev_;
    QString out_;
    qsizetype openAt_ = -1;
};

}  // namespace

QString HtmlToRichText(const QString& html, TLinkTable& links) {
    QString out;
    // Reserves an eighth more than the input plus room for the header, since control words run
    // longer than the tags they replace.
    out.reserve(html.size() + html.size() / 8 + 256);
    out += QLatin1StringView(kRtfHeader);
    // A candidate with no "\"> " after it, no closing </a>, or a refused address is left in place
    // and later converted as ordinary text.
    const QLatin1StringView opening("<a href=\"");
    const QLatin1StringView closing("</a>");
    qsizetype done = 0;  // html before this is in `out`
    qsizetype from = 0;
    while (true) {
        const qsizetype p = html.indexOf(opening, from, Qt::CaseInsensitive);
        if (p < 0) break;
        // from moves on by only one character, so a skipped candidate is still searched for a
        // later opening.
        from = p + 1;
        const qsizetype addressStart = p + opening.size();
        const qsizetype addressEnd = html.indexOf(QLatin1StringView("\">"), addressStart);
        if (addressEnd < 0) continue;
        const qsizetype textStart = addressEnd + 2;
        const qsizetype textEnd = html.indexOf(closing, textStart, Qt::CaseInsensitive);
        if (textEnd < 0) continue;
        const QStringView address = QStringView(html).mid(addressStart, addressEnd - addressStart);
        if (!AcceptedAddress(address)) continue;
        // Everything between the previous link and this one is converted as plain subset HTML.
        AppendConverted(QStringView(html).mid(done, p - done), out);
        QString text;
        AppendConverted(QStringView(html).mid(textStart, textEnd - textStart), text);
        // The table stores the visible text of the link, read back from its converted RTF, so
        // later matching compares what the user sees.
        links.Append(PlainTextOf(text), address.toString());
        // RtfReader numbers each \cf4 in order to find its table entry, and \cf0 ends the link.
        out += QLatin1StringView("\\cf4 \\ul ");
        out += text;
        out += QLatin1StringView("\\cf0 \\ulnone ");
        // Both positions jump past </a>, so the link's HTML is never converted twice.
        done = from = textEnd + closing.size();
    }
    AppendConverted(QStringView(html).mid(done), out);
    // Closes the brace that the header opened.
    out += QLatin1Char('}');
    return out;
}

void LoadRichText(const QString& rtf, const TLinkTable& links, int firstLink, QTextDocument& doc) {
    // Undo is off while loading, so the load itself is not an undoable step. The earlier setting
    // is restored afterwards, and the document counts as unmodified.
    const bool undo = doc.isUndoRedoEnabled();
    doc.setUndoRedoEnabled(false);
    RtfReader reader(rtf, &links, firstLink, &doc);
    reader.Read();
    doc.setUndoRedoEnabled(undo);
    doc.setModified(false);
}

void LoadHtml(const QString& html, TLinkTable& links, QTextDocument& doc) {
    // The count taken before conversion is the index of the first entry HtmlToRichText adds, which
    // LoadRichText uses as firstLink.
    const int first = links.Count();
    LoadRichText(HtmlToRichText(html, links), links, first, doc);
}

QString RichTextToHtml(const QTextDocument& doc, const TLinkTable& links) {
    HtmlWriter writer(links);
    bool firstBlock = true;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        // The break before a block carries the formatting in effect where it was made.
        if (!firstBlock) writer.LineBreak(AttributesOf(block.charFormat()));
        firstBlock = false;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) continue;
            const Attributes attributes = AttributesOf(fragment.charFormat());
            const QString text = fragment.text();
            for (const QChar ch : text) {
                const char16_t u = ch.unicode();
                // Control characters below 32, tabs included, and object replacement characters
                // are dropped from the HTML.
                if (u < 32 || u == QChar::ObjectReplacementCharacter) continue;
                // Line and paragraph separators inside a block also become <br>, taking their
                // fragment's formatting.
                if (u == QChar::LineSeparator || u == QChar::ParagraphSeparator) writer.LineBreak(attributes);
                else writer.Character(attributes, ch);
            }
        }
    }
    return writer.Finish();
}

}  // namespace authoring
