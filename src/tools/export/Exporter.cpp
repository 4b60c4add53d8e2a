#include "Exporter.h"
#include "Exporter_p.h"

#include <QDate>
#include <QTime>
#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <vector>

#include "feed/FeedModel.h"
#include "feed/text/Dates.h"
#include "feed/text/Encoding.h"
#include "feed/text/Scan.h"
#include "feed/text/TextRoutines.h"

namespace exporter {

namespace internal {
bool gCompiledRecords = true;
}

namespace {

constexpr size_t npos = std::string::npos;

constexpr std::string_view kMaxItems = "~~~FeedMaxItems=";
constexpr std::string_view kBeginRecord = "~~~BeginItemsRecord~~~";
constexpr std::string_view kBeginAlternate = "~~~BeginAlternateItemsRecord~~~";
constexpr std::string_view kEndRecord = "~~~EndItemsRecord~~~";
constexpr std::string_view kPlaceholder = "~~~ItemsRecord~~~";
constexpr std::string_view kTilde3 = "~~~";
// The item limit's closing tildes count only when they start fewer than this
// many characters after the limit token's start (a number of three characters at most).
constexpr size_t kMaxItemsReach = 20;
// Items filled between two turns of the event pump, so a window stays painted.
constexpr size_t kItemsPerPump = 4096;

// --- Finding tokens ----------------------------------------------------------------------

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

// True when `text` at `at` holds `token` in any letter case (ASCII).
bool MatchesNoCase(std::string_view text, size_t at, std::string_view token) {
    if (text.size() - at < token.size()) return false;
    for (size_t k = 0; k < token.size(); ++k)
        if (Lower(text[at + k]) != Lower(token[k])) return false;
    return true;
}

// The first place at or after `from` where `token` (which starts with a tilde)
// stands in any letter case, or npos.
size_t FindNoCase(std::string_view text, std::string_view token, size_t from) {
    const size_t n = token.size();
    while (from + n <= text.size()) {
        const void* hit = std::memchr(text.data() + from, '~', text.size() - n - from + 1);
        if (!hit) return npos;
        const size_t at = static_cast<size_t>(static_cast<const char*>(hit) - text.data());
        if (MatchesNoCase(text, at, token)) return at;
        from = at + 1;
    }
    return npos;
}

// Every line break (CR LF, CR or LF) as CR LF.
std::string CrLfBreaks(std::string_view text) {
    std::string out;
    static constexpr char kBreaks[] = {'\r', '\n'};
    size_t from = 0;
    for (size_t i = feed::FindAnyOf(text.data(), 0, text.size(), kBreaks); i < text.size();
         i = feed::FindAnyOf(text.data(), from, text.size(), kBreaks)) {
        if (out.empty()) out.reserve(text.size() + text.size() / 16 + 2);
        out.append(text, from, i - from);
        out += "\r\n";
        from = i + ((text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1);
    }
    if (from == 0) return std::string(text);
    out.append(text, from, npos);
    return out;
}

// The template as lines, each followed by CR LF.
std::string TemplateLines(std::string_view text) {
    std::string out = CrLfBreaks(text);
    if (!out.empty() && out.back() != '\n') out += "\r\n";
    return out;
}

// --- The document before the items: text with a mark on every character a value put there ----

// Control markers count only where the template writes them; `fromValue`
// marks the characters that came from values (1) and from the template (0).
struct MarkedText {
    std::string text;
    std::string fromValue;

    bool AllTemplate(size_t from, size_t to) const {
        return std::all_of(fromValue.begin() + static_cast<std::ptrdiff_t>(from),
                           fromValue.begin() + static_cast<std::ptrdiff_t>(to), [](char c) { return c == 0; });
    }

    // The first exact occurrence of `marker` written wholly by the template, in [from, to).
    size_t FindMarker(std::string_view marker, size_t from = 0, size_t to = npos) const {
        to = std::min(to, text.size());
        for (size_t at = text.find(marker, from); at != npos && at + marker.size() <= to;
             at = text.find(marker, at + 1))
            if (AllTemplate(at, at + marker.size())) return at;
        return npos;
    }

    // The same for a token in any letter case.
    size_t FindTokenNoCase(std::string_view token, size_t from, size_t to) const {
        const std::string_view part = std::string_view(text).substr(0, std::min(to, text.size()));
        for (size_t at = FindNoCase(part, token, from); at != npos; at = FindNoCase(part, token, at + 1))
            if (AllTemplate(at, at + token.size())) return at;
        return npos;
    }

    // Replaces every occurrence of `token` in any letter case by the value
    // `value` gives (asked only when there is one), marking what it puts in.
    void Replace(std::string_view token, const std::function<std::string()>& value) {
        size_t at = FindNoCase(text, token, 0);
        if (at == npos) return;
        const std::string v = value();
        std::string outText;
        std::string outMarks;
        outText.reserve(text.size() + v.size());
        outMarks.reserve(text.size() + v.size());
        size_t from = 0;
        do {
            outText.append(text, from, at - from);
            outMarks.append(fromValue, from, at - from);
            outText += v;
            outMarks.append(v.size(), 1);
            from = at + token.size();
            at = FindNoCase(text, token, from);
        } while (at != npos);
        outText.append(text, from, npos);
        outMarks.append(fromValue, from, npos);
        text.swap(outText);
        fromValue.swap(outMarks);
    }

    void Erase(size_t from, size_t count) {
        text.erase(from, count);
        fromValue.erase(from, count);
    }
};

// --- Values ------------------------------------------------------------------------------

struct DateParts {
    QDate date;
    QTime time;
};

DateParts ReadStoredDate(std::string_view stored) {
    feed::DateTime clock;  // 30 December 1899, 00:00:00
    const std::string_view trimmed = feed::TrimControls(stored);
    if (!trimmed.empty() && trimmed.size() <= feed::kLongestDateText) {
        std::optional<feed::InternetDate> read;
        if (trimmed.find(',') == std::string_view::npos) {
            read = feed::ReadInternetDate(trimmed);
        } else {
            std::string work(trimmed);
            std::replace(work.begin(), work.end(), ',', ' ');
            read = feed::ReadInternetDate(work);
        }
        if (read) clock = read->Clock;
    }
    return {QDate(clock.Year, clock.Month, clock.Day), QTime(clock.Hour, clock.Minute, clock.Second)};
}

// The locale's four formats; the long time without the zone, which a stored
// date does not carry.
struct DateFormats {
    explicit DateFormats(const QLocale& locale)
        : longDate(locale.dateFormat(QLocale::LongFormat)),
          shortDate(locale.dateFormat(QLocale::ShortFormat)),
          shortTime(locale.timeFormat(QLocale::ShortFormat)) {
        bool quoted = false;
        for (const QChar c : locale.timeFormat(QLocale::LongFormat)) {
            if (c == QLatin1Char('\'')) quoted = !quoted;
            if (!quoted && c == QLatin1Char('t')) continue;
            longTime += c;
        }
        longTime = longTime.trimmed();
    }
    QString longDate;
    QString shortDate;
    QString longTime;
    QString shortTime;
};

void AppendDate(std::string& out, const DateParts& parts, DateForm form, const QLocale& locale,
                const DateFormats& formats) {
    QString text;
    switch (form) {
        case DateForm::LongDate: text = locale.toString(parts.date, formats.longDate); break;
        case DateForm::ShortDate: text = locale.toString(parts.date, formats.shortDate); break;
        case DateForm::LongTime: text = locale.toString(parts.time, formats.longTime); break;
        case DateForm::ShortTime: text = locale.toString(parts.time, formats.shortTime); break;
    }
    out += text.toStdString();
}

enum class Escape { None, DoubleQuotesInCsv };

// Appends a value as it goes into the document: quotes doubled where the
// kind asks for it, line breaks as CR LF.
void AppendInserted(std::string& out, std::string_view raw, Escape escape, ExportKind kind) {
    static constexpr char kBreaks[] = {'\r', '\n'};
    static constexpr char kBreaksAndQuote[] = {'\r', '\n', '"'};
    const bool doubling = escape == Escape::DoubleQuotesInCsv && kind == ExportKind::Csv;
    const auto next = [&](size_t from) {
        return doubling ? feed::FindAnyOf(raw.data(), from, raw.size(), kBreaksAndQuote)
                        : feed::FindAnyOf(raw.data(), from, raw.size(), kBreaks);
    };
    size_t from = 0;
    for (size_t i = next(0); i < raw.size(); i = next(from)) {
        out.append(raw, from, i - from);
        if (raw[i] == '"') {
            out += "\"\"";
            from = i + 1;
        } else {
            out += "\r\n";
            from = i + ((raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') ? 2 : 1);
        }
    }
    out.append(raw, from, std::string_view::npos);
}

// Where a token's value comes from, for the channel or for one item.
enum class Field {
    Title, Description, Link, ImageUrl, ImageTitle, ImageLink, PubDate,
    PubLongDate, PubShortDate, PubLongTime, PubShortTime, Guid, EnclosureUrl,
};

struct Token {
    std::string_view Text;
    Field Source;
    Escape Escaping;
};

// In the order they are replaced.
constexpr std::array<Token, 11> kFeedTokens = {{
    {"~~~FeedTitle~~~", Field::Title, Escape::DoubleQuotesInCsv},
    {"~~~FeedDescription~~~", Field::Description, Escape::DoubleQuotesInCsv},
    {"~~~FeedLink~~~", Field::Link, Escape::DoubleQuotesInCsv},
    {"~~~FeedImageUrl~~~", Field::ImageUrl, Escape::None},
    {"~~~FeedImageTitle~~~", Field::ImageTitle, Escape::None},
    {"~~~FeedImageLink~~~", Field::ImageLink, Escape::None},
    {"~~~FeedPubDate~~~", Field::PubDate, Escape::None},
    {"~~~FeedPubLongDate~~~", Field::PubLongDate, Escape::None},
    {"~~~FeedPubShortDate~~~", Field::PubShortDate, Escape::None},
    {"~~~FeedPubLongTime~~~", Field::PubLongTime, Escape::None},
    {"~~~FeedPubShortTime~~~", Field::PubShortTime, Escape::None},
}};

// The enclosure token is the last; its text depends on the kind.
constexpr std::array<Token, 10> kItemTokens = {{
    {"~~~ItemTitle~~~", Field::Title, Escape::DoubleQuotesInCsv},
    {"~~~ItemDescription~~~", Field::Description, Escape::DoubleQuotesInCsv},
    {"~~~ItemLink~~~", Field::Link, Escape::DoubleQuotesInCsv},
    {"~~~ItemPubDate~~~", Field::PubDate, Escape::None},
    {"~~~ItemPubLongDate~~~", Field::PubLongDate, Escape::None},
    {"~~~ItemPubShortDate~~~", Field::PubShortDate, Escape::None},
    {"~~~ItemPubLongTime~~~", Field::PubLongTime, Escape::None},
    {"~~~ItemPubShortTime~~~", Field::PubShortTime, Escape::None},
    {"~~~ItemGuid~~~", Field::Guid, Escape::DoubleQuotesInCsv},
    {"~~~EnclosureUrl~~~", Field::EnclosureUrl, Escape::DoubleQuotesInCsv},
}};

std::string_view ItemTokenText(const Token& token, ExportKind kind) {
    if (token.Source == Field::EnclosureUrl && kind == ExportKind::Html) return "~~~ItemEnclosureUrl~~~";
    return token.Text;
}

// The values of one channel or item, each worked out when asked for.
class Values {
public:
    Values(ExportKind kind, const QLocale& locale) : kind_(kind), locale_(locale), formats_(locale) {}

    // `out` becomes the token's value for the channel or the item.
    void Into(std::string& out, const Token& token, const feed::TFeedChannel& channel) {
        out.clear();
        const feed::TFeedImage* image = channel.Image.get();
        switch (token.Source) {
            case Field::Title: return AppendInserted(out, channel.Title, token.Escaping, kind_);
            case Field::Description: return AppendInserted(out, channel.Description, token.Escaping, kind_);
            case Field::Link: return AppendInserted(out, channel.Link, token.Escaping, kind_);
            case Field::ImageUrl: return AppendInserted(out, image ? image->Url : "", token.Escaping, kind_);
            case Field::ImageTitle: return AppendInserted(out, image ? image->Title : "", token.Escaping, kind_);
            case Field::ImageLink: return AppendInserted(out, image ? image->Link : "", token.Escaping, kind_);
            default: return DateInto(out, token, channel.PubDate);
        }
    }

    void Into(std::string& out, const Token& token, const feed::TFeedItem& item) {
        out.clear();
        switch (token.Source) {
            case Field::Title: return AppendInserted(out, item.Title, token.Escaping, kind_);
            case Field::Description: return AppendInserted(out, item.Description, token.Escaping, kind_);
            case Field::Link: return AppendInserted(out, item.Link, token.Escaping, kind_);
            case Field::Guid: return AppendInserted(out, item.Guid, token.Escaping, kind_);
            case Field::EnclosureUrl: return AppendInserted(out, item.EnclosureUrl, token.Escaping, kind_);
            default: return DateInto(out, token, item.PubDate);
        }
    }

    template <typename Owner>
    std::string Of(const Token& token, const Owner& owner) {
        std::string out;
        Into(out, token, owner);
        return out;
    }

    // Forgets the date read for the previous item.
    void NextItem() { date_.reset(); }

private:
    void DateInto(std::string& out, const Token& token, const std::string& stored) {
        if (token.Source == Field::PubDate) return AppendInserted(out, stored, token.Escaping, kind_);
        if (!date_) date_ = ReadStoredDate(stored);
        switch (token.Source) {
            case Field::PubLongDate: return AppendDate(out, *date_, DateForm::LongDate, locale_, formats_);
            case Field::PubShortDate: return AppendDate(out, *date_, DateForm::ShortDate, locale_, formats_);
            case Field::PubLongTime: return AppendDate(out, *date_, DateForm::LongTime, locale_, formats_);
            default: return AppendDate(out, *date_, DateForm::ShortTime, locale_, formats_);
        }
    }

    ExportKind kind_;
    const QLocale& locale_;
    DateFormats formats_;
    std::optional<DateParts> date_;
};

// --- The template taken apart ----------------------------------------------------------------

struct Layout {
    std::string head;      // the text before the items record, feed values in place
    size_t insertAt = 0;   // where in `head` the records go
    std::string record;
    std::string alternate;
    std::string tail;      // the text after the items record
    size_t itemCount = 0;
};

// The item limit's number, or nothing when the text is no whole number.
std::optional<long> WholeNumber(std::string_view text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size()) return std::nullopt;
    long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

std::optional<Layout> Prepare(const feed::TFeedChannel& channel, ExportKind kind, std::string_view templateText,
                              const QLocale& locale) {
    MarkedText doc;
    doc.text = TemplateLines(templateText);
    doc.fromValue.assign(doc.text.size(), 0);

    Values values(kind, locale);
    for (const Token& token : kFeedTokens)
        doc.Replace(token.Text, [&] { return values.Of(token, channel); });

    // The item limit: the first one the template writes, when its number is short enough.
    Layout layout;
    layout.itemCount = channel.Items.size();
    const size_t limit = doc.FindMarker(kMaxItems);
    if (limit != npos) {
        const size_t close = doc.text.find(kTilde3, limit + 4);
        if (close != npos && close - limit < kMaxItemsReach && doc.AllTemplate(limit, close + kTilde3.size())) {
            const std::string_view number =
                std::string_view(doc.text).substr(limit + kMaxItems.size(), close - limit - kMaxItems.size());
            if (const std::optional<long> n = WholeNumber(number))
                layout.itemCount = static_cast<size_t>(std::clamp<long>(*n, 0, static_cast<long>(layout.itemCount)));
            doc.Erase(limit, close + kTilde3.size() - limit);
        }
    }

    const size_t begin = doc.FindMarker(kBeginRecord);
    const size_t end = doc.FindMarker(kEndRecord);
    if (begin == npos || end == npos || begin >= end) return std::nullopt;
    // Markers that share their tildes leave an empty record.
    const size_t recordStart = std::min(begin + kBeginRecord.size(), end);
    const size_t alternate = doc.FindMarker(kBeginAlternate, recordStart, end);
    if (alternate != npos) {
        layout.record = doc.text.substr(recordStart, alternate - recordStart);
        const size_t alternateStart = alternate + kBeginAlternate.size();
        layout.alternate = doc.text.substr(alternateStart, end - alternateStart);
    } else {
        layout.record = doc.text.substr(recordStart, end - recordStart);
        layout.alternate = layout.record;
    }
    // The records go where the template's text before them names their
    // place, if it does, else where the record stood.
    const size_t named = doc.FindTokenNoCase(kPlaceholder, 0, begin);
    layout.insertAt = named == npos ? begin : named;
    layout.tail = doc.text.substr(end + kEndRecord.size());
    doc.text.resize(begin);
    layout.head = std::move(doc.text);
    return layout;
}

// --- Writing the output ------------------------------------------------------------------------

// Collects small pieces into large writes.
class Buffered {
public:
    explicit Buffered(const feed::ByteSink& next) : next_(next) { buffer_.reserve(kSize); }
    void Write(std::string_view piece) {
        if (buffer_.size() + piece.size() > kSize) Flush();
        if (piece.size() >= kSize) next_(piece);
        else buffer_.append(piece);
    }
    void Flush() {
        if (!buffer_.empty()) next_(buffer_);
        buffer_.clear();
    }

private:
    static constexpr size_t kSize = 256 * 1024;
    const feed::ByteSink& next_;
    std::string buffer_;
};

// JavaScript: backslashes, apostrophes and double quotes escaped with a
// backslash, and every line written as document.write('line');
class JavaScriptLines {
public:
    explicit JavaScriptLines(Buffered& next) : next_(next) {}
    void Write(std::string_view text) {
        static constexpr char kSpecial[] = {'\\', '\'', '"', '\r', '\n'};
        size_t from = 0;
        while (from < text.size()) {
            const size_t at = feed::FindAnyOf(text.data(), from, text.size(), kSpecial);
            if (at > from) {
                OpenLine();
                next_.Write(text.substr(from, at - from));
                afterCr_ = false;
            }
            if (at == text.size()) break;
            const char c = text[at];
            if (c == '\r' || (c == '\n' && !afterCr_)) {
                OpenLine();
                next_.Write(c == '\r' ? "');\r" : "');\r\n");
                afterCr_ = c == '\r';
                lineOpen_ = false;
            } else if (c == '\n') {
                next_.Write("\n");
                afterCr_ = false;
            } else {
                OpenLine();
                const char escaped[2] = {'\\', c};
                next_.Write(std::string_view(escaped, 2));
            }
            if (c != '\r') afterCr_ = false;
            from = at + 1;
        }
    }

private:
    void OpenLine() {
        if (!lineOpen_) next_.Write("document.write('");
        lineOpen_ = true;
    }

    Buffered& next_;
    bool lineOpen_ = false;
    bool afterCr_ = false;
};

// Takes out every "~~~ItemsRecord~~~" (any letter case), left to right, as
// one pass over the whole output would.
class WithoutPlaceholder {
public:
    explicit WithoutPlaceholder(std::function<void(std::string_view)> next) : next_(std::move(next)) {}
    void Write(std::string_view piece) {
        if (pending_.empty() && piece.size() > kPlaceholder.size()) {
            // Most of a large piece needs no copy.
            Drain(piece, false);
            return;
        }
        pending_.append(piece);
        std::string held;
        held.swap(pending_);
        Drain(held, false);
    }
    void Finish() {
        std::string held;
        held.swap(pending_);
        Drain(held, true);
    }

private:
    // Passes on `text` without placeholders; keeps in pending_ the end that
    // may start one completed by the next piece.
    void Drain(std::string_view text, bool last) {
        size_t from = 0;
        for (size_t at = FindNoCase(text, kPlaceholder, 0); at != npos; at = FindNoCase(text, kPlaceholder, from)) {
            if (at > from) next_(text.substr(from, at - from));
            from = at + kPlaceholder.size();
        }
        const size_t keep = last ? 0 : std::min(text.size() - from, kPlaceholder.size() - 1);
        const size_t end = text.size() - keep;
        if (end > from) next_(text.substr(from, end - from));
        pending_.assign(text.substr(end));
    }

    std::function<void(std::string_view)> next_;
    std::string pending_;
};

// Fills one record for an item: every item token in table order, each over
// the text the previous ones left.
void FillRecord(const std::string& record, const feed::TFeedItem& item, ExportKind kind, Values& values,
                std::string& out, std::string& scratch) {
    out.assign(record);
    std::string value;
    for (const Token& token : kItemTokens) {
        const std::string_view text = ItemTokenText(token, kind);
        size_t at = FindNoCase(out, text, 0);
        if (at == npos) continue;
        values.Into(value, token, item);
        scratch.clear();
        size_t from = 0;
        do {
            scratch.append(out, from, at - from);
            scratch += value;
            from = at + text.size();
            at = FindNoCase(out, text, from);
        } while (at != npos);
        scratch.append(out, from, npos);
        out.swap(scratch);
    }
}

// A record taken apart once into its text and the item tokens in it, so an
// item is filled in one pass. That gives what the token-by-token passes of
// FillRecord give as long as no value or joint can make a token: the
// record's tokens do not overlap, no text before a token ends within a
// token's length of a tilde, and the item's values hold no tilde. Records
// and items that do not qualify take FillRecord.
class CompiledRecord {
public:
    CompiledRecord(const std::string& record, ExportKind kind) : record_(record) {
        struct Hit {
            size_t at;
            size_t token;
        };
        std::vector<Hit> hits;
        for (size_t k = 0; k < kItemTokens.size(); ++k) {
            const std::string_view text = ItemTokenText(kItemTokens[k], kind);
            for (size_t at = FindNoCase(record, text, 0); at != npos; at = FindNoCase(record, text, at + text.size()))
                hits.push_back({at, k});
        }
        std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.at < b.at; });
        size_t from = 0;
        for (const Hit& hit : hits) {
            if (hit.at < from) return;  // overlapping tokens
            const std::string_view before = std::string_view(record).substr(from, hit.at - from);
            const size_t reach = std::min(before.size(), kLongestItemToken - 1);
            if (before.substr(before.size() - reach).find('~') != std::string_view::npos) return;
            pieces_.push_back({from, hit.at - from, hit.token});
            from = hit.at + ItemTokenText(kItemTokens[hit.token], kind).size();
        }
        tailFrom_ = from;
        for (const Hit& hit : hits) used_[hit.token] = true;
        simple_ = true;
    }

    // Fills the record for the item into `out`; false, with `out` unspecified,
    // when a value holds a tilde.
    bool Fill(const feed::TFeedItem& item, Values& values, std::string& out) {
        if (!simple_) return false;
        for (size_t k = 0; k < kItemTokens.size(); ++k) {
            if (!used_[k]) continue;
            values.Into(values_[k], kItemTokens[k], item);
            if (values_[k].find('~') != std::string::npos) return false;
        }
        out.clear();
        for (const Piece& piece : pieces_) {
            out.append(record_, piece.from, piece.length);
            out += values_[piece.token];
        }
        out.append(record_, tailFrom_, npos);
        return true;
    }

private:
    static constexpr size_t kLongestItemToken = 22;  // "~~~ItemEnclosureUrl~~~"
    struct Piece {
        size_t from;    // the record's text before the token
        size_t length;
        size_t token;   // index into kItemTokens
    };
    const std::string& record_;
    std::vector<Piece> pieces_;
    size_t tailFrom_ = 0;
    bool simple_ = false;
    std::array<bool, kItemTokens.size()> used_{};
    std::array<std::string, kItemTokens.size()> values_;
};

void Emit(const Layout& layout, const feed::TFeedChannel& channel, ExportKind kind, const QLocale& locale,
          const feed::ByteSink& sink) {
    Buffered buffered(sink);
    JavaScriptLines javaScript(buffered);
    WithoutPlaceholder out([&](std::string_view piece) {
        if (kind == ExportKind::JavaScript) javaScript.Write(piece);
        else buffered.Write(piece);
    });

    const std::string_view head = layout.head;
    out.Write(head.substr(0, layout.insertAt));
    Values values(kind, locale);
    CompiledRecord record(layout.record, kind);
    CompiledRecord alternate(layout.alternate, kind);
    std::string filled;
    std::string scratch;
    for (size_t i = 0; i < layout.itemCount; ++i) {
        const feed::TFeedItem& item = *channel.Items[i];
        values.NextItem();
        const bool even = i % 2 == 0;
        if (!internal::gCompiledRecords || !(even ? record : alternate).Fill(item, values, filled))
            FillRecord(even ? layout.record : layout.alternate, item, kind, values, filled, scratch);
        out.Write(filled);
        if ((i + 1) % kItemsPerPump == 0) feed::PumpEvents();
    }
    out.Write(head.substr(layout.insertAt));
    out.Write(kPlaceholder);
    out.Write(layout.tail);
    out.Finish();
    buffered.Flush();
}

}  // namespace

const char* ExportMessage(ExportStatus status) {
    switch (status) {
        case ExportStatus::Exported: return "Export Successful";
        case ExportStatus::InvalidTemplate: return "Template not in valid format";
        case ExportStatus::TemplateUnreadable: return "Can't open template file.";
        case ExportStatus::OutputUnwritable: return "Can't write to output file";
    }
    return "Can't open template file.";
}

std::optional<ExportKind> KindOfFileName(std::string_view fileName) {
    const size_t slash = fileName.find_last_of('/');
    const std::string_view base = slash == npos ? fileName : fileName.substr(slash + 1);
    const size_t dot = base.find_last_of('.');
    if (dot == npos) return std::nullopt;
    const std::string_view ext = base.substr(dot + 1);
    if (feed::SameText(ext, "htm") || feed::SameText(ext, "html")) return ExportKind::Html;
    if (feed::SameText(ext, "js")) return ExportKind::JavaScript;
    if (feed::SameText(ext, "txt")) return ExportKind::Text;
    if (feed::SameText(ext, "csv")) return ExportKind::Csv;
    return std::nullopt;
}

std::optional<ExportKind> KindOfName(std::string_view name) {
    if (feed::SameText(name, "html")) return ExportKind::Html;
    if (feed::SameText(name, "javascript")) return ExportKind::JavaScript;
    if (feed::SameText(name, "text")) return ExportKind::Text;
    if (feed::SameText(name, "csv")) return ExportKind::Csv;
    return std::nullopt;
}

std::string DecodeTemplate(std::string bytes) {
    if (bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF')))
        return feed::DecodeTextBytes(std::move(bytes));
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
    if (feed::IsValidUtf8(bytes)) return bytes;
    std::string text;
    text.reserve(bytes.size() + bytes.size() / 8);
    for (const char c : bytes) feed::AppendUtf8(text, feed::Cp1252ToUnicode(static_cast<unsigned char>(c)));
    return text;
}

std::string FormatExportDate(std::string_view stored, DateForm form, const QLocale& locale) {
    std::string out;
    AppendDate(out, ReadStoredDate(stored), form, locale, DateFormats(locale));
    return out;
}

bool FillTemplate(const feed::TFeedChannel& channel, ExportKind kind, std::string_view templateText,
                  const QLocale& locale, const feed::ByteSink& sink) {
    const std::optional<Layout> layout = Prepare(channel, kind, templateText, locale);
    if (!layout) return false;
    Emit(*layout, channel, kind, locale, sink);
    return true;
}

std::optional<std::string> FillTemplate(const feed::TFeedChannel& channel, ExportKind kind,
                                        std::string_view templateText, const QLocale& locale) {
    std::string out;
    if (!FillTemplate(channel, kind, templateText, locale, [&](std::string_view piece) { out.append(piece); }))
        return std::nullopt;
    return out;
}

ExportStatus ExportFeed(const feed::TFeedChannel& channel, ExportKind kind, const std::string& templatePath,
                        const std::string& outputPath, const QLocale& locale) {
    try {
        std::optional<std::string> bytes = feed::ReadFileBytes(templatePath);
        if (!bytes) return ExportStatus::TemplateUnreadable;
        const std::string text = DecodeTemplate(std::move(*bytes));
        bytes.reset();
        const std::optional<Layout> layout = Prepare(channel, kind, text, locale);
        if (!layout) return ExportStatus::InvalidTemplate;
        bool fillFailed = false;
        const bool written = feed::WriteFileAtomically(outputPath, [&](const feed::ByteSink& sink) {
            try {
                Emit(*layout, channel, kind, locale, sink);
            } catch (...) {
                fillFailed = true;
                throw;
            }
        });
        if (fillFailed) return ExportStatus::TemplateUnreadable;
        return written ? ExportStatus::Exported : ExportStatus::OutputUnwritable;
    } catch (...) {
        return ExportStatus::TemplateUnreadable;
    }
}

}  // namespace exporter
