#pragma once
// What the feed readers share: element texts as the model stores them, and
// the element names they know. Used by the readers only.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "feed/FeedModel.h"
#include "feed/xml/XmlDocument.h"

namespace feed::reader {

// Element text as the model stores it: trimmed, numeric references decoded,
// and without the characters XML forbids (a reference can still spell one).
// An "&" the text held as itself (CDATA, "&#38;") starts no reference.
std::string Clean(std::string_view raw);

// The element's text for the model. The document gives up its copy when the
// text needs no change: a read happens once, and a large feed then is not held twice.
std::string TextOf(XmlNode& node);

// The text of an Atom content construct (title, tagline, copyright, info,
// summary, content). With mode="base64" the text is decoded, when it is base64
// and what it stands for is UTF-8 text; anything else stays as written.
std::string ContentOf(XmlNode& node);

// The cleaned value of an attribute, or an empty text when it is missing.
std::string AttributeOf(const XmlNode& node, std::string_view name);

// Every field of a compound element from its attribute (a missing one gives empty text).
template <typename Owner, size_t N>
void ReadAttributes(const XmlNode& node, Owner& owner, const std::array<AttributeField<Owner>, N>& fields) {
    for (const auto& f : fields) owner.*f.Member = AttributeOf(node, f.Name);
}

// A decimal integer the whole text must consist of (an optional sign, then
// digits), or nothing. Values beyond a million are read as a million.
std::optional<int> StrictInt(std::string_view text);

// Children of the channel, by their lower-case name.
enum class Field {
    None, Category, Cloud, Copyright, Description, Docs, Generator, Language, LastBuildDate, Link, ManagingEditor,
    PubDate, Rating, SkipDays, SkipHours, TextInput, Title, Ttl, WebMaster, Image, Item,
    // item and Atom children
    Author, Comments, Enclosure, Guid, Source, Url, Width, Height,
    Contributor, Tagline, Id, Info, Modified, Entry, Issued, Created, Summary, Content,
};

// The field an element stands for by its name (any case), or Field::None.
Field FieldOf(const XmlNode& node);

// Namespaces: the part of a name after its prefix, and the namespace a name's
// prefix (or the default namespace, for a name without one) stands for, as
// declared on the element itself or else on the root; empty when undeclared.
std::string_view LocalName(std::string_view name);
std::string_view NamespaceOf(const XmlNode& node, const XmlNode& root);
// True when the element's local name is `local` (any case) and its namespace is `ns`.
bool IsNamed(const XmlNode& node, const XmlNode& root, std::string_view ns, std::string_view local);

inline constexpr std::string_view kAtom10Namespace = "http://www.w3.org/2005/Atom";
inline constexpr std::string_view kRss10Namespace = "http://purl.org/rss/1.0/";
inline constexpr std::string_view kRss090Namespace = "http://my.netscape.com/rdf/simple/0.9/";
inline constexpr std::string_view kDublinCoreNamespace = "http://purl.org/dc/elements/1.1/";
inline constexpr std::string_view kContentNamespace = "http://purl.org/rss/1.0/modules/content/";

// An address resolved against a base address (RFC 3986); the address itself
// when it is absolute or the base is not.
std::string ResolveAddress(const std::string& base, const std::string& address);

// A date read by the engine's date reading (W3C or RFC 822) and written as
// RFC 822; a text that is no date is kept as written.
std::string DateOf(XmlNode& node);

// The text with "&", "<" and ">" escaped, for plain text going into a field that holds HTML.
std::string TextAsHtml(const std::string& text);

}  // namespace feed::reader
