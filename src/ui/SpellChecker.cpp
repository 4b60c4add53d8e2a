#include "ui/SpellChecker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QSet>
#include <QSignalBlocker>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <hunspell.hxx>
#include <iconv.h>

#include <optional>
#include <string>

#include "core/ProgramFolder.h"
#include "core/ProgramSettings.h"
#include "ui/TextField.h"

namespace {

// Hunspell refuses longer words outright; such a run of letters is an
// identifier or encoded data, not a word anyone misspelled.
constexpr int kMaxWordLength = 99;
// The verdicts kept before the cache starts afresh.
constexpr int kMaxKnownWords = 100000;

// ---- Dictionary encodings ---------------------------------------------------

// Hunspell's names for 8-bit encodings as iconv knows them.
QByteArray IconvName(const std::string& hunspellName) {
    QByteArray name = QByteArray::fromStdString(hunspellName).trimmed().toUpper();
    if (name.startsWith("MICROSOFT-")) name = name.mid(10);  // "microsoft-cp1251"
    if (name.startsWith("ISO8859")) name = "ISO-8859" + name.mid(7);
    if (name == "TIS620-2533") name = "TIS-620";
    return name;
}

class TIconv {
public:
    TIconv(const QByteArray& to, const QByteArray& from)
        : handle_(iconv_open(to.constData(), from.constData())) {}
    ~TIconv() {
        if (IsOpen()) iconv_close(handle_);
    }
    TIconv(const TIconv&) = delete;
    TIconv& operator=(const TIconv&) = delete;

    bool IsOpen() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

