// The feed loads and the readers that turn a parsed document into the model.

#include <cstring>
#include <optional>

#include "feed/FeedModel.h"
#include "feed/reader/Extensions.h"
#include "feed/text/Dates.h"
#include "feed/text/Encoding.h"
#include "feed/text/TextRoutines.h"

namespace feed {
namespace {

// Element text as the model stores it: trimmed, numeric references decoded,
// and without the characters XML forbids (a reference can still spell one).
std::string Clean(std::string_view raw) {
    const std::string_view t = TrimControls(raw);
    if (t.find("&#") == std::string_view::npos) return DropXmlForbidden(std::string(t));
    return DropXmlForbidden(DecodeNumericRefs(t));
}

// The element's text for the model. The document gives up its copy when the
// text needs no change: a read happens once, and a large feed then is not held twice.
std::string TextOf(XmlNode& node) {
    const std::string_view t = TrimControls(node.Value);
    if (t.size() == node.Value.size() && t.find("&#") == std::string_view::npos &&
        FindXmlForbidden(t) == std::string_view::npos)
        return std::move(node.Value);
    return Clean(node.Value);
}

// The text of an Atom content construct (title, tagline, copyright, info,
// summary, content). With mode="base64" the text is decoded, when it is base64
// and what it stands for is UTF-8 text; anything else stays as written.
std::string ContentOf(XmlNode& node) {
    if (SameText(TrimControls(node.AttributeByName("mode")), "base64")) {
        std::optional<std::string> decoded = DecodeBase64(node.Value);
        if (decoded && IsValidUtf8(*decoded)) return Clean(*decoded);
    }
    return TextOf(node);
}

std::string AttributeOf(const XmlNode& node, std::string_view name) {
    return Clean(node.AttributeByName(name));
}

// Every field of a compound element from its attribute (a missing one gives empty text).
template <typename Owner, size_t N>
void ReadAttributes(const XmlNode& node, Owner& owner, const std::array<AttributeField<Owner>, N>& fields) {
    for (const auto& f : fields) owner.*f.Member = AttributeOf(node, f.Name);
}

// A decimal integer the whole text must consist of (an optional sign, then
// digits), or nothing. Values beyond a million are read as a million.
std::optional<int> StrictInt(std::string_view text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size()) return std::nullopt;
    long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
        if (value > 1000000) value = 1000000;
    }
    return static_cast<int>(negative ? -value : value);
}

// Marks the days named in skipDays; false when a name is no day.
bool ReadSkipDays(const XmlNode& node, TFeedChannel& channel) {
    // Only elements count; comments and the like between them are no days.
    for (const XmlNode* day : node.Children) {
        if (!day->IsElement()) continue;
        const std::string_view name = TrimControls(day->Value);
        int index = -1;
        for (int d = 0; d < TFeedChannel::kDayCount; ++d)
            if (SameText(name, kDayNames[d])) index = d;
        if (index < 0) return false;
        channel.SetSkipDays(index, true);
    }
    return true;
}

// Marks the hours listed in skipHours; false when one is no hour 0..24.
bool ReadSkipHours(const XmlNode& node, TFeedChannel& channel) {
    for (const XmlNode* hour : node.Children) {
        if (!hour->IsElement()) continue;
        const std::optional<int> value = StrictInt(TrimControls(hour->Value));
        if (!value || *value < 0 || *value >= TFeedChannel::kHourCount) return false;
        channel.SetSkipHours(*value, true);
    }
    return true;
}

// Children of the channel, by their lower-case name.
enum class Field {
    None, Category, Cloud, Copyright, Description, Docs, Generator, Language, LastBuildDate, Link, ManagingEditor,
    PubDate, Rating, SkipDays, SkipHours, TextInput, Title, Ttl, WebMaster, Image, Item,
    // item and Atom children
    Author, Comments, Enclosure, Guid, Source, Url, Width, Height,
    Contributor, Tagline, Id, Info, Modified, Entry, Issued, Created, Summary, Content,
};

struct NamedField {
    const char* Name;
    Field Value;
};

