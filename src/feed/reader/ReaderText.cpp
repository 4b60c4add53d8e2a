/*
 * Turns element and attribute values into model text and answers the name questions the readers
 * ask. TextOf moves a node's value out when cleaning would change nothing, so each node's text is
 * read once. FieldOf maps names through a lower-case table. NamespaceOf and IsNamed resolve a
 * prefix against the element and the root only. ResolveAddress splits the base into origin and
 * path and merges a relative path through WithoutDotSegments.
 */
#include "feed/reader/ReaderText.h"

#include <cstring>
#include <optional>
#include <vector>

#include "feed/text/Dates.h"
#include "feed/text/Encoding.h"
#include "feed/text/TextRoutines.h"

namespace feed::reader {
namespace {

struct NamedField {
    const char* Name;
    Field Value;
};

// All names are lower case because FieldOf lowers the element name before comparing. The longest,
// managingeditor, has 14 characters, within FieldOf's limit of 15.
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

}  // namespace

// References are decoded before verbatim ampersands are restored, so a kept "&" cannot start one.
// Forbidden characters are dropped last, catching any a reference spelled. Text with no "&#" skips
// the decoding.
std::string Clean(std::string_view raw) {
    const std::string_view t = TrimControls(raw);
    if (t.find("&#") == std::string_view::npos) return DropXmlForbidden(RestoreVerbatimAmpersands(std::string(t)));
    return DropXmlForbidden(RestoreVerbatimAmpersands(DecodeNumericRefs(t)));
}

std::string TextOf(XmlNode& node) {
    const std::string_view t = TrimControls(node.Value);
    // The fast path needs no trimming, no "&#" and no forbidden character; it leaves node.Value
    // moved-from.
    if (t.size() == node.Value.size() && t.find("&#") == std::string_view::npos &&
        FindXmlForbidden(t) == std::string_view::npos)
        return std::move(node.Value);
    return Clean(node.Value);
}

std::string ContentOf(XmlNode& node) {
    // The mode is compared ignoring case. Base64 that fails to decode, or decodes to invalid
    // UTF-8, falls back to the text as written.
    if (SameText(TrimControls(node.AttributeByName("mode")), "base64")) {
        std::optional<std::string> decoded = DecodeBase64(node.Value);
        if (decoded && IsValidUtf8(*decoded)) return Clean(*decoded);
    }
    return TextOf(node);
}

std::string AttributeOf(const XmlNode& node, std::string_view name) {
    return Clean(node.AttributeByName(name));
}

std::optional<int> StrictInt(std::string_view text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size()) return std::nullopt;
    long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
        // Clamping at each digit keeps the long from overflowing. "1234567" gives 1000000 and
        // "-9999999" gives -1000000. An empty text, a lone sign, or any other character (as in
        // "12a") gives nothing.
        if (value > 1000000) value = 1000000;
    }
    return static_cast<int>(negative ? -value : value);
}

Field FieldOf(const XmlNode& node) {
    // Names over 15 characters are rejected before the copy into lower[16]. Only ASCII letters are
    // lowered, so "pubDate" gives PubDate, while "dc:title" keeps its colon and matches nothing.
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

std::string_view LocalName(std::string_view name) {
    const size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::string_view NamespaceOf(const XmlNode& node, const XmlNode& root) {
    const std::string_view name = node.Name;
    const size_t colon = name.find(':');
    // "dc:date" looks for xmlns:dc and "title" for xmlns. The element is checked first, then the
    // root, and the ancestors between are skipped. The returned view points into the attribute's
    // value.
    const std::string declaration =
        colon == std::string_view::npos ? std::string("xmlns") : "xmlns:" + std::string(name.substr(0, colon));
    for (const XmlNode* holder : {&node, &root})
        for (const XmlAttribute& a : holder->Attributes)
            if (a.Name == declaration) return TrimControls(a.Value);
    return {};
}

bool IsNamed(const XmlNode& node, const XmlNode& root, std::string_view ns, std::string_view local) {
    return node.IsElement() && SameText(LocalName(node.Name), local) && NamespaceOf(node, root) == ns;
}

namespace {

// The scheme of an absolute address ("http"), or an empty text.
std::string_view SchemeOf(std::string_view address) {
    for (size_t i = 0; i < address.size(); ++i) {
        const char c = address[i];
        if (c == ':') return i > 0 ? address.substr(0, i) : std::string_view();
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && (i == 0 || !((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))) return {};
    }
    return {};
}

// The path without "." and ".." segments.
std::string WithoutDotSegments(std::string_view path) {
    // Keeps a stack of segments: ".." pops one but never climbs above the start, and a final "."
    // or ".." pushes an empty segment so the result ends in "/". For example "/a/b/../c" gives
    // "/a/c" and "/a/b/.." gives "/a/". The loop runs while from <= size so that a trailing slash
    // yields its empty segment.
    std::vector<std::string_view> segments;
    size_t from = 0;
    const bool absolute = !path.empty() && path[0] == '/';
    if (absolute) from = 1;
    while (from <= path.size()) {
        size_t slash = path.find('/', from);
        if (slash == std::string_view::npos) slash = path.size();
        const std::string_view segment = path.substr(from, slash - from);
        const bool last = slash == path.size();
        if (segment == "..") {
            if (!segments.empty()) segments.pop_back();
            if (last) segments.push_back({});
        } else if (segment == ".") {
            if (last) segments.push_back({});
        } else {
            segments.push_back(segment);
        }
        from = slash + 1;
    }
    std::string out = absolute ? "/" : "";
    for (size_t i = 0; i < segments.size(); ++i) {
        if (i) out += '/';
        out += segments[i];
    }
    return out;
}

}  // namespace

std::string ResolveAddress(const std::string& base, const std::string& address) {
    if (address.empty()) return base.empty() ? address : base;
    if (!SchemeOf(address).empty()) return address;
    const std::string_view scheme = SchemeOf(base);
    if (scheme.empty()) return address;
    const size_t afterScheme = scheme.size() + 1;
    size_t pathStart = afterScheme;
    if (base.compare(afterScheme, 2, "//") == 0) {
        pathStart = base.find_first_of("/?#", afterScheme + 2);
        if (pathStart == std::string::npos) pathStart = base.size();
    }
    if (address.compare(0, 2, "//") == 0) return std::string(scheme) + ":" + address;
    const std::string origin = base.substr(0, pathStart);
    const size_t pathEnd = std::min(base.find_first_of("?#", pathStart), base.size());
    const std::string basePath = base.substr(pathStart, pathEnd - pathStart);
    if (address[0] == '#') return base.substr(0, std::min(base.find('#'), base.size())) + address;
    if (address[0] == '?') return origin + basePath + address;
    const size_t tail = std::min(address.find_first_of("?#"), address.size());
    std::string path = address.substr(0, tail);
    // path is never empty here: address is non-empty and starts with neither '?' nor '#', so tail
    // is at least 1. A base path without a slash gives "/" as the directory.
    if (path[0] != '/') {
        const size_t lastSlash = basePath.rfind('/');
        path = (lastSlash == std::string::npos ? std::string("/") : basePath.substr(0, lastSlash + 1)) + path;
    }
    return origin + WithoutDotSegments(path) + address.substr(tail);
}

std::string DateOf(XmlNode& node) {
    return Clean(AtomDateToRfc822(node.Value));
}

std::string TextAsHtml(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out.push_back(c); break;
        }
    }
    return out;
}

}  // namespace feed::reader