    // `text` converted, or nothing when a character has no place in the
    // target encoding.
    std::optional<std::string> Convert(const std::string& text) const {
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        std::string out(text.size() * 4 + 16, '\0');
        char* in = const_cast<char*>(text.data());
        size_t inLeft = text.size();
        char* outNext = out.data();
        size_t outLeft = out.size();
        if (iconv(handle_, &in, &inLeft, &outNext, &outLeft) == static_cast<size_t>(-1))
            return std::nullopt;
        if (iconv(handle_, nullptr, nullptr, &outNext, &outLeft) == static_cast<size_t>(-1))
            return std::nullopt;
        out.resize(out.size() - outLeft);
        return out;
    }

private:
    iconv_t handle_;
};

// ---- Paragraph scan ---------------------------------------------------------

struct TSpan {
    int Start = 0;
    int End = 0;
};

bool IsApostrophe(QChar c) {
    return c == u'\'' || c == u'\u2019';
}

bool IsDoubleQuote(QChar c) {
    return c == u'"' || c == u'\u201c' || c == u'\u201d' || c == u'\u201e' || c == u'\u00ab' ||
           c == u'\u00bb';
}

bool IsTagStart(QChar c) {
    return c.isLetter() || c == u'/' || c == u'!' || c == u'?';
}

// What a word is made of; the marks are the combining accents of text typed
// in decomposed form.
bool IsWordChar(QChar c) {
    return c.isLetterOrNumber() || c.isMark();
}

// The end of the character reference starting at `at` ("&amp;", "&#233;",
// "&#xE9;"), or -1 when none starts there.
int ReferenceEnd(const QString& text, int at) {
    const int n = static_cast<int>(text.size());
    int i = at + 1;
    if (i < n && text[i] == u'#') {
        ++i;
        const bool hex = i < n && (text[i] == u'x' || text[i] == u'X');
        if (hex) ++i;
        const int digitsStart = i;
        const auto isDigit = [hex](QChar c) {
            const char16_t u = c.unicode();
            return (u >= u'0' && u <= u'9') ||
                   (hex && ((u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F')));
        };
        while (i < n && i - digitsStart < 8 && isDigit(text[i])) ++i;
        if (i == digitsStart) return -1;
    } else {
        if (i >= n || !text[i].isLetter() || text[i].unicode() > 127) return -1;
        const int nameStart = i;
        while (i < n && i - nameStart < 32 && text[i].unicode() < 128 && text[i].isLetterOrNumber())
            ++i;
    }
    return i < n && text[i] == u';' ? i + 1 : -1;
}

// One paragraph taken apart for checking: where its markup, words, addresses
// and quotations are. While typing, a tag or quotation that is still open
// reaches to the end of the text, since its close is yet to be typed.
class TParagraphScan {
public:
    TParagraphScan(const QString& text, const TSpellOptions& options, bool typing)
        : text_(text), kind_(text.size(), Kind::Text) {
        MarkMarkup(typing);
        FindWords();
        if (options.IgnoreInternet) MarkAddresses(typing);
        if (options.IgnoreQuoted) {
            quoted_.assign(text.size(), false);
            MarkDoubleQuotes(typing);
            MarkSingleQuotes(typing);
        }
    }

    const std::vector<TSpan>& Words() const { return words_; }
    bool InAddress(int at) const { return !address_.empty() && address_[at]; }
    bool InQuote(int at) const { return !quoted_.empty() && quoted_[at]; }

private:
    enum class Kind : char { Text, Tag, Reference };

    int Size() const { return static_cast<int>(text_.size()); }
    bool IsText(int at) const { return at >= 0 && at < Size() && kind_[at] == Kind::Text; }

    void Mark(std::vector<bool>& mask, int start, int end) {
        for (int i = start; i < end; ++i) mask[i] = true;
    }

    // A tag is "<" and a name start up to the next ">", with no "<" between.
    void MarkMarkup(bool typing) {
        const int n = Size();
        for (int i = 0; i < n; ++i) {
            if (text_[i] == u'<' && i + 1 < n && IsTagStart(text_[i + 1])) {
                int j = i + 1;
                while (j < n && text_[j] != u'>' && text_[j] != u'<') ++j;
                if (j < n && text_[j] == u'>') {
                    std::fill(kind_.begin() + i, kind_.begin() + j + 1, Kind::Tag);
                    i = j;
                } else if (j == n && typing) {
                    std::fill(kind_.begin() + i, kind_.end(), Kind::Tag);
                    return;
                }
            } else if (text_[i] == u'&') {
                const int end = ReferenceEnd(text_, i);
                if (end > 0) {
                    std::fill(kind_.begin() + i, kind_.begin() + end, Kind::Reference);
                    i = end - 1;
                }
            }
        }
    }

    void FindWords() {
        const int n = Size();
        int i = 0;
        while (i < n) {
            if (!IsText(i) || !IsWordChar(text_[i]) || text_[i].isMark()) {
                ++i;
                continue;
            }
            int j = i + 1;
            while (IsText(j)) {
                if (IsWordChar(text_[j])) {
                    ++j;
                } else if (IsApostrophe(text_[j]) && text_[j - 1].isLetter() && IsText(j + 1) &&
                           text_[j + 1].isLetter()) {
                    j += 2;
                } else {
                    break;
                }
            }
            words_.push_back({i, j});
            i = j;
        }
    }

    // Runs of characters between blanks and tags that name a web or mail
    // address.
    void MarkAddresses(bool typing) {
        address_.assign(text_.size(), false);
        const int n = Size();
        int i = 0;
        while (i < n) {
            if (kind_[i] == Kind::Tag || text_[i].isSpace()) {
                ++i;
                continue;
            }
            int j = i;
            while (j < n && kind_[j] != Kind::Tag && !text_[j].isSpace()) ++j;
            if (IsAddress(QStringView(text_).mid(i, j - i), typing)) Mark(address_, i, j);
            i = j;
        }
    }

    // While typing, the domain of a mail address is yet to come: the name
    // before an "@" just typed is already part of one.
    static bool IsAddress(QStringView run, bool typing) {
        if (run.contains(u"://") || run.contains(u"www.", Qt::CaseInsensitive)) return true;
        const qsizetype at = run.indexOf(u'@');
        if (at <= 0) return false;
        if (typing) return true;
        const qsizetype dot = run.indexOf(u'.', at + 2);
        return dot > 0 && dot + 1 < run.size() && run[dot + 1].isLetterOrNumber();
    }

    // Double quotes pair up in order, whichever way they face.
    void MarkDoubleQuotes(bool typing) {
        int open = -1;
        for (int i = 0; i < Size(); ++i) {
            if (!IsText(i) || !IsDoubleQuote(text_[i])) continue;
            if (open < 0) {
                open = i;
            } else {
                Mark(quoted_, open, i + 1);
                open = -1;
            }
        }
        if (open >= 0 && typing) Mark(quoted_, open, Size());
    }

    // A single quote opens at the start of a word and closes at the end of
    // one; an apostrophe inside a word does neither.
    void MarkSingleQuotes(bool typing) {
        int open = -1;
        for (int i = 0; i < Size(); ++i) {
            const QChar c = text_[i];
            if (!IsText(i) || (c != u'\'' && c != u'\u2018' && c != u'\u2019')) continue;
            const bool wordBefore = i > 0 && IsWordChar(text_[i - 1]);
            const bool wordAfter = i + 1 < Size() && IsWordChar(text_[i + 1]);
            if (open < 0) {
                if (c != u'\u2019' && !wordBefore && wordAfter) open = i;
            } else if (c != u'\u2018' && i > 0 && !text_[i - 1].isSpace() && !wordAfter) {
                Mark(quoted_, open, i + 1);
                open = -1;
            }
        }
        if (open >= 0 && typing) Mark(quoted_, open, Size());
    }

    const QString& text_;
    std::vector<Kind> kind_;
    std::vector<TSpan> words_;
    std::vector<bool> address_;
    std::vector<bool> quoted_;
};

// A word followed by a period that reads as an abbreviation: short and
// capitalised or all capitals ("Inc.", "Dept.", "USA.", but not "THe."), or
// one part of a dotted one ("e.g.", "Ph.D.").
bool LooksAbbreviated(const QString& text, TSpan word) {
    const int length = word.End - word.Start;
    const QStringView view = QStringView(text).mid(word.Start, length);
    const QStringView rest = view.mid(1);
    const auto all = [rest](bool (QChar::*test)() const) {
        return std::all_of(rest.begin(), rest.end(), [test](QChar c) { return (c.*test)(); });
    };
    if (length <= 4 && view[0].isUpper() && (all(&QChar::isLower) || all(&QChar::isUpper)))
        return true;
    if (length > 3) return false;
    const bool partFollows = word.End + 1 < text.size() && text[word.End + 1].isLetter();
    const bool partBefore =
        word.Start >= 2 && text[word.Start - 1] == u'.' && text[word.Start - 2].isLetter();
    return partFollows || partBefore;
}

// How a word is looked up, if at all.
struct TLookup {
    bool Checked = false;
    bool WithPeriod = false;  // the dictionary may know it with its period
};

TLookup LookupOf(const QString& text, const TParagraphScan& scan, TSpan word,
                 const TSpellOptions& options) {
    const QStringView view = QStringView(text).mid(word.Start, word.End - word.Start);
    if (view.size() > kMaxWordLength) return {};
    bool letter = false, digit = false, lower = false, upper = false;
    for (const QChar c : view) {
        if (c.isLetter()) {
            letter = true;
            lower = lower || c.isLower();
            upper = upper || c.isUpper();
        } else if (c.isNumber()) {
            digit = true;
        }
    }
    if (!letter) return {};
    if (options.IgnoreInternet && scan.InAddress(word.Start)) return {};
    if (options.IgnoreQuoted && scan.InQuote(word.Start)) return {};
    if (options.IgnoreNumbers && digit) return {};
    if (options.IgnoreUpper && upper && !lower) return {};
    const bool period = word.End < text.size() && text[word.End] == u'.';
    if (period && options.IgnoreAbbreviations && LooksAbbreviated(text, word)) return {};
    return {true, period};
}

// The text given to the dictionary: composed characters, as dictionaries
// store them.
QString LookupText(QStringView word, bool withPeriod) {
    QString text = word.toString().normalized(QString::NormalizationForm_C);
    if (withPeriod) text += u'.';
    return text;
}

// "THis": two capitals, then lower-case letters only.
bool HasDualCapitals(const QString& word) {
    if (word.size() < 3 || !word[0].isUpper() || !word[1].isUpper()) return false;
    bool lower = false;
    for (qsizetype i = 2; i < word.size(); ++i) {
        const QChar c = word[i];
        if (c.isLower()) {
            lower = true;
        } else if (!c.isMark() && !IsApostrophe(c)) {
            return false;
        }
    }
    return lower;
}

// Whether `b` is `a` with two neighbouring characters swapped.
bool IsAdjacentSwap(const QString& a, const QString& b) {
    if (a.size() != b.size() || a == b) return false;
    qsizetype i = 0;
    while (a[i] == b[i]) ++i;
    if (i + 1 >= a.size() || a[i] != b[i + 1] || a[i + 1] != b[i]) return false;
    return QStringView(a).mid(i + 2) == QStringView(b).mid(i + 2);
}

// A typed character that finishes the word before it.
bool EndsWord(QChar c) {
    if (c == u'\t') return false;  // moves the focus in these fields
    if (IsApostrophe(c)) return false;
    return c.isSpace() || c.isPunct() || c.isSymbol();
}

// A red wavy underline.
QTextCharFormat SpellingFormat() {
    QTextCharFormat format;
    format.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    format.setUnderlineColor(Qt::red);
    return format;
}

// Underlines what the checker finds misspelled in a paragraph as it is edited.
class TSpellHighlighter final : public QSyntaxHighlighter {
public:
    TSpellHighlighter(const TSpellChecker& checker, QTextDocument* document)
        : QSyntaxHighlighter(document), checker_(checker), format_(SpellingFormat()) {}

protected:
    void highlightBlock(const QString& text) override {
        if (!checker_.Options().Live || !checker_.HasDictionary()) return;
        for (const TSpellRange& range : checker_.Misspellings(text))
            setFormat(range.Start, range.Length, format_);
    }

private:
    const TSpellChecker& checker_;
    const QTextCharFormat format_;
};

// Underlines every paragraph of `document` anew and lays it out once.
// QSyntaxHighlighter::rehighlight lays the document out again for every
// paragraph (seconds for a description of a few thousand lines) and reports
// the new underlines as a change of text to the field's listeners. The
// formats set here are the ones the highlighter sets, so it takes over from
// them as paragraphs are edited.
void UnderlineAll(const TSpellChecker& checker, QTextDocument* document) {
    const bool active = checker.Options().Live && checker.HasDictionary();
    const QTextCharFormat format = SpellingFormat();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        QTextLayout* layout = block.layout();
        QList<QTextLayout::FormatRange> ranges;
        if (active) {
            // Text being composed by an input method sits inside the paragraph
            // without being part of its text.
            const int preeditStart = layout->preeditAreaPosition();
            const int preeditLength = static_cast<int>(layout->preeditAreaText().size());
            for (const TSpellRange& range : checker.Misspellings(block.text())) {
                QTextLayout::FormatRange formatRange{range.Start, range.Length, format};
                if (preeditLength > 0 && formatRange.start >= preeditStart)
                    formatRange.start += preeditLength;
                else if (preeditLength > 0 &&
                         formatRange.start + formatRange.length >= preeditStart)
                    formatRange.length += preeditLength;
                ranges.append(formatRange);
            }
        }
        if (!ranges.isEmpty() || !layout->formats().isEmpty()) layout->setFormats(ranges);
    }
    const QSignalBlocker blocker(document);
    document->markContentsDirty(0, document->characterCount());
}

// The ".aff" file beside a ".dic" file.
QString AffixPathOf(const QFileInfo& dic) {
    return dic.absolutePath() + u'/' + dic.completeBaseName() + QStringLiteral(".aff");
}

bool IsReadableFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.isReadable();
}

// Whether a ".dic" file and its ".aff" look like a Hunspell pair: the word
// list starts with its count, and the affix file is text. Anything else (a
// truncated download, a file of another kind under the name) is no dictionary.
bool LooksLikeHunspellPair(const QString& dicPath, const QString& affPath) {
    QFile dic(dicPath);
    if (!dic.open(QIODevice::ReadOnly)) return false;
    QByteArray first = dic.readLine(64).trimmed();
    if (first.startsWith("\xEF\xBB\xBF")) first.remove(0, 3);
    bool isNumber = false;
    first.toLong(&isNumber);
    if (!isNumber) return false;
    QFile aff(affPath);
    if (!aff.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = aff.read(4096);
    return !head.isEmpty() && !head.contains('\0');
}

// A highlighter clears its formats from the document as it goes (reporting
// that as a change of text), but leaves the field showing them until
// something else repaints it.
void RemoveHighlighter(QSyntaxHighlighter* highlighter) {
    if (!highlighter) return;
    QTextDocument* document = highlighter->document();
    const QSignalBlocker blocker(document);
    delete highlighter;
    document->markContentsDirty(0, document->characterCount());
}

}  // namespace

// ---- The dictionary ---------------------------------------------------------

// A Hunspell dictionary and the conversions to and from its encoding.
class TSpellChecker::TDictionary {
public:
    // The dictionary of the pair, or null when its encoding cannot be used.
    static std::unique_ptr<TDictionary> Open(const QString& affPath, const QString& dicPath) {
        auto dictionary = std::unique_ptr<TDictionary>(new TDictionary(affPath, dicPath));
        return dictionary->IsUsable() ? std::move(dictionary) : nullptr;
    }

    bool Spell(const QString& word) const {
        const std::optional<std::string> encoded = Encode(word);
        // A character the dictionary's encoding lacks is in none of its words.
        return encoded && hunspell_.spell(*encoded);
    }

    QStringList Suggest(const QString& word) const {
        QStringList suggestions;
        const std::optional<std::string> encoded = Encode(word);
        if (!encoded) return suggestions;
        for (const std::string& suggestion : hunspell_.suggest(*encoded)) {
            const QString decoded = Decode(suggestion);
            if (!decoded.isEmpty()) suggestions.append(decoded);
        }
        return suggestions;
    }

private:
    enum class Encoding { Utf8, Latin1, Other };

    TDictionary(const QString& affPath, const QString& dicPath)
        : hunspell_(QFile::encodeName(affPath).constData(),
                     QFile::encodeName(dicPath).constData()) {
        const QByteArray name = IconvName(hunspell_.get_dict_encoding());
        if (name == "UTF-8" || name == "UTF8") {
            encoding_ = Encoding::Utf8;
        } else if (name == "ISO-8859-1" || name == "LATIN1") {
            encoding_ = Encoding::Latin1;
        } else {
            encoding_ = Encoding::Other;
            toDictionary_ = std::make_unique<TIconv>(name, "UTF-8");
            fromDictionary_ = std::make_unique<TIconv>("UTF-8", name);
        }
    }

    bool IsUsable() const {
        return encoding_ != Encoding::Other ||
               (toDictionary_->IsOpen() && fromDictionary_->IsOpen());
    }

    std::optional<std::string> Encode(const QString& word) const {
        switch (encoding_) {
            case Encoding::Utf8: return word.toStdString();
            case Encoding::Latin1:
                for (const QChar c : word)
                    if (c.unicode() > 0xff) return std::nullopt;
                return word.toLatin1().toStdString();
            case Encoding::Other: return toDictionary_->Convert(word.toStdString());
        }
        return std::nullopt;
    }

    QString Decode(const std::string& text) const {
        switch (encoding_) {
            case Encoding::Utf8: return QString::fromStdString(text);
            case Encoding::Latin1:
                return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
            case Encoding::Other: {
                const std::optional<std::string> decoded = fromDictionary_->Convert(text);
                return decoded ? QString::fromStdString(*decoded) : QString();
            }
        }
        return {};
    }

    // Hunspell's look-ups are logically const but not declared so.
    mutable Hunspell hunspell_;
    Encoding encoding_ = Encoding::Utf8;
    std::unique_ptr<TIconv> toDictionary_;
    std::unique_ptr<TIconv> fromDictionary_;
};

// ---- Options ----------------------------------------------------------------

TSpellOptions TSpellOptions::FromSettings(const core::TProgramSettings& settings) {
    TSpellOptions options;
    options.Live = settings.SpellEnableLive;
    options.IgnoreUpper = settings.SpellIgnoreUpper;
    options.IgnoreNumbers = settings.SpellIgnoreNumber;
    options.IgnoreInternet = settings.SpellIgnoreInternet;
    options.IgnoreQuoted = settings.SpellIgnoreQuoted;
    options.IgnoreAbbreviations = settings.SpellIgnoreAbbr;
    options.AutoCorrect = settings.SpellAutoCorrect;
    options.AutoCorrectCaps = settings.SpellAutoCorrectCaps;
    return options;
}

// ---- The checker ------------------------------------------------------------

TSpellChecker::TSpellChecker(QObject* parent) : QObject(parent) {}

TSpellChecker::~TSpellChecker() {
    for (const TAttachment& attachment : attachments_) {
        attachment.Field->removeEventFilter(this);
        RemoveHighlighter(attachment.Highlighter);
    }
}

QStringList TSpellChecker::DictionaryFolders() {
    return {QString::fromStdString(core::DictionariesFolder()), QStringLiteral("/usr/share/hunspell/"),
            QStringLiteral("/usr/share/myspell/"), QStringLiteral("/usr/share/myspell/dicts/")};
}

QStringList TSpellChecker::DictionaryNames() {
    QSet<QString> names;
    for (const QString& folder : DictionaryFolders()) {
        const QFileInfoList files =
            QDir(folder).entryInfoList({QStringLiteral("*.dic")}, QDir::Files | QDir::Readable);
        for (const QFileInfo& dic : files)
            if (IsReadableFile(AffixPathOf(dic)) && LooksLikeHunspellPair(dic.absoluteFilePath(), AffixPathOf(dic)))
                names.insert(dic.fileName());
    }
    QStringList sorted(names.begin(), names.end());
    sorted.sort(Qt::CaseInsensitive);
    return sorted;
}

bool TSpellChecker::LoadDictionary(const QString& dicName) {
    const bool loaded = LoadDictionaryQuietly(dicName);
    RecheckFields();
    return loaded;
}

bool TSpellChecker::LoadDictionaryQuietly(const QString& dicName) {
    dictionaryName_ = dicName;
    dictionary_.reset();
    dictionaryPath_.clear();
    known_.clear();

    QString fileName = dicName.isEmpty() ? kDefaultDictionary : dicName;
    if (QFileInfo(fileName).suffix().isEmpty()) fileName += QStringLiteral(".dic");
    // Only Hunspell's pairs are dictionaries here; any other file is not read.
    if (!fileName.endsWith(QStringLiteral(".dic"), Qt::CaseInsensitive)) return false;

    QStringList candidates;
    if (QFileInfo(fileName).isAbsolute()) {
        candidates.append(fileName);
    } else {
        for (const QString& folder : DictionaryFolders()) candidates.append(folder + fileName);
    }
    for (const QString& path : candidates) {
        const QFileInfo dic(path);
        const QString aff = AffixPathOf(dic);
        if (!IsReadableFile(path) || !IsReadableFile(aff) || !LooksLikeHunspellPair(path, aff)) continue;
        dictionary_ = TDictionary::Open(aff, dic.absoluteFilePath());
        if (dictionary_) {
            dictionaryPath_ = dic.absoluteFilePath();
            return true;
        }
    }
    return false;
}

bool TSpellChecker::HasDictionary() const {
    return dictionary_ != nullptr;
}

QString TSpellChecker::DictionaryPath() const {
    return dictionaryPath_;
}

void TSpellChecker::SetOptions(const TSpellOptions& options) {
    options_ = options;
    known_.clear();
    RecheckFields();
}

void TSpellChecker::ApplySettings(const core::TProgramSettings& settings) {
    options_ = TSpellOptions::FromSettings(settings);
    const QString name = QString::fromStdString(settings.SpellDictionary);
    if (!dictionary_ || name != dictionaryName_) LoadDictionaryQuietly(name);
    known_.clear();
    RecheckFields();
}

void TSpellChecker::RecheckFields() {
    for (const TAttachment& attachment : attachments_)
        if (attachment.Highlighter) UnderlineAll(*this, attachment.Highlighter->document());
}

void TSpellChecker::Attach(TRichField* field) {
    if (!field || IsAttached(field)) return;
    auto* highlighter = new TSpellHighlighter(*this, field->document());
    attachments_.push_back({field, field, highlighter});
    field->installEventFilter(this);
    connect(field, &QObject::destroyed, this, &TSpellChecker::Forget);
    // A highlighter checks a document that already holds text only once the
    // event loop runs, and reports its underlines as a change of text; done
    // now and quietly, nothing is left for later.
    const QSignalBlocker blocker(field->document());
    highlighter->rehighlight();
}

void TSpellChecker::Detach(TRichField* field) {
    const auto found = std::find_if(attachments_.begin(), attachments_.end(),
                                    [field](const TAttachment& a) { return a.Field == field; });
    if (found == attachments_.end()) return;
    field->removeEventFilter(this);
    disconnect(field, &QObject::destroyed, this, &TSpellChecker::Forget);
    RemoveHighlighter(found->Highlighter);
    attachments_.erase(found);
}

bool TSpellChecker::IsAttached(const TRichField* field) const {
    return std::any_of(attachments_.begin(), attachments_.end(),
                       [field](const TAttachment& a) { return a.Field == field; });
}

// A field going away takes its document and highlighter with it.
void TSpellChecker::Forget(QObject* field) {
    std::erase_if(attachments_, [field](const TAttachment& a) { return a.Object == field; });
}

bool TSpellChecker::IsKnown(const QString& lookup) const {
    const auto cached = known_.constFind(lookup);
    if (cached != known_.constEnd()) return *cached;
    bool known = dictionary_->Spell(lookup);
    // Dictionaries without a conversion for the typographic apostrophe list
    // their words with the plain one.
    if (!known && lookup.contains(u'\u2019')) {
        QString plain = lookup;
        known = dictionary_->Spell(plain.replace(u'\u2019', u'\''));
    }
    if (known_.size() >= kMaxKnownWords) known_.clear();
    known_.insert(lookup, known);
    return known;
}

bool TSpellChecker::HasKnownSwap(const QString& word) const {
    for (qsizetype i = 0; i + 1 < word.size(); ++i) {
        if (word[i] == word[i + 1]) continue;
        QString swapped = word;
        std::swap(swapped[i], swapped[i + 1]);
        if (IsKnown(swapped)) return true;
    }
    return false;
}

QList<TSpellRange> TSpellChecker::Misspellings(const QString& paragraph) const {
    QList<TSpellRange> misspelled;
    if (!dictionary_) return misspelled;
    const TParagraphScan scan(paragraph, options_, false);
    for (const TSpan& word : scan.Words()) {
        const TLookup lookup = LookupOf(paragraph, scan, word, options_);
        if (!lookup.Checked) continue;
        const QStringView text = QStringView(paragraph).mid(word.Start, word.End - word.Start);
        if (!IsKnown(LookupText(text, lookup.WithPeriod)))
            misspelled.append({word.Start, word.End - word.Start});
    }
    return misspelled;
}

bool TSpellChecker::IsMisspelled(const QString& text) const {
    return !Misspellings(text).isEmpty();
}

QStringList TSpellChecker::Suggestions(const QString& word) const {
    if (!dictionary_ || word.isEmpty()) return {};
    return dictionary_->Suggest(LookupText(word, false));
}

bool TSpellChecker::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    if (!dictionary_ || !options_.Live || !(options_.AutoCorrect || options_.AutoCorrectCaps))
        return false;
    const auto found =
        std::find_if(attachments_.begin(), attachments_.end(),
                     [watched](const TAttachment& a) { return a.Object == watched; });
    if (found == attachments_.end() || found->Field->isReadOnly()) return false;

    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers commandKeys =
        Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (key->modifiers() & commandKeys) return false;
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const QString typed = key->text();
    if (!enter && (typed.size() != 1 || !EndsWord(typed[0]))) return false;
    // Corrected before the key lands, so Enter in a single-line field commits
    // the corrected text.
    CorrectWordBeforeCursor(found->Field, enter ? QString() : typed);
    return false;
}

bool TSpellChecker::CorrectWordBeforeCursor(TRichField* field, const QString& typed) {
    const QTextCursor cursor = field->textCursor();
    if (cursor.hasSelection()) return false;
    const QTextBlock block = cursor.block();
    const int end = cursor.positionInBlock();
    // The paragraph as it reads once the key has landed, up to the key: what
    // follows the caret is not part of the word just finished.
    const QString context = block.text().left(end) + typed;
    const TParagraphScan scan(context, options_, true);
    const auto word = std::find_if(scan.Words().begin(), scan.Words().end(),
                                   [end](const TSpan& w) { return w.End == end; });
    if (word == scan.Words().end()) return false;
    const TLookup lookup = LookupOf(context, scan, *word, options_);
    if (!lookup.Checked) return false;

    const QString typedWord = context.mid(word->Start, word->End - word->Start);
    QString corrected = LookupText(typedWord, false);
    if (options_.AutoCorrectCaps && HasDualCapitals(corrected) &&
        !IsKnown(LookupText(corrected, lookup.WithPeriod))) {
        corrected = corrected.left(1) + corrected.mid(1, 1).toLower() + corrected.mid(2);
    }
    // Suggestions take Hunspell tens of milliseconds; it is asked only when a
    // swap of two letters makes a word it knows.
    if (options_.AutoCorrect && !IsKnown(LookupText(corrected, lookup.WithPeriod)) &&
        HasKnownSwap(corrected)) {
        const QStringList suggestions = dictionary_->Suggest(corrected);
        if (!suggestions.isEmpty() && IsAdjacentSwap(corrected, suggestions.first()))
            corrected = suggestions.first();
    }
    if (corrected == LookupText(typedWord, false)) return false;

    QTextCursor edit(block);
    edit.setPosition(block.position() + word->Start);
    edit.setPosition(block.position() + word->End, QTextCursor::KeepAnchor);
    edit.insertText(corrected);
    return true;
}