constexpr NamedField kFields[] = {
    {"category", Field::Category}, {"cloud", Field::Cloud}, {"copyright", Field::Copyright},
    {"description", Field::Description}, {"docs", Field::Docs}, {"generator", Field::Generator},
    {"language", Field::Language}, {"lastbuilddate", Field::LastBuildDate}, {"link", Field::Link},
    {"managingeditor", Field::ManagingEditor}, {"pubdate", Field::PubDate}, {"rating", Field::Rating},
    {"skipdays", Field::SkipDays}, {"skiphours", Field::SkipHours}, {"textinput", Field::TextInput},
    {"title", Field::Title}, {"ttl", Field::Ttl}, {"webmaster", Field::WebMaster}, {"image", Field::Image},
    {"item", Field::Item}, {"author", Field::Author}, {"comments", Field::Comments},
    {"enclosure", Field::Enclosure}, {"guid", Field::Guid}, {"source", Field::Source}, {"url", Field::Url},
    {"width", Field::Width}, {"height", Field::Height}, {"contributor", Field::Contributor},
    {"tagline", Field::Tagline}, {"id", Field::Id}, {"info", Field::Info}, {"modified", Field::Modified},
    {"entry", Field::Entry}, {"issued", Field::Issued}, {"created", Field::Created},
    {"summary", Field::Summary}, {"content", Field::Content},
};

Field FieldOf(const XmlNode& node) {
    if (!node.IsElement() || node.Name.size() > 15) return Field::None;
    char lower[16];
    const size_t n = node.Name.size();
    for (size_t i = 0; i < n; ++i) {
        const char c = node.Name[i];
        lower[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    }
    for (const NamedField& f : kFields)
        if (std::strlen(f.Name) == n && std::memcmp(f.Name, lower, n) == 0) return f.Value;
    return Field::None;
}

std::string CanonicalRssVersion(std::string_view attribute) {
    static const char* const kTable[][3] = {
        {"0.9", ".9", "0.9"},   {"0.91", ".91", "0.91"}, {"0.92", ".92", "0.92"}, {"0.93", ".93", "0.93"},
        {"0.94", ".94", "0.94"}, {"1.0", "1", "1.0"},     {"2.0", "2", "2.0"},
    };
    const std::string_view v = TrimControls(attribute);
    for (const auto& row : kTable)
        if (SameText(v, row[0]) || SameText(v, row[1])) return row[2];
    return "Unknown";
}

// An Atom-style link ('<link rel="self" href="..."/>') inside an RSS feed: it
// carries an address but no text, and must not wipe out the link text read
// from the feed's own link element.
bool IsHrefOnlyLink(const XmlNode& node) {
    return node.HasAttribute("href") && TrimControls(node.Value).empty();
}

void ReadRssItem(XmlNode& node, TFeedItem& item) {
    for (XmlNode* child : node.Children) {
        switch (FieldOf(*child)) {
            case Field::Author: item.Author = TextOf(*child); break;
            case Field::Category:
                item.Category = TextOf(*child);
                item.CategoryDomain = AttributeOf(*child, "domain");
                break;
            case Field::Comments: item.Comments = TextOf(*child); break;
            case Field::Description: item.Description = TextOf(*child); break;
            case Field::Enclosure: ReadAttributes(*child, item, kEnclosureAttributes); break;
            case Field::Guid:
                item.Guid = TextOf(*child);
                item.GuidIsPermaLink = AttributeOf(*child, "isPermaLink");
                break;
            case Field::Link:
                if (!IsHrefOnlyLink(*child)) item.Link = TextOf(*child);
                break;
            case Field::PubDate: item.PubDate = TextOf(*child); break;
            case Field::Source:
                item.Source = TextOf(*child);
                item.SourceUrl = AttributeOf(*child, "url");
                break;
            case Field::Title: item.Title = TextOf(*child); break;
            default: break;
        }
    }
}

// Both forms of textInput: the four attributes, and the four child elements
// of RSS 2.0, whose text wins where an element is present.
void ReadTextInput(XmlNode& node, TFeedChannel& channel) {
    ReadAttributes(node, channel, kTextInputAttributes);
    for (XmlNode* child : node.Children) {
        if (!child->IsElement()) continue;
        for (const auto& f : kTextInputAttributes) {
            if (!SameText(child->Name, f.Name)) continue;
            channel.*f.Member = TextOf(*child);
            channel.TextInputAsElements = true;
        }
    }
}

void ReadImage(XmlNode& node, TFeedImage& image) {
    for (XmlNode* child : node.Children) {
        switch (FieldOf(*child)) {
            case Field::Url: image.Url = TextOf(*child); break;
            case Field::Title: image.Title = TextOf(*child); break;
            case Field::Link: image.Link = TextOf(*child); break;
            case Field::Description: image.Description = TextOf(*child); break;
            case Field::Width: image.Width = TextOf(*child); break;
            case Field::Height: image.Height = TextOf(*child); break;
            default: break;
        }
    }
}

// The first email element inside an Atom author, or nothing.
XmlNode* EmailOf(XmlNode& node) {
    return const_cast<XmlNode*>(node.FindFirst("email"));
}

}  // namespace

