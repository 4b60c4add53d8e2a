/*
 * Loads and saves the program's settings as an XML document whose root holds one child element per
 * setting, with feed entries, window places and skip days and hours as nested or prefixed
 * elements. Each setting is a Key that pairs an element name with a reader and a writer;
 * SettingsKeys lists them in file order, ReadChildren matches a node's children against a list and
 * WriteChildren writes a list out. LoadFromFile reads a whole document onto the current values,
 * or, when the text does not parse, salvages its whole part with SalvageSettingsText and reads
 * feed entries before the other keys. LoadSettings and SaveSettings bind this to SettingsFile and
 * to the shared Settings object, and LoadSettings records damage in SettingsDamage.
 */
#include "core/ProgramSettings.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>

#include "core/ProgramFolder.h"
#include "feed/FeedModel.h"
#include "feed/FileIo.h"
#include "feed/text/Encoding.h"
#include "feed/text/TextRoutines.h"
#include "feed/xml/FeedXmlDoc.h"

namespace core {

// The window names whose places are stored. The order must match kPlaceMembers, since PlaceIndex
// and WindowKeys pair the two arrays by index; each name is also the element prefix, as in
// "mainTop".
const std::array<std::string_view, 9> kWindowPrefixes = {
    "main", "htmlEdit", "preferences", "about", "search", "source", "ftp", "export", "symbol"};

// The program-wide settings object; LoadSettings() and SaveSettings() without an argument return
// false while it is null.
std::unique_ptr<TProgramSettings> Settings;

namespace {

using feed::TFeedInfo;
using feed::TFTPInfo;
using feed::XmlDocument;
using feed::XmlNode;

// The root element name that SaveToFile writes; reading does not check the root's name.
constexpr std::string_view kRootName = "programSettings";
constexpr std::string_view kDefaultDocs = "https://www.rssboard.org/rss-specification";

// The place records in the order of kWindowPrefixes.
constexpr std::array<TWindowPlace TProgramSettings::*, 9> kPlaceMembers = {
    &TProgramSettings::MainPlace,    &TProgramSettings::HtmlEditPlace, &TProgramSettings::PreferencesPlace,
    &TProgramSettings::AboutPlace,   &TProgramSettings::SearchPlace,   &TProgramSettings::SourcePlace,
    &TProgramSettings::FtpPlace,     &TProgramSettings::ExportPlace,   &TProgramSettings::SymbolPlace};

// Only space, tab, CR and LF are trimmed, from both ends; blanks inside are kept.
std::string_view TrimBlanks(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// A decimal integer (optional sign, digits, blanks around it) that fits an
// int, or nothing.
std::optional<int> ParseInt(std::string_view text) {
    // Examples: " -2147483648 " gives INT_MIN, "+12" gives 12, "-" or "" give nothing (nothing is
    // left after the sign), "12a" gives nothing.
    text = TrimBlanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // The bound INT_MAX + 1 lets the magnitude of INT_MIN through the loop and stops long
        // digit strings before long long overflows; "2147483648" passes here but is rejected below
        // once its sign is known.
        if (value > static_cast<long long>(INT_MAX) + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > INT_MAX || value < INT_MIN) return std::nullopt;
    return static_cast<int>(value);
}

// A value that must be a number; anything else ends the reading.
int RequiredInt(const std::string& text) {
    // Used by IntegerKey and the skip hours; the ConversionError ends the reading of the whole
    // element list it occurs in, unless a caller catches it.
    const std::optional<int> value = ParseInt(text);
    if (!value) throw feed::ConversionError("'" + text + "' is not a valid integer value");
    return *value;
}

// One key of an element's children: how its element is read, and how it is
// written under a parent (possibly not at all, or several times).
template <class Owner>
struct Key {
    // Compared with element names through feed::SameText in ReadChildren.
    std::string Name;
    std::function<void(Owner&, const XmlNode&)> Read;
    // Takes the element name as a parameter so AddNested can write a part's keys under prefixed
    // names.
    std::function<void(const Owner&, XmlDocument&, XmlNode*, const std::string& name)> Write;
};

template <class Owner>
using Keys = std::vector<Key<Owner>>;

// A key whose element holds a single text value: reading takes the node's Value, writing adds one
// element with the getter's text.
template <class Owner>
Key<Owner> ValueKey(std::string name, std::function<std::string(const Owner&)> get,
                    std::function<void(Owner&, const std::string&)> set) {
    return {std::move(name), [set](Owner& o, const XmlNode& node) { set(o, node.Value); },
            [get](const Owner& o, XmlDocument& doc, XmlNode* parent, const std::string& n) {
                doc.AddElement(parent, n, get(o));
            }};
}

template <class Owner>
Key<Owner> TextKey(std::string name, std::string Owner::*field) {
    return ValueKey<Owner>(
        std::move(name), [field](const Owner& o) { return o.*field; },
        [field](Owner& o, const std::string& value) { o.*field = value; });
}

// The file holds the ScramblePassword form; reading turns it back with UnscramblePassword, so the
// field always holds the plain text.
template <class Owner>
Key<Owner> PasswordKey(std::string name, std::string Owner::*field) {
    return ValueKey<Owner>(
        std::move(name), [field](const Owner& o) { return ScramblePassword(o.*field); },
        [field](Owner& o, const std::string& value) { o.*field = UnscramblePassword(value); });
}

// Written as "-1" for true and "0" for false; reading passes the text and the fallback to
// feed::BooleanText.
template <class Owner>
Key<Owner> BooleanKey(std::string name, bool Owner::*field, bool fallback) {
    return ValueKey<Owner>(
        std::move(name), [field](const Owner& o) { return std::string(o.*field ? "-1" : "0"); },
        [field, fallback](Owner& o, const std::string& value) { o.*field = feed::BooleanText(value, fallback); });
}

// A value that is no number throws through RequiredInt instead of keeping the field's current
// value.
template <class Owner>
Key<Owner> IntegerKey(std::string name, int Owner::*field) {
    return ValueKey<Owner>(
        std::move(name), [field](const Owner& o) { return std::to_string(o.*field); },
        [field](Owner& o, const std::string& value) { o.*field = RequiredInt(value); });
}

// A window coordinate: unlike the other integers, a value that is no number
// only means "no place stored".
Key<TWindowPlace> PlaceKey(std::string name, int TWindowPlace::*field) {
    return ValueKey<TWindowPlace>(
        std::move(name), [field](const TWindowPlace& p) { return std::to_string(p.*field); },
        [field](TWindowPlace& p, const std::string& value) { p.*field = ParseInt(value).value_or(-1); });
}

// The keys of a part record under the owner, each name with the prefix in front.
template <class Owner, class Part>
void AddNested(Keys<Owner>& keys, const std::string& prefix, Part Owner::*part, const Keys<Part>& partKeys) {
    for (const Key<Part>& k : partKeys) {
        keys.push_back({prefix + k.Name, [part, read = k.Read](Owner& o, const XmlNode& node) { read(o.*part, node); },
                        [part, write = k.Write](const Owner& o, XmlDocument& doc, XmlNode* parent,
                                                const std::string& n) { write(o.*part, doc, parent, n); }});
    }
}

// Order in the file does not matter: each element child goes to the first key with a matching
// name, text and other non-element children are skipped, and unknown elements are ignored. A name
// that appears twice is read twice, so a later value replaces an earlier one, while each "feed"
// element adds an entry.
template <class Owner>
void ReadChildren(Owner& owner, const XmlNode& node, const Keys<Owner>& keys) {
    for (const XmlNode* child : node.Children) {
        if (!child->IsElement()) continue;
        for (const Key<Owner>& k : keys) {
            if (feed::SameText(child->Name, k.Name)) {
                k.Read(owner, *child);
                break;
            }
        }
    }
}

// Writes in list order, so the key lists fix the order of elements in the file; a key's writer may
// write nothing or several elements.
template <class Owner>
void WriteChildren(const Owner& owner, XmlDocument& doc, XmlNode* parent, const Keys<Owner>& keys) {
    for (const Key<Owner>& k : keys) k.Write(owner, doc, parent, k.Name);
}

const Keys<TFTPInfo>& FtpKeys() {
    // Built once on first use and shared by both FTP records of every feed entry.
    static const Keys<TFTPInfo> keys = {
        TextKey("Server", &TFTPInfo::Server), TextKey("Username", &TFTPInfo::Username),
        PasswordKey("Password", &TFTPInfo::Password), TextKey("Mode", &TFTPInfo::Mode),
        TextKey("Path", &TFTPInfo::Path), TextKey("Filename", &TFTPInfo::Filename),
        // Written after the six older keys; a file without them reads as plain FTP.
        TextKey("Protocol", &TFTPInfo::Protocol), TextKey("Port", &TFTPInfo::Port),
    };
    return keys;
}

// The 42 keys of a feed entry in file order.
const Keys<TFeedInfo>& FeedKeys() {
    // The nested FTP keys are added after the plain keys, so they come last in each written entry.
    static const Keys<TFeedInfo> keys = [] {
        using F = TFeedInfo;
        Keys<F> k = {
            TextKey("localFile", &F::LocalFile),
            TextKey("remoteFile", &F::RemoteFile),
            TextKey("localImageFile", &F::LocalImageFile),
            TextKey("lastExportHtmlTemplate", &F::LastExportHtmlTemplate),
            TextKey("lastExportHtmlOutput", &F::LastExportHtmlOutput),
            TextKey("lastExportJavaScriptTemplate", &F::LastExportJavaScriptTemplate),
            TextKey("lastExportJavaScriptOutput", &F::LastExportJavaScriptOutput),
            TextKey("lastExportTextTemplate", &F::LastExportTextTemplate),
            TextKey("lastExportTextOutput", &F::LastExportTextOutput),
            TextKey("lastExportCsvTemplate", &F::LastExportCsvTemplate),
            TextKey("lastExportCsvOutput", &F::LastExportCsvOutput),
            IntegerKey("feedSmartDateDate", &F::FeedSmartDateDate),
            IntegerKey("feedSmartDateDateX", &F::FeedSmartDateDateX),
            IntegerKey("feedSmartDateTime", &F::FeedSmartDateTime),
            IntegerKey("itemSmartDateDate", &F::ItemSmartDateDate),
            IntegerKey("itemSmartDateDateX", &F::ItemSmartDateDateX),
            IntegerKey("itemSmartDateTime", &F::ItemSmartDateTime),
            BooleanKey("autoPubDate", &F::AutoPubDate, true),
            TextKey("defLink", &F::DefLink),
            TextKey("defAuthor", &F::DefAuthor),
            TextKey("defGuid", &F::DefGuid),
            TextKey("defGuidIsPermaLink", &F::DefGuidIsPermaLink),
            TextKey("defCategory", &F::DefCategory),
            TextKey("defCategoryDomain", &F::DefCategoryDomain),
            TextKey("defSource", &F::DefSource),
            TextKey("defSourceUrl", &F::DefSourceUrl),
            TextKey("defEnclosureUrl", &F::DefEnclosureUrl),
            TextKey("defEnclosureLength", &F::DefEnclosureLength),
            TextKey("defEnclosureType", &F::DefEnclosureType),
            TextKey("defComments", &F::DefComments),
        };
        // Gives names such as "feedFtpServer" and "imageFtpPassword".
        AddNested(k, "feedFtp", &F::FeedFtp, FtpKeys());
        AddNested(k, "imageFtp", &F::ImageFtp, FtpKeys());
        return k;
    }();
    return keys;
}

// The 36 keys of the windows element: four per window, window by window.
const Keys<TProgramSettings>& WindowKeys() {
    static const Keys<TProgramSettings> keys = [] {
        // The same four place keys serve every window; AddNested points them at a different
        // TWindowPlace member each time.
        const Keys<TWindowPlace> placeKeys = {
            PlaceKey("Top", &TWindowPlace::Top), PlaceKey("Left", &TWindowPlace::Left),
            PlaceKey("Height", &TWindowPlace::Height), PlaceKey("Width", &TWindowPlace::Width)};
        Keys<TProgramSettings> k;
        for (size_t i = 0; i < kWindowPrefixes.size(); ++i)
            AddNested(k, std::string(kWindowPrefixes[i]), kPlaceMembers[i], placeKeys);
        return k;
    }();
    return keys;
}

// Reading only sets days, never clears them, so days that were set before reading stay set. Each
// element child counts whatever its name, and its trimmed text must match one of feed::kDayNames
// or the reading stops with a ConversionError.
Key<TProgramSettings> SkipDaysKey() {
    return {"defFeedSkipDays",
            [](TProgramSettings& s, const XmlNode& node) {
                // The day names are copied into a vector on each read because IndexOfText takes
                // one.
                const std::vector<std::string> names(std::begin(feed::kDayNames), std::end(feed::kDayNames));
                for (const XmlNode* day : node.Children) {
                    if (!day->IsElement()) continue;
                    const int index = feed::IndexOfText(TrimBlanks(day->Value), names);
                    if (index < 0) throw feed::ConversionError("'" + day->Value + "' is not a day name");
                    s.SetDefFeedSkipDays(index, true);
                }
            },
            [](const TProgramSettings& s, XmlDocument& doc, XmlNode* parent, const std::string& name) {
                XmlNode* days = nullptr;
                for (int i = 0; i < TProgramSettings::kDayCount; ++i) {
                    if (!s.DefFeedSkipDays(i)) continue;
                    // The element is made on the first set day only, so with no day set nothing at
                    // all is written, and a later read leaves the days as they were.
                    if (!days) days = doc.AddElement(parent, name);
                    doc.AddElement(days, "day", feed::kDayNames[i]);
                }
            }};
}

// Like the skip days, reading only sets hours; a value that is no number throws a ConversionError
// from RequiredInt.
Key<TProgramSettings> SkipHoursKey() {
    return {"defFeedSkipHours",
            [](TProgramSettings& s, const XmlNode& node) {
                for (const XmlNode* hour : node.Children) {
                    if (!hour->IsElement()) continue;
                    s.SetDefFeedSkipHours(RequiredInt(hour->Value), true);  // throws outside 0..24
                }
            },
            [](const TProgramSettings& s, XmlDocument& doc, XmlNode* parent, const std::string& name) {
                // Hour 24 is no hour of the day, so it alone writes nothing.
                XmlNode* hours = nullptr;
                // Only hours 0 to 23 are checked, each written as its decimal text inside an
                // "hour" element.
                for (int i = 0; i < 24; ++i) {
                    if (!s.DefFeedSkipHours(i)) continue;
                    if (!hours) hours = doc.AddElement(parent, name);
                    doc.AddElement(hours, "hour", std::to_string(i));
                }
            }};
}

Key<TProgramSettings> WindowsKey() {
    // One "windows" element holds all place elements as direct children; WindowKeys matches them
    // by their prefixed names.
    return {"windows", [](TProgramSettings& s, const XmlNode& node) { ReadChildren(s, node, WindowKeys()); },
            [](const TProgramSettings& s, XmlDocument& doc, XmlNode* parent, const std::string& name) {
                WriteChildren(s, doc, doc.AddElement(parent, name), WindowKeys());
            }};
}

Key<TProgramSettings> FeedKey() {
    // Each "feed" element read adds one entry to Feeds; nothing already in the list is removed.
    return {"feed",
            [](TProgramSettings& s, const XmlNode& node) {
                // Appended before it is read, so an entry whose reading stops
                // half-way keeps what was read and is not lost from the list.
                TFeedInfo& info = *s.Feeds.emplace_back(std::make_unique<TFeedInfo>());
                ReadChildren(info, node, FeedKeys());
            },
            [](const TProgramSettings& s, XmlDocument& doc, XmlNode* parent, const std::string& name) {
                for (const auto& info : s.Feeds) {
                    // Null entries and entries with an empty LocalFile are not written, so they
                    // drop out of the list at the next load.
                    if (!info || info->LocalFile.empty()) continue;
                    WriteChildren(*info, doc, doc.AddElement(parent, name), FeedKeys());
                }
            }};
}

// The children of the root in file order.
const Keys<TProgramSettings>& SettingsKeys() {
    // Built once; SaveToFile writes the elements in this order, and LoadFromFile copies the list
    // without the "feed" key for salvaged text.
    static const Keys<TProgramSettings> keys = [] {
        using S = TProgramSettings;
        return Keys<S>{
            TextKey("skin", &S::Skin),
            TextKey("lastOpenPath", &S::LastOpenPath),
            TextKey("lastSavePath", &S::LastSavePath),
            TextKey("lastImageOpenPath", &S::LastImageOpenPath),
            TextKey("lastImageSavePath", &S::LastImageSavePath),
            TextKey("lastExportHtmlTemplate", &S::LastExportHtmlTemplate),
            TextKey("lastExportHtmlOutput", &S::LastExportHtmlOutput),
            TextKey("lastExportJavaScriptTemplate", &S::LastExportJavaScriptTemplate),
            TextKey("lastExportJavaScriptOutput", &S::LastExportJavaScriptOutput),
            TextKey("lastExportTextTemplate", &S::LastExportTextTemplate),
            TextKey("lastExportTextOutput", &S::LastExportTextOutput),
            TextKey("lastExportCsvTemplate", &S::LastExportCsvTemplate),
            TextKey("lastExportCsvOutput", &S::LastExportCsvOutput),
            TextKey("lastFtpServer", &S::LastFtpServer),
            TextKey("lastFtpUsername", &S::LastFtpUsername),
            PasswordKey("lastFtpPassword", &S::LastFtpPassword),
            TextKey("lastFtpMode", &S::LastFtpMode),
            TextKey("lastFtpPath", &S::LastFtpPath),
            TextKey("lastFtpProtocol", &S::LastFtpProtocol),
            TextKey("lastFtpPort", &S::LastFtpPort),
            BooleanKey("spellEnableLive", &S::SpellEnableLive, true),
            BooleanKey("spellIgnoreUpper", &S::SpellIgnoreUpper, true),
            BooleanKey("spellIgnoreNumber", &S::SpellIgnoreNumber, true),
            BooleanKey("spellIgnoreInternet", &S::SpellIgnoreInternet, true),
            BooleanKey("spellIgnoreQuoted", &S::SpellIgnoreQuoted, true),
            BooleanKey("spellIgnoreAbbr", &S::SpellIgnoreAbbr, true),
            BooleanKey("spellAutoCorrect", &S::SpellAutoCorrect, true),
            BooleanKey("spellAutoCorrectCaps", &S::SpellAutoCorrectCaps, true),
            TextKey("spellDictionary", &S::SpellDictionary),
            IntegerKey("feedSmartDateDate", &S::FeedSmartDateDate),
            IntegerKey("feedSmartDateDateX", &S::FeedSmartDateDateX),
            IntegerKey("feedSmartDateTime", &S::FeedSmartDateTime),
            IntegerKey("itemSmartDateDate", &S::ItemSmartDateDate),
            IntegerKey("itemSmartDateDateX", &S::ItemSmartDateDateX),
            IntegerKey("itemSmartDateTime", &S::ItemSmartDateTime),
            SkipDaysKey(),
            SkipHoursKey(),
            TextKey("defFeedLanguage", &S::DefFeedLanguage),
            TextKey("defFeedWebmaster", &S::DefFeedWebmaster),
            TextKey("defFeedManagingEditor", &S::DefFeedManagingEditor),
            TextKey("defFeedCopyright", &S::DefFeedCopyright),
            TextKey("defFeedRating", &S::DefFeedRating),
            TextKey("defFeedCategory", &S::DefFeedCategory),
            TextKey("defFeedCategoryDomain", &S::DefFeedCategoryDomain),
            TextKey("defFeedDocs", &S::DefFeedDocs),
            TextKey("defFeedCloudDomain", &S::DefFeedCloudDomain),
            TextKey("defFeedCloudPort", &S::DefFeedCloudPort),
            TextKey("defFeedCloudPath", &S::DefFeedCloudPath),
            TextKey("defFeedCloudRegisterProcedure", &S::DefFeedCloudRegisterProcedure),
            TextKey("defFeedCloudProtocol", &S::DefFeedCloudProtocol),
            TextKey("defFeedTextInputTitle", &S::DefFeedTextInputTitle),
            TextKey("defFeedTextInputDescription", &S::DefFeedTextInputDescription),
            TextKey("defFeedTextInputName", &S::DefFeedTextInputName),
            TextKey("defFeedTextInputLink", &S::DefFeedTextInputLink),
            TextKey("defFeedTtl", &S::DefFeedTtl),
            TextKey("defItemLink", &S::DefItemLink),
            TextKey("defItemAuthor", &S::DefItemAuthor),
            TextKey("defItemGuid", &S::DefItemGuid),
            TextKey("defItemGuidIsPermaLink", &S::DefItemGuidIsPermaLink),
            TextKey("defItemCategory", &S::DefItemCategory),
            TextKey("defItemCategoryDomain", &S::DefItemCategoryDomain),
            TextKey("defItemSource", &S::DefItemSource),
            TextKey("defItemSourceUrl", &S::DefItemSourceUrl),
            TextKey("defItemEnclosureUrl", &S::DefItemEnclosureUrl),
            TextKey("defItemEnclosureLength", &S::DefItemEnclosureLength),
            TextKey("defItemEnclosureType", &S::DefItemEnclosureType),
            TextKey("defItemComments", &S::DefItemComments),
            BooleanKey("disableSkins", &S::DisableSkins, false),
            BooleanKey("feedFilenamesOnly", &S::FeedFilenamesOnly, false),
            WindowsKey(),
            FeedKey(),
        };
    }();
    return keys;
}

// Mirrors the eight bits of a byte, for example 0x01 gives 0x80 and 0x41 gives 0x82; applying it
// twice gives back the byte, which UnscramblePassword relies on.
unsigned char ReverseBits(unsigned char b) {
    unsigned char r = 0;
    for (int i = 0; i < 8; ++i) {
        r = static_cast<unsigned char>((r << 1) | (b & 1));
        b = static_cast<unsigned char>(b >> 1);
    }
    return r;
}

// Matches the prefix with feed::SameText; an unknown prefix throws std::out_of_range, so Place
// never returns an unrelated record.
size_t PlaceIndex(std::string_view prefix) {
    for (size_t i = 0; i < kWindowPrefixes.size(); ++i)
        if (feed::SameText(prefix, kWindowPrefixes[i])) return i;
    throw std::out_of_range("no window place named " + std::string(prefix));
}

bool IsFile(const std::string& path) {
    std::error_code ec;
    // The error_code form makes a missing or inaccessible path give false instead of throwing.
    return std::filesystem::is_regular_file(path, ec);
}

// Bytes from 0x80 up are taken as name characters, so names in UTF-8 are walked whole.
bool IsNameStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' ||
           static_cast<unsigned char>(c) >= 0x80;
}

bool IsNameChar(char c) {
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// What can be read of a settings text that does not parse whole.
struct SalvagedText {
    // The document up to the last child of the root that ended before the
    // damage, with the root closed again; empty when the root never opened.
    std::string Head;
    // Complete feed entries found after that point, each a document of its own.
    std::vector<std::string> LaterFeeds;
};

// Walks the tags of the text until the first one that breaks the nesting (or
// the end) and keeps the part that was whole.
SalvagedText SalvageSettingsText(const std::string& text) {
    std::vector<std::string> open;
    std::string rootName;
    size_t lastWhole = std::string::npos;  // just after the last complete child of the root
    size_t pos = 0;
    // Gives the position just after the end marker, or npos when the marker never comes, which
    // ends the walk.
    auto skipPast = [&](size_t from, std::string_view end) {
        const size_t found = text.find(end, from);
        return found == std::string::npos ? found : found + end.size();
    };
    while (pos < text.size()) {
        const size_t lt = text.find('<', pos);
        if (lt == std::string::npos) break;
        size_t next = std::string::npos;
        // Comments, CDATA sections, processing instructions and declarations are skipped whole so
        // tags inside them are not counted.
        if (text.compare(lt, 4, "<!--") == 0) {
            next = skipPast(lt + 4, "-->");
        } else if (text.compare(lt, 9, "<![CDATA[") == 0) {
            next = skipPast(lt + 9, "]]>");
        } else if (text.compare(lt, 2, "<?") == 0) {
            next = skipPast(lt + 2, "?>");
        } else if (text.compare(lt, 2, "<!") == 0) {
            next = skipPast(lt + 2, ">");
        } else {
            const bool closing = text.compare(lt, 2, "</") == 0;
            size_t nameStart = lt + (closing ? 2 : 1);
            size_t nameEnd = nameStart;
            if (nameEnd < text.size() && IsNameStart(text[nameEnd])) {
                while (nameEnd < text.size() && IsNameChar(text[nameEnd])) ++nameEnd;
            }
            const size_t gt = text.find('>', nameEnd);
            // A tag without a name or without a closing '>' ends the walk; the part before it is
            // what is kept.
            if (nameEnd == nameStart || gt == std::string::npos) break;
            const std::string name = text.substr(nameStart, nameEnd - nameStart);
            if (closing) {
                // A closing tag that does not match the innermost open element ends the walk, so
                // text after broken nesting is not trusted.
                if (open.empty() || open.back() != name) break;
                open.pop_back();
                // With only the root still open, a direct child of the root has just closed, so
                // everything so far is whole.
                if (open.size() == 1) lastWhole = gt + 1;
                // The root itself has closed; anything after it is not read as settings.
                if (open.empty()) break;
            } else if (text[gt - 1] != '/') {
                open.push_back(name);
                if (open.size() == 1) {
                    rootName = name;
                    // Marks the end of the root's start tag, so a root with no whole child still
                    // yields a Head of the root alone.
                    lastWhole = gt + 1;
                }
            } else if (open.size() == 1) {
                // A self-closed child of the root is whole by itself.
                lastWhole = gt + 1;
            }
            next = gt + 1;
        }
        if (next == std::string::npos) break;
        pos = next;
    }

    SalvagedText salvaged;
    size_t rest = 0;
    if (lastWhole != std::string::npos) {
        // Head keeps all text before the root as well and closes the root with the name it was
        // opened with.
        salvaged.Head = text.substr(0, lastWhole) + "</" + rootName + ">";
        rest = lastWhole;
    }
    // Feed entries after the damage are worth more than anything else in the
    // file: each one that is whole by itself is kept.
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    // The search starts after the salvaged head, so entries already inside Head are not taken
    // twice; with no head it covers the whole text. Only the exact tag "<feed>" is found, not one
    // with attributes or blanks.
    for (size_t start = lower.find("<feed>", rest); start != std::string::npos;) {
        const size_t end = lower.find("</feed>", start);
        if (end == std::string::npos) break;
        const size_t nextStart = lower.find("<feed>", start + 6);
        // Example: in "<feed><localFile>a<feed>...</feed>", the first "<feed>" has another one
        // before its end, so only the second entry is kept.
        if (nextStart != std::string::npos && nextStart < end) {  // this one was cut short
            start = nextStart;
            continue;
        }
        // The 7 covers the length of "</feed>", so each piece ends with its closing tag.
        salvaged.LaterFeeds.push_back(text.substr(start, end + 7 - start));
        start = lower.find("<feed>", end);
    }
    return salvaged;
}

// Parses a salvaged piece of a settings file; nullptr when it does not parse.
std::unique_ptr<feed::TFeedXMLDoc> ParseSalvaged(const std::string& piece) {
    auto doc = std::make_unique<feed::TFeedXMLDoc>();
    // Each piece gets a declaration of its own so it can be parsed as a document by itself.
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + piece;
    if (doc->LoadFromText(text, false) != feed::kLoaded || !doc->Root()) return nullptr;
    return doc;
}

// Counts element children only; text, comments and other nodes are left out.
int CountElements(const XmlNode& node) {
    int count = 0;
    for (const XmlNode* child : node.Children)
        if (child->IsElement()) ++count;
    return count;
}

}  // namespace

// Set by LoadSettings and cleared at the start of each call, read by SettingsDamageText.
TSettingsDamage SettingsDamage;

TProgramSettings::TProgramSettings() {
    // The defaults are in place before any file is read, so keys missing from the file keep them.
    SetDefaults();
}

TWindowPlace& TProgramSettings::Place(std::string_view prefix) {
    return this->*kPlaceMembers[PlaceIndex(prefix)];
}

const TWindowPlace& TProgramSettings::Place(std::string_view prefix) const {
    return this->*kPlaceMembers[PlaceIndex(prefix)];
}

bool TProgramSettings::DefFeedSkipHours(int hour) const {
    // Reading and setting both check against kHourCount and throw std::out_of_range outside it.
    if (hour < 0 || hour >= kHourCount) throw std::out_of_range("skip hour " + std::to_string(hour) + " out of range");
    return defFeedSkipHours_[static_cast<size_t>(hour)];
}

void TProgramSettings::SetDefFeedSkipHours(int hour, bool skip) {
    if (hour < 0 || hour >= kHourCount) throw std::out_of_range("skip hour " + std::to_string(hour) + " out of range");
    defFeedSkipHours_[static_cast<size_t>(hour)] = skip;
}

bool TProgramSettings::DefFeedSkipDays(int day) const {
    // Same check against kDayCount as for the hours.
    if (day < 0 || day >= kDayCount) throw std::out_of_range("skip day " + std::to_string(day) + " out of range");
    return defFeedSkipDays_[static_cast<size_t>(day)];
}

void TProgramSettings::SetDefFeedSkipDays(int day, bool skip) {
    if (day < 0 || day >= kDayCount) throw std::out_of_range("skip day " + std::to_string(day) + " out of range");
    defFeedSkipDays_[static_cast<size_t>(day)] = skip;
}

// Feeds is left as it is. The paths come from the ProgramFolder functions, so they follow the
// portable or installed layout, and ExportFolder makes its folder when missing.
void TProgramSettings::SetDefaults() {
    Skin = SkinsFolder() + "Default/skin.ini";
    LastOpenPath = FeedsFolder();
    LastSavePath = FeedsFolder();
    LastImageOpenPath = FeedsFolder();
    LastImageSavePath = FeedsFolder();
    const std::string templates = TemplatesFolder();
    const std::string exports = ExportFolder();
    LastExportHtmlTemplate = templates + "BasicWebpage.htm";
    LastExportHtmlOutput = exports + "Webpage.htm";
    LastExportJavaScriptTemplate = templates + "BasicJavaScript.js";
    LastExportJavaScriptOutput = exports + "JavaScript.js";
    LastExportTextTemplate = templates + "BasicTextfile.txt";
    LastExportTextOutput = exports + "Textfile.txt";
    LastExportCsvTemplate = templates + "BasicCSVfile.csv";
    LastExportCsvOutput = exports + "CSVfile.csv";
    LastFtpServer.clear();
    LastFtpUsername.clear();
    LastFtpPassword.clear();
    LastFtpMode = "pasv";
    LastFtpPath.clear();
    LastFtpProtocol = "ftp";
    LastFtpPort.clear();
    SpellEnableLive = true;
    SpellIgnoreUpper = true;
    SpellIgnoreNumber = true;
    SpellIgnoreInternet = true;
    SpellIgnoreQuoted = true;
    SpellIgnoreAbbr = true;
    SpellAutoCorrect = true;
    SpellAutoCorrectCaps = true;
    SpellDictionary = "en_US.dic";
    FeedSmartDateDate = 0;
    FeedSmartDateDateX = 1;
    FeedSmartDateTime = 0;
    ItemSmartDateDate = 0;
    ItemSmartDateDateX = 1;
    ItemSmartDateTime = 0;
    defFeedSkipHours_.fill(false);
    defFeedSkipDays_.fill(false);
    DefFeedLanguage.clear();
    DefFeedWebmaster.clear();
    DefFeedManagingEditor.clear();
    DefFeedCopyright.clear();
    DefFeedRating.clear();
    DefFeedCategory.clear();
    DefFeedCategoryDomain.clear();
    DefFeedDocs = kDefaultDocs;
    DefFeedCloudDomain.clear();
    DefFeedCloudPort.clear();
    DefFeedCloudPath.clear();
    DefFeedCloudRegisterProcedure.clear();
    DefFeedCloudProtocol.clear();
    DefFeedTextInputTitle.clear();
    DefFeedTextInputDescription.clear();
    DefFeedTextInputName.clear();
    DefFeedTextInputLink.clear();
    DefFeedTtl.clear();
    DefItemLink.clear();
    DefItemAuthor.clear();
    DefItemGuid.clear();
    DefItemGuidIsPermaLink = "True";
    DefItemCategory.clear();
    DefItemCategoryDomain.clear();
    DefItemSource.clear();
    DefItemSourceUrl.clear();
    DefItemEnclosureUrl.clear();
    DefItemEnclosureLength.clear();
    DefItemEnclosureType.clear();
    DefItemComments.clear();
    DisableSkins = false;
    FeedFilenamesOnly = true;
    // Each window place is reset to a value-initialized TWindowPlace.
    for (TWindowPlace TProgramSettings::*place : kPlaceMembers) this->*place = TWindowPlace{};
}

// Reads onto the current values and appends feeds, so it is meant to run on fresh defaults.
// Returns kLoaded only when the whole file parsed and every value was read; recovery, when given,
// always receives what was found.
feed::LoadStatus TProgramSettings::LoadFromFile(const std::string& path, TSettingsRecovery* recovery) {
    TSettingsRecovery found;
    // Counting the feeds before reading tells whether any feed came from the file.
    const size_t feedsBefore = Feeds.size();
    auto finish = [&](feed::LoadStatus status) {
        // First run, or nothing of the feed list came back: start from the sample feed.
        if (status != feed::kLoaded && Feeds.size() == feedsBefore) {
            const std::string sample = SampleFeedFile();
            if (IsFile(sample)) {
                auto info = std::make_unique<TFeedInfo>();
                info->LocalFile = sample;
                Feeds.push_back(std::move(info));
            }
        }
        if (recovery) *recovery = found;
        return status;
    };
    try {
        std::error_code ec;
        // Telling a missing file from one that exists but cannot be read: a missing file is a
        // first run, not damage.
        const bool exists = std::filesystem::exists(std::filesystem::status(path, ec));
        std::optional<std::string> bytes = feed::ReadFileBytes(path);
        if (!bytes) {
            found.Damaged = found.Unreadable = exists;
            return finish(feed::kUnexpected);
        }
        feed::TFeedXMLDoc doc;
        if (doc.LoadFromFileBytes(*bytes, false) == feed::kLoaded && doc.Root()) {
            // A bad value in a file that parsed whole throws out of this call into the catch
            // below: what was read before it stays, the result is kUnexpected and Damaged stays
            // false, so LoadSettings keeps no copy.
            ReadChildren(*this, *doc.Root(), SettingsKeys());
            return finish(feed::kLoaded);
        }
        // Damaged: read what is whole, feeds first so a bad value among the
        // other settings cannot cost the feed list.
        found.Damaged = true;
        const SalvagedText salvaged = SalvageSettingsText(feed::DecodeTextBytes(std::move(*bytes)));
        // No head when the root never opened; the later feed pieces can still be read.
        const auto head = salvaged.Head.empty() ? nullptr : ParseSalvaged(salvaged.Head);
        const Key<TProgramSettings> feedKey = FeedKey();
        // The copy without "feed" keeps the entries in Head from being read a second time after
        // readFeed has read them.
        Keys<TProgramSettings> otherKeys = SettingsKeys();
        std::erase_if(otherKeys, [](const auto& key) { return key.Name == "feed"; });
        // A ConversionError inside one entry keeps the part of it already read and goes on to the
        // next; any other exception ends the whole load in the outer catch.
        auto readFeed = [&](const XmlNode& node) {
            try {
                feedKey.Read(*this, node);
            } catch (const feed::ConversionError&) {
                // what was read of the entry before the bad value stays
            }
            // Counted even when the entry stopped part-way, since it stays in the list.
            ++found.FeedsRecovered;
        };
        if (head) {
            for (const XmlNode* child : head->Root()->Children)
                if (child->IsElement() && feed::SameText(child->Name, "feed")) readFeed(*child);
        }
        // Pieces that do not parse by themselves are skipped without counting.
        for (const std::string& piece : salvaged.LaterFeeds)
            if (const auto entry = ParseSalvaged(piece)) readFeed(*entry->Root());
        if (head) {
            // Counts the root's element children other than feed entries, whether or not their
            // names are known or their values read. Example: a head with skin, windows and two
            // feed elements gives 4 - 2 = 2.
            found.KeysRecovered = CountElements(*head->Root()) - static_cast<int>(std::count_if(
                head->Root()->Children.begin(), head->Root()->Children.end(),
                [](const XmlNode* child) { return child->IsElement() && feed::SameText(child->Name, "feed"); }));
            // Read last: a bad value here ends the load in the catch below, after the feed entries
            // are already in.
            ReadChildren(*this, *head->Root(), otherKeys);
        }
        // A salvaged file never counts as loaded, so the sample feed is added if no entry came
        // back.
        return finish(feed::kUnexpected);
    } catch (...) {
        return finish(feed::kUnexpected);
    }
}

// Builds the whole tree from SettingsKeys and writes it in one call; any exception while building
// or writing reports NotWritten.
feed::SaveResult TProgramSettings::SaveToFile(const std::string& path) const {
    try {
        feed::TFeedXMLDoc doc;
        doc.DeclarationVersion = "1.0";
        doc.DeclarationEncoding = "UTF-8";
        XmlNode* root = doc.CreateRoot(std::string(kRootName));
        WriteChildren(*this, doc, root, SettingsKeys());
        return doc.SaveToFile(path);
    } catch (...) {
        return feed::SaveStatus::NotWritten;
    }
}

// Each byte is bit-reversed and written as three decimal digits, which always suffice for values
// up to 255, so the output is three times as long. Example: "AB" gives "066" for 'B' (0x42
// reversed is 0x42 = 66), then "130" for 'A' (0x82), making "066130".
std::string ScramblePassword(std::string_view password) {
    std::string out;
    out.reserve(password.size() * 3);
    // Each byte's group goes in front of the ones before it, so the last byte comes first.
    for (auto it = password.rbegin(); it != password.rend(); ++it) {
        const unsigned value = ReverseBits(static_cast<unsigned char>(*it));
        out.push_back(static_cast<char>('0' + value / 100));
        out.push_back(static_cast<char>('0' + value / 10 % 10));
        out.push_back(static_cast<char>('0' + value % 10));
    }
    return out;
}

// Reads the three-digit groups from last to first, undoing both the order and the bit reversal:
// "066130" gives 'A' from "130", then 'B' from "066". Characters past the last full group are
// ignored, a group that is no number becomes byte 0, and the & 0xFF keeps values above 255 within
// a byte.
std::string UnscramblePassword(std::string_view scrambled) {
    const size_t groups = scrambled.size() / 3;
    std::string bytes;
    bytes.reserve(groups);
    for (size_t g = groups; g-- > 0;) {
        const int value = ParseInt(scrambled.substr(g * 3, 3)).value_or(0);
        bytes.push_back(static_cast<char>(ReverseBits(static_cast<unsigned char>(value & 0xFF))));
    }
    return feed::EnsureUtf8(std::move(bytes));
}

bool LoadSettings(TProgramSettings& settings) {
    namespace fs = std::filesystem;
    const std::string path = SettingsFile();
    const std::string legacy = path + ".ini";
    std::error_code ec;
    // symlink_status counts even a dangling link at the path as existing. Only when nothing is
    // there and path + ".ini" is a regular file is that file renamed to the settings path before
    // reading.
    if (!fs::exists(fs::symlink_status(path, ec)) && IsFile(legacy)) fs::rename(legacy, path, ec);
    // Cleared first so a report from an earlier load is not shown again.
    SettingsDamage = TSettingsDamage{};
    TSettingsRecovery recovery;
    const bool whole = settings.LoadFromFile(path, &recovery) == feed::kLoaded;
    // Covers a whole load and also the cases that are not damage: a missing file, or a bad value
    // in a file that parsed whole.
    if (!recovery.Damaged) return whole;

    SettingsDamage.Damaged = true;
    SettingsDamage.Recovery = recovery;
    // The damaged file stays beside under a name no later damage takes over.
    std::string copy = path + ".damaged";
    // The first free name wins: ".damaged", then ".damaged.2", ".damaged.3" and so on, so older
    // copies are never overwritten.
    for (int number = 2; fs::exists(fs::symlink_status(copy, ec)); ++number)
        copy = path + ".damaged." + std::to_string(number);
    // A file that cannot be read cannot be copied either, but it can be moved aside.
    if (recovery.Unreadable) {
        fs::rename(path, copy, ec);
    } else {
        fs::copy_file(path, copy, ec);
    }
    // CopyPath stays empty when the move or copy reported an error, which SettingsDamageText
    // reports.
    if (!ec) SettingsDamage.CopyPath = copy;
    // A damaged file always gives false, however much was recovered.
    return false;
}

// Empty when there was no damage; otherwise lines joined by "\n". Example: one feed and three
// other settings recovered give "Recovered: 1 feed of the feed list and 3 other settings.",
// followed by where the copy was kept.
std::string SettingsDamageText(const TSettingsDamage& damage) {
    if (!damage.Damaged) return {};
    const TSettingsRecovery& r = damage.Recovery;
    std::string text = r.Unreadable ? "The settings file could not be read, so the program starts with its defaults."
                                    : "The settings file was damaged and could not be read whole.";
    if (!r.Unreadable) {
        auto count = [](int n, const char* one, const char* many) {
            return std::to_string(n) + " " + (n == 1 ? one : many);
        };
        text += "\nRecovered: " + count(r.FeedsRecovered, "feed", "feeds") + " of the feed list and " +
                count(r.KeysRecovered, "other setting", "other settings") + ".";
    }
    if (damage.CopyPath.empty())
        text += "\nThe damaged file could not be kept aside.";
    else
        text += "\nThe damaged file was kept as " + damage.CopyPath + ".";
    return text;
}

bool LoadSettings() {
    // False when the shared Settings object has not been made yet.
    return Settings && LoadSettings(*Settings);
}

bool SaveSettings(const TProgramSettings& settings) {
    // Always writes to SettingsFile, so the file's place follows the portable or installed layout.
    return static_cast<bool>(settings.SaveToFile(SettingsFile()));
}

bool SaveSettings() {
    return Settings && SaveSettings(*Settings);
}

}  // namespace core
