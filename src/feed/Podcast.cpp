/*
 * Reads and writes podcast fields that are kept as raw XML strings in a parent's list of kept
 * elements. ElementOf maps each field to an element, and FindElement parses the candidate strings
 * and matches one by local name and by the namespace its prefix resolves to, through the element's
 * own declarations or the channel's. PodcastValue pulls the field out of that element with
 * ValueIn. SetPodcastValue builds new element text with Rebuilt, keeping the other parts of
 * compound elements, then replaces, appends or erases the string; PrefixFor may add a namespace
 * declaration to the channel. CheckedPodcastValue tidies user input against the fixed choices and
 * the category list before it is set.
 */
#include "feed/Podcast.h"

#include <algorithm>
#include <memory>

#include "feed/reader/ReaderText.h"
#include "feed/text/TextRoutines.h"
#include "feed/xml/XmlDocument.h"

namespace feed {
namespace {

// Namespace and Local identify a field's element; Prefix is also the spelling that matches when a
// prefix is declared nowhere.
struct FieldElement {
    std::string_view Namespace;
    std::string_view Prefix;  // the one a new element gets when the feed declares none
    std::string_view Local;
};

// OwnerName and OwnerEmail share itunes:owner, and Category and SubCategory share itunes:category,
// so setting either one of a pair rewrites the same element. The last return runs only for a value
// outside the enumerators and gives an empty local name.
FieldElement ElementOf(PodcastField field) {
    auto itunes = [](std::string_view local) { return FieldElement{kItunesNamespace, "itunes", local}; };
    switch (field) {
        case PodcastField::Author: return itunes("author");
        case PodcastField::OwnerName:
        case PodcastField::OwnerEmail: return itunes("owner");
        case PodcastField::Category:
        case PodcastField::SubCategory: return itunes("category");
        case PodcastField::Type: return itunes("type");
        case PodcastField::Duration: return itunes("duration");
        case PodcastField::Episode: return itunes("episode");
        case PodcastField::Season: return itunes("season");
        case PodcastField::EpisodeType: return itunes("episodeType");
        case PodcastField::Explicit: return itunes("explicit");
        case PodcastField::Image: return itunes("image");
        case PodcastField::Content: return {kContentNamespace, "content", "encoded"};
    }
    return itunes("");
}

// The text before the first colon, or empty for an unprefixed name: "itunes:image" gives "itunes",
// and "title" gives an empty view.
std::string_view PrefixOf(std::string_view name) {
    const size_t colon = name.find(':');
    return colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
}

// The text after the first colon, or the whole name when it has none.
std::string_view LocalOf(std::string_view name) {
    const size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The namespace a prefix stands for at an element: its own declaration, else
// the feed's.
std::string UriOf(const TFeedChannel& channel, const XmlNode& node, std::string_view prefix) {
    // An empty prefix looks for the default declaration "xmlns", and a prefix p looks for
    // "xmlns:p". The channel's list is searched with the same prefix, so an empty prefix can match
    // a channel entry whose Prefix is empty.
    const std::string attribute = prefix.empty() ? std::string("xmlns") : "xmlns:" + std::string(prefix);
    for (const XmlAttribute& a : node.Attributes)
        if (a.Name == attribute) return a.Value;
    for (const NamespaceDeclaration& d : channel.Namespaces)
        if (d.Prefix == prefix) return d.Uri;
    return {};
}

// True when the element is the field's: its local name, and its prefix
// standing for the field's namespace (or, declared nowhere, being the usual one).
bool IsFieldElement(const TFeedChannel& channel, const XmlNode& node, const FieldElement& wanted) {
    if (!node.IsElement() || LocalOf(node.Name) != wanted.Local) return false;
    const std::string_view prefix = PrefixOf(node.Name);
    const std::string uri = UriOf(channel, node, prefix);
    // An undeclared prefix matches only by spelling, so "itunes:author" with no xmlns:itunes
    // anywhere still counts as Author. A declared prefix matches by URI, so "it:author" counts
    // when "it" is bound to the iTunes namespace. An undeclared, unprefixed name matches none of
    // the fields, because each field's Prefix is non-empty.
    return uri.empty() ? prefix == wanted.Prefix : uri == wanted.Namespace;
}

// The field's first element among the kept ones: its index and its parse.
struct Found {
    // Index is the position in the extensions list. Parse owns the parsed document, so Element()
    // stays valid only while the Found lives.
    size_t Index = 0;
    std::unique_ptr<XmlDocument> Parse;
    // Root() is dereferenced without a check; FindElement builds a Found only after it has seen a
    // non-null Root().
    const XmlNode& Element() const { return *Parse->Root(); }
};

std::optional<Found> FindElement(const TFeedChannel& channel, const std::vector<std::string>& extensions,
                                 const FieldElement& wanted) {
    for (size_t i = 0; i < extensions.size(); ++i) {
        const std::string& xml = extensions[i];
        // Skips strings that cannot be an element: those shorter than two characters, those not
        // starting with '<', and those starting "<!" or "<?".
        if (xml.size() < 2 || xml[0] != '<' || xml[1] == '!' || xml[1] == '?') continue;
        // A cheap substring test before parsing. It can pass wrongly, for instance on the name
        // inside text, but it never rejects the element itself, because the local name is spelled
        // within the element's name.
        if (xml.find(wanted.Local) == std::string::npos) continue;  // most are some other element
        auto parse = std::make_unique<XmlDocument>();
        // A string that fails to parse or has no root is skipped silently.
        if (!parse->Parse(xml) || !parse->Root()) continue;
        // The first match wins; a later element of the same field is neither read nor rewritten.
        if (IsFieldElement(channel, *parse->Root(), wanted)) return Found{i, std::move(parse)};
    }
    return std::nullopt;
}

// The first child element of that local name, or null.
const XmlNode* ChildNamed(const XmlNode& node, std::string_view local) {
    // Matches by local name only, so the child's prefix and namespace are not checked.
    for (const XmlNode* child : node.Children)
        if (child->IsElement() && LocalOf(child->Name) == local) return child;
    return nullptr;
}

std::string ElementText(const XmlNode* node) {
    // A missing node gives empty text; otherwise the element's Value passed through TrimControls.
    return node ? std::string(TrimControls(node->Value)) : std::string();
}

// Picks where each field sits inside its element: the name and email children for the owner, the
// text attribute for the category, the nested category's text for the sub-category, href for the
// image, the raw value for content, and the element's trimmed text for every other field.
std::string ValueIn(const XmlNode& element, PodcastField field) {
    switch (field) {
        case PodcastField::OwnerName: return ElementText(ChildNamed(element, "name"));
        case PodcastField::OwnerEmail: return ElementText(ChildNamed(element, "email"));
        case PodcastField::Category: return std::string(TrimControls(element.AttributeByName("text")));
        case PodcastField::SubCategory: {
            const XmlNode* sub = ChildNamed(element, "category");
            return sub ? std::string(TrimControls(sub->AttributeByName("text"))) : std::string();
        }
        case PodcastField::Image: return std::string(TrimControls(element.AttributeByName("href")));
        // Content comes back untrimmed, the same way CheckedPodcastValue passes it through, so
        // comparing a stored value with a new one sees the same spacing.
        case PodcastField::Content: return element.Value;
        default: return ElementText(&element);
    }
}

// The text as XML character data, or as an attribute value in double quotes.
std::string Escaped(std::string_view text, bool attribute) {
    // The text first goes through reader::TextAsHtml. For an attribute, each double quote in that
    // result then becomes &quot;, and the copying pass is skipped when there is none.
    std::string out = reader::TextAsHtml(std::string(text));
    if (!attribute || out.find('"') == std::string::npos) return out;
    std::string quoted;
    quoted.reserve(out.size() + 8);
    for (const char c : out) {
        if (c == '"') quoted += "&quot;";
        else quoted += c;
    }
    return quoted;
}

// The text as one or more CDATA sections ("]]>" cannot stand inside one).
std::string Cdata(std::string_view text) {
    std::string out = "<![CDATA[";
    // Each "]]>" is split after its "]]", which closes one section, and the ">" starts the next.
    // Traced: "a]]>b" becomes "<![CDATA[a]]]]><![CDATA[>b]]>".
    for (size_t at = text.find("]]>"); at != std::string_view::npos; at = text.find("]]>")) {
        out.append(text.substr(0, at + 2));
        out += "]]><![CDATA[";
        text.remove_prefix(at + 2);
    }
    out.append(text);
    return out + "]]>";
}

// The prefix for a new element of the namespace: the feed's, or a new
// declaration on the channel.
std::string PrefixFor(TFeedChannel& channel, const FieldElement& wanted) {
    // Reuses the first non-empty prefix the channel already binds to the namespace; a default
    // declaration with an empty prefix is not reused.
    for (const NamespaceDeclaration& d : channel.Namespaces)
        if (d.Uri == wanted.Namespace && !d.Prefix.empty()) return d.Prefix;
    std::string prefix(wanted.Prefix);
    auto taken = [&](const std::string& p) {
        return std::any_of(channel.Namespaces.begin(), channel.Namespaces.end(),
                           [&](const NamespaceDeclaration& d) { return d.Prefix == p; });
    };
    // When the usual prefix is already bound to another namespace, numbers are appended starting
    // at 2: a taken "itunes" gives "itunes2", then "itunes3".
    for (int n = 2; taken(prefix); ++n) prefix = std::string(wanted.Prefix) + std::to_string(n);
    // The declaration goes onto the channel even when the new element belongs in an item's kept
    // elements.
    channel.Namespaces.push_back({prefix, std::string(wanted.Namespace)});
    return prefix;
}

// The start of the element's tag: its name and the namespace declarations it
// carries itself, which a rewritten element keeps.
std::string OpenTag(const std::string& name, const XmlNode* old) {
    // Only namespace declarations carry over from the old element. Every other attribute is
    // dropped, and Rebuilt writes back just the ones it knows.
    std::string tag = "<" + name;
    if (old)
        for (const XmlAttribute& a : old->Attributes)
            if (a.Name == "xmlns" || a.Name.rfind("xmlns:", 0) == 0) tag += " " + a.Name + "=\"" + Escaped(a.Value, true) + "\"";
    return tag;
}

std::string Qualified(std::string_view prefix, std::string_view local) {
    // An empty prefix gives the bare local name.
    return prefix.empty() ? std::string(local) : std::string(prefix) + ":" + std::string(local);
}

// The element that holds the field's new value (with the other parts of a
// compound element as they were), or an empty text when nothing is left.
std::string Rebuilt(PodcastField field, std::string_view value, const std::string& name, const XmlNode* old) {
    // Child elements take the element's own prefix, so a rewritten itunes2:owner gets itunes2:name
    // and itunes2:email children.
    const std::string prefix(PrefixOf(name));
    const std::string open = OpenTag(name, old);
    const std::string close = "</" + name + ">";
    switch (field) {
        case PodcastField::OwnerName:
        case PodcastField::OwnerEmail: {
            // Both owner parts are read from the old element and only the edited part is replaced,
            // so setting the email keeps the name already there.
            std::string ownerName = old ? ValueIn(*old, PodcastField::OwnerName) : std::string();
            std::string email = old ? ValueIn(*old, PodcastField::OwnerEmail) : std::string();
            (field == PodcastField::OwnerName ? ownerName : email) = std::string(value);
            // With both parts empty, the empty result makes the caller remove the owner element.
            if (ownerName.empty() && email.empty()) return {};
            std::string xml = open + ">";
            if (!ownerName.empty()) {
                const std::string n = Qualified(prefix, "name");
                xml += "<" + n + ">" + Escaped(ownerName, false) + "</" + n + ">";
            }
            if (!email.empty()) {
                const std::string e = Qualified(prefix, "email");
                xml += "<" + e + ">" + Escaped(email, false) + "</" + e + ">";
            }
            return xml + close;
        }
        case PodcastField::Category:
        case PodcastField::SubCategory: {
            // Setting the category keeps the old sub-category, and setting the sub-category keeps
            // the old category. An empty category returns empty text, which removes the
            // sub-category with it.
            const std::string category =
                field == PodcastField::Category ? std::string(value) : (old ? ValueIn(*old, PodcastField::Category) : "");
            const std::string sub =
                field == PodcastField::SubCategory ? std::string(value) : (old ? ValueIn(*old, PodcastField::SubCategory) : "");
            if (category.empty()) return {};
            std::string xml = open + " text=\"" + Escaped(category, true) + "\"";
            if (sub.empty()) return xml + "/>";
            // The nested element reuses the parent's full name, for example <itunes:category
            // text="Arts"><itunes:category text="Books"/></itunes:category>; only the outer tag
            // carries the kept declarations.
            return xml + "><" + name + " text=\"" + Escaped(sub, true) + "\"/>" + close;
        }
        case PodcastField::Image:
            if (value.empty()) return {};
            return open + " href=\"" + Escaped(value, true) + "\"/>";
        case PodcastField::Content:
            if (value.empty()) return {};
            // Content is wrapped in CDATA rather than escaped, so its HTML markup is stored as
            // written.
            return open + ">" + Cdata(value) + close;
        default:
            if (value.empty()) return {};
            return open + ">" + Escaped(value, false) + close;
    }
}

// Digits only, without leading zeros; nothing for a text that is no such number.
std::optional<std::string> PositiveNumber(std::string_view text) {
    // Traced: "+007" loses its sign, then its leading zeros, and gives "7". "000" shrinks to "0"
    // and is refused, and "+" alone is empty and refused. The nine-digit limit keeps the value
    // below one billion.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    while (text.size() > 1 && text.front() == '0') text.remove_prefix(1);
    if (text == "0" || text.size() > 9) return std::nullopt;
    return std::string(text);
}

// Accepts plain seconds of up to nine digits, or a lead of up to six digits followed by one or two
// two-digit parts from 00 to 59. "90", "1:05" and "12:00:30" pass; "1:5", "1:60" and "1:00:00:00"
// fail. The lead itself is not capped at 59, so "75:00" passes.
bool IsDuration(std::string_view text) {
    auto digits = [](std::string_view part) {
        return !part.empty() && std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    const size_t first = text.find(':');
    if (first == std::string_view::npos) return digits(text) && text.size() <= 9;
    // H:MM:SS or M:SS: minutes and seconds two digits each, below 60.
    auto sixty = [&](std::string_view part) { return part.size() == 2 && digits(part) && part[0] < '6'; };
    const std::string_view lead = text.substr(0, first);
    std::string_view rest = text.substr(first + 1);
    if (!digits(lead) || lead.size() > 6) return false;
    const size_t second = rest.find(':');
    if (second == std::string_view::npos) return sixty(rest);
    return sixty(rest.substr(0, second)) && sixty(rest.substr(second + 1));
}

// The choice that the text names, in the list's spelling.
std::optional<std::string> Choice(const std::vector<std::string>& choices, std::string_view text) {
    // Returns the first choice that SameText accepts, spelled as in the list.
    for (const std::string& c : choices)
        if (SameText(c, text)) return c;
    return std::nullopt;
}

}  // namespace

std::string PodcastValue(const TFeedChannel& channel, const std::vector<std::string>& extensions,
                         PodcastField field) {
    // A missing element and an element whose part is empty both give an empty text.
    const std::optional<Found> found = FindElement(channel, extensions, ElementOf(field));
    return found ? ValueIn(found->Element(), field) : std::string();
}

bool SetPodcastValue(TFeedChannel& channel, std::vector<std::string>& extensions, PodcastField field,
                     std::string_view value) {
    const FieldElement wanted = ElementOf(field);
    std::optional<Found> found = FindElement(channel, extensions, wanted);
    const XmlNode* old = found ? &found->Element() : nullptr;
    // Clearing a field that has no element changes nothing.
    if (!old && value.empty()) return false;
    // An unchanged value returns false before any rewrite, so the element's other attributes,
    // which Rebuilt would drop, stay in place.
    if (old && ValueIn(*old, field) == value) return false;
    // A sub-category needs its category.
    if (field == PodcastField::SubCategory && !old) return false;
    // An existing element keeps its name and prefix as written; a new one takes the prefix
    // PrefixFor picks, which may add a declaration to the channel.
    const std::string name = old ? old->Name : Qualified(PrefixFor(channel, wanted), wanted.Local);
    std::string xml = Rebuilt(field, value, name, old);
    // A first setting is appended after the other kept elements, an empty rebuild erases the old
    // string, and any other result replaces it at the same index.
    if (!found) {
        extensions.push_back(std::move(xml));
    } else if (xml.empty()) {
        extensions.erase(extensions.begin() + static_cast<std::ptrdiff_t>(found->Index));
    } else {
        extensions[found->Index] = std::move(xml);
    }
    return true;
}

std::optional<std::string> CheckedPodcastValue(PodcastField field, std::string_view value) {
    // Content passes through untrimmed and unchecked.
    if (field == PodcastField::Content) return std::string(value);
    const std::string_view text = TrimControls(value);
    // Blank input becomes empty, the value that clears the field.
    if (text.empty()) return std::string();
    switch (field) {
        case PodcastField::Duration:
            if (!IsDuration(text)) return std::nullopt;
            return std::string(text);
        case PodcastField::Episode:
        case PodcastField::Season: return PositiveNumber(text);
        case PodcastField::Explicit:
            // "yes" becomes "true", and "no" or "clean" becomes "false"; any other text has to
            // name one of the two choices.
            if (SameText(text, "yes")) return std::string("true");
            if (SameText(text, "no") || SameText(text, "clean")) return std::string("false");
            return Choice(PodcastChoices(field), text);
        case PodcastField::Type:
        case PodcastField::EpisodeType: return Choice(PodcastChoices(field), text);
        case PodcastField::Category: {
            // Must name a top-level category; the list's spelling is returned.
            for (const PodcastCategory& c : PodcastCategories())
                if (SameText(c.Name, text)) return c.Name;
            return std::nullopt;
        }
        case PodcastField::SubCategory:
            // A sub-category is accepted under any category, not only the one the feed has set.
            // The first category whose list holds it supplies the spelling.
            for (const PodcastCategory& c : PodcastCategories())
                if (auto sub = Choice(c.Subcategories, text)) return sub;
            return std::nullopt;
        // The author, the owner's parts and the image are kept as trimmed text without further
        // checks.
        default: return std::string(text);
    }
}

const std::vector<std::string>& PodcastChoices(PodcastField field) {
    // Function-local statics are built on first use and live until the program ends, so the
    // returned references stay valid.
    static const std::vector<std::string> kExplicit{"true", "false"};
    static const std::vector<std::string> kType{"episodic", "serial"};
    static const std::vector<std::string> kEpisodeType{"full", "trailer", "bonus"};
    static const std::vector<std::string> kNone;
    switch (field) {
        case PodcastField::Explicit: return kExplicit;
        case PodcastField::Type: return kType;
        case PodcastField::EpisodeType: return kEpisodeType;
        // A field without fixed choices gets the empty list.
        default: return kNone;
    }
}

const std::vector<PodcastCategory>& PodcastCategories() {
    // The lookup for a sub-category walks this list in order. A category with an empty list takes
    // no sub-category, because none can pass the check.
    static const std::vector<PodcastCategory> kCategories{
        {"Arts", {"Books", "Design", "Fashion & Beauty", "Food", "Performing Arts", "Visual Arts"}},
        {"Business", {"Careers", "Entrepreneurship", "Investing", "Management", "Marketing", "Non-Profit"}},
        {"Comedy", {"Comedy Interviews", "Improv", "Stand-Up"}},
        {"Education", {"Courses", "How To", "Language Learning", "Self-Improvement"}},
        {"Fiction", {"Comedy Fiction", "Drama", "Science Fiction"}},
        {"Government", {}},
        {"Health & Fitness",
         {"Alternative Health", "Fitness", "Medicine", "Mental Health", "Nutrition", "Sexuality"}},
        {"History", {}},
        {"Kids & Family", {"Education for Kids", "Parenting", "Pets & Animals", "Stories for Kids"}},
        {"Leisure",
         {"Animation & Manga", "Automotive", "Aviation", "Crafts", "Games", "Hobbies", "Home & Garden",
          "Video Games"}},
        {"Music", {"Music Commentary", "Music History", "Music Interviews"}},
        {"News",
         {"Business News", "Daily News", "Entertainment News", "News Commentary", "Politics", "Sports News",
          "Tech News"}},
        {"Religion & Spirituality",
         {"Buddhism", "Christianity", "Hinduism", "Islam", "Judaism", "Religion", "Spirituality"}},
        {"Science",
         {"Astronomy", "Chemistry", "Earth Sciences", "Life Sciences", "Mathematics", "Natural Sciences", "Nature",
          "Physics", "Social Sciences"}},
        {"Society & Culture", {"Documentary", "Personal Journals", "Philosophy", "Places & Travel", "Relationships"}},
        {"Sports",
         {"Baseball", "Basketball", "Cricket", "Fantasy Sports", "Football", "Golf", "Hockey", "Rugby", "Running",
          "Soccer", "Swimming", "Tennis", "Volleyball", "Wilderness", "Wrestling"}},
        {"Technology", {}},
        {"True Crime", {}},
        {"TV & Film", {"After Shows", "Film History", "Film Interviews", "Film Reviews", "TV Reviews"}},
    };
    return kCategories;
}

}  // namespace feed