LoadResult TFeed::LoadFromFile() {
    BindDocumentEvents();
    return FinishLoad(XmlDoc->LoadFromFile(FeedInfo->LocalFile, true), Detect::Yes);
}

LoadResult TFeed::LoadFromFileBytes(std::string bytes) {
    BindDocumentEvents();
    return FinishLoad(XmlDoc->LoadFromFileBytes(std::move(bytes), true), Detect::Yes);
}

LoadResult TFeed::LoadFromUrl() {
    BindDocumentEvents();
    return FinishLoad(XmlDoc->LoadFromUrl(FeedInfo->RemoteFile, true), Detect::Yes);
}

LoadResult TFeed::LoadFromStream(std::string_view streamText) {
    BindDocumentEvents();
    return FinishLoad(XmlDoc->LoadFromStream(streamText, true), Detect::No);
}

LoadResult TFeed::LoadFromText(std::string_view text) {
    BindDocumentEvents();
    return FinishLoad(XmlDoc->LoadFromText(text, true), Detect::No);
}

void TFeed::BindDocumentEvents() {
    XmlDoc->OnLoaded = [this](TFeedXMLDoc&) {
        if (OnLoaded) OnLoaded(*this);
    };
    XmlDoc->OnRepaired = [this](TFeedXMLDoc&) {
        if (OnRepaired) OnRepaired(*this);
    };
    found_.reset();
    XmlDoc->OnBeforeRepair = [this](std::string_view text) {
        if (!KeepExtensions) return;
        if (auto found = CollectExtensions(text)) found_ = std::make_unique<FoundExtensions>(std::move(*found));
    };
}

LoadResult TFeed::FinishLoad(LoadResult docResult, Detect detect) {
    if (!docResult) {
        found_.reset();
        return docResult;
    }
    LoadResult result;
    try {
        result = ReadFormat(detect) ? kLoaded : kNotAFeed;
        if (result) AttachFoundExtensions();
    } catch (...) {
        result = kUnexpected;  // memory ran out while the model was filled
    }
    found_.reset();
    if (OnParsed) OnParsed(*this);
    return result;
}

bool TFeed::ReadFormat(Detect detect) {
    if (detect == Detect::No) return ReadRss();
    DetectVersion();
    if (VersionName == "Atom 0.3") return ReadAtom();
    if (VersionName == "RSS 0.9" || VersionName == "RSS 1.0") return false;
    // Known versions, and an rss root of an unknown version, are read as RSS;
    // a root that no reader understands is no feed.
    return VersionName.rfind("RSS ", 0) == 0 && ReadRss();
}

void TFeed::AttachFoundExtensions() {
    if (found_) AttachExtensions(std::move(*found_), *Channel);
    found_.reset();
}

void TFeed::DetectVersion() {
    const XmlNode* root = XmlDoc->Root();
    if (!root || root->Name.size() < 3) return;
    const std::string_view prefix = std::string_view(root->Name).substr(0, 3);
    if (SameText(prefix, "rss")) {
        VersionName = "RSS " + CanonicalRssVersion(root->AttributeByName("version"));
    } else if (SameText(prefix, "fee")) {
        VersionName = "Atom " + std::string(TrimControls(root->AttributeByName("version")));
    } else if (SameText(prefix, "rdf")) {
        VersionName = "RSS 1.0";
    }
}

bool TFeed::ReadRss() {
    XmlNode* root = XmlDoc->Root();
    if (!root) return false;
    Version = root->AttributeByName("version");
    auto* channelNode = const_cast<XmlNode*>(root->FindFirst("channel"));
    if (!channelNode) return false;
    TFeedChannel& ch = *Channel;
    for (XmlNode* child : channelNode->Children) {
        XmlNode& n = *child;
        switch (FieldOf(n)) {
            case Field::Category:
                ch.Category = TextOf(n);
                ch.CategoryDomain = AttributeOf(n, "domain");
                break;
            case Field::Cloud: ReadAttributes(n, ch, kCloudAttributes); break;
            case Field::Copyright: ch.Copyright = TextOf(n); break;
            case Field::Description: ch.Description = TextOf(n); break;
            case Field::Docs: ch.Docs = TextOf(n); break;
            case Field::Generator: ch.Generator = TextOf(n); break;
            case Field::Language: ch.Language = TextOf(n); break;
            case Field::LastBuildDate: ch.LastBuildDate = TextOf(n); break;
            case Field::Link:
                if (!IsHrefOnlyLink(n)) ch.Link = TextOf(n);
                break;
            case Field::ManagingEditor: ch.ManagingEditor = TextOf(n); break;
            case Field::PubDate: ch.PubDate = TextOf(n); break;
            case Field::Rating: ch.Rating = TextOf(n); break;
            case Field::SkipDays:
                if (!ReadSkipDays(n, ch)) return false;
                break;
            case Field::SkipHours:
                if (!ReadSkipHours(n, ch)) return false;
                break;
            case Field::TextInput: ReadTextInput(n, ch); break;
            case Field::Title: ch.Title = TextOf(n); break;
            case Field::Ttl: ch.Ttl = TextOf(n); break;
            case Field::WebMaster: ch.WebMaster = TextOf(n); break;
            case Field::Image:
                ReadImage(n, *ch.Image);
                PumpEvents();
                break;
            case Field::Item: {
                auto item = std::make_unique<TFeedItem>();
                ReadRssItem(n, *item);
                ch.Items.push_back(std::move(item));
                PumpEvents();
                break;
            }
            default: break;
        }
    }
    PumpEvents();
    return true;
}

bool TFeed::ReadAtom() {
    XmlNode* root = XmlDoc->Root();
    if (!root) return false;
    Version = root->AttributeByName("version");
    TFeedChannel& ch = *Channel;
    for (XmlNode* child : root->Children) {
        XmlNode& n = *child;
        switch (FieldOf(n)) {
            case Field::Title: ch.Title = ContentOf(n); break;
            case Field::Link: ch.Link = AttributeOf(n, "href"); break;
            case Field::Author:
                if (XmlNode* email = EmailOf(n)) ch.ManagingEditor = TextOf(*email);
                break;
            case Field::Tagline: ch.Description = ContentOf(n); break;
            case Field::Generator: ch.Generator = TextOf(n); break;
            case Field::Copyright: ch.Copyright = ContentOf(n); break;
            case Field::Info: ch.Docs = ContentOf(n); break;
            case Field::Modified:
                ch.LastBuildDate = Clean(AtomDateToRfc822(n.Value));
                ch.PubDate = ch.LastBuildDate;
                break;
            case Field::Entry: {
                auto item = std::make_unique<TFeedItem>();
                for (XmlNode* e : n.Children) {
                    switch (FieldOf(*e)) {
                        case Field::Title: item->Title = ContentOf(*e); break;
                        case Field::Link: item->Link = AttributeOf(*e, "href"); break;
                        case Field::Author:
                            if (XmlNode* email = EmailOf(*e)) item->Author = TextOf(*email);
                            break;
                        case Field::Id: item->Guid = TextOf(*e); break;
                        case Field::Issued: item->PubDate = Clean(AtomDateToRfc822(e->Value)); break;
                        case Field::Summary: {
                            // An empty summary does not wipe out content read before it.
                            std::string summary = ContentOf(*e);
                            if (!summary.empty() || item->Description.empty()) item->Description = std::move(summary);
                            break;
                        }
                        case Field::Content:
                            if (item->Description.empty()) item->Description = ContentOf(*e);
                            break;
                        default: break;
                    }
                }
                ch.Items.push_back(std::move(item));
                PumpEvents();
                break;
            }
            default: break;
        }
    }
    PumpEvents();
    return true;
}

}  // namespace feed
