#include "feed/reader/Extensions.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "feed/text/Encoding.h"
#include "feed/text/TextRoutines.h"
#include "feed/xml/XmlDocument.h"

namespace feed {
namespace {

constexpr size_t npos = std::string_view::npos;

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

constexpr bool IsNameStart(unsigned char c) {
    return ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c == '_' || c == ':' || c >= 0x80;
}

// Looked up in a table: the scan reads every name of the feed.
struct NameChars {
    bool Of[256] = {};
    constexpr NameChars() {
        for (int c = 0; c < 256; ++c) {
            const auto u = static_cast<unsigned char>(c);
            Of[c] = IsNameStart(u) || (u >= '0' && u <= '9') || u == '-' || u == '.';
        }
    }
};
constexpr NameChars kNameChars;

bool IsNameChar(unsigned char c) {
    return kNameChars.Of[c];
}

bool IsAscii(std::string_view name) {
    for (const char c : name)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// The prefix of a qualified name, or an empty text for a name without one.
std::string_view PrefixOf(std::string_view name) {
    const size_t colon = name.find(':');
    return colon == npos || colon == 0 ? std::string_view() : name.substr(0, colon);
}

// The prefix an attribute declares ("" for the default namespace), or nothing
// when the attribute is no namespace declaration.
std::optional<std::string_view> DeclaredPrefix(std::string_view attribute) {
    if (attribute == "xmlns") return std::string_view();
    if (attribute.size() > 6 && attribute.compare(0, 6, "xmlns:") == 0) return attribute.substr(6);
    return std::nullopt;
}

// Where an element of the feed stands.
enum class Place : uint8_t {
    Outside,  // around the channel: the root and anything else outside it
    Channel,
    Item,
    Image,
    Mapped,  // a child the reader maps to a field, with everything inside it
    Kept,    // an element that is kept, with everything inside it
};

// The children of each parent that the RSS reader maps to a model field,
// whatever their letter case. A link that has an href and no text is an
// Atom-style link the reader skips in a channel and an item.
constexpr std::string_view kChannelFields[] = {
    "title", "description", "link", "category", "cloud", "copyright", "docs", "generator", "language",
    "lastBuildDate", "managingEditor", "pubDate", "rating", "skipDays", "skipHours", "textInput", "ttl",
    "webMaster", "image", "item"};
constexpr std::string_view kItemFields[] = {"title",     "description", "link",    "author", "category",
                                       "comments",  "enclosure",   "guid",    "pubDate", "source"};
constexpr std::string_view kImageFields[] = {"url", "title", "link", "description", "width", "height"};

template <size_t N>
bool AnyOf(std::string_view name, const std::string_view (&names)[N]) {
    for (const std::string_view n : names)
        if (n.size() == name.size() && SameText(name, n)) return true;
    return false;
}

bool MapsTo(Place parent, std::string_view name) {
    switch (parent) {
        case Place::Channel: return AnyOf(name, kChannelFields);
        case Place::Item: return AnyOf(name, kItemFields);
        case Place::Image: return AnyOf(name, kImageFields);
        default: return false;
    }
}

// The value of an attribute as written, its references replaced.
std::string AttributeText(std::string_view raw) {
    std::string out;
    for (size_t i = 0; i < raw.size();) {
        if (raw[i] != '&') {
            out.push_back(raw[i++]);
            continue;
        }
        const size_t semi = raw.find(';', i);
        if (semi == std::string_view::npos) {
            out.append(raw.substr(i));  // an "&" that starts no reference stays as written
            break;
        }
        const std::string_view body = raw.substr(i + 1, semi - i - 1);
        if (body == "amp") out.push_back('&');
        else if (body == "lt") out.push_back('<');
        else if (body == "gt") out.push_back('>');
        else if (body == "apos") out.push_back('\'');
        else if (body == "quot") out.push_back('"');
        else if (const auto value = body.size() > 1 && body[0] == '#' ? ReferenceValue(body.substr(1)) : std::nullopt;
                 value && *value < 0x110000)
            AppendUtf8(out, static_cast<char32_t>(*value));
        else out.append(raw.substr(i, semi + 1 - i));
        i = semi + 1;
    }
    return out;
}

// True for a character XML allows in a document.
bool IsXmlChar(unsigned long c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

struct Attribute {
    std::string_view Name;
    std::string_view Value;  // as written between the quotes
};

struct Declaration {
    std::string_view Prefix;
    std::string_view Value;  // as written
};

// One pass over the text: the structure is checked everywhere (one root,
// every element closed by an end tag of exactly its name, quoted attributes,
// nothing but markup around the root), and the characters too inside the
// elements that are kept.
class Scanner {
public:
    explicit Scanner(std::string_view text) : t_(text), n_(text.size()) {}

    std::optional<FoundExtensions> Run() {
        size_t p = 0;
        if (!SkipMisc(p, true) || p >= n_) return std::nullopt;
        for (;;) {
            p = Markup(p);
            if (p == npos) return std::nullopt;
            if (stack_.empty()) break;  // the root is closed
            const void* hit = p < n_ ? std::memchr(t_.data() + p, '<', n_ - p) : nullptr;
            if (!hit) return std::nullopt;
            const size_t lt = static_cast<size_t>(static_cast<const char*>(hit) - t_.data());
            if (kept_.Active && lt > p && !KeptText(p, lt)) return std::nullopt;
            p = lt;
        }
        if (!SkipMisc(p, false) || p != n_ || !channelSeen_) return std::nullopt;
        return std::move(found_);
    }

private:
    struct Frame {
        std::string_view Name;
        Place Where;
        uint32_t ScopeSize;  // declarations in scope before this element's own
    };

    // The element being kept: its start, its parent and what it needs.
    struct Kept {
        bool Active = false;
        bool Spoilt = false;       // it cannot be kept without duplicating a field or breaking the output
        bool LinkCandidate = false;  // a link with an href: kept only when it has no content
        bool HasContent = false;
        bool UsesDefault = false;  // an element name without a prefix
        size_t Start = 0;
        size_t Depth = 0;  // its index in the stack
        size_t NameLength = 0;
        Place Parent = Place::Channel;
        std::vector<std::string_view> Prefixes;
        std::vector<std::string_view> Declared;
    };

    bool StartsWith(size_t p, std::string_view s) const { return t_.compare(p, s.size(), s) == 0; }

    size_t ReadName(size_t p) const {
        if (p >= n_ || !IsNameStart(static_cast<unsigned char>(t_[p]))) return p;
        size_t end = p + 1;
        while (end < n_ && IsNameChar(static_cast<unsigned char>(t_[end]))) ++end;
        return end;
    }

    size_t SkipSpaces(size_t p) const {
        while (p < n_ && IsSpace(t_[p])) ++p;
        return p;
    }

    // Comments, processing instructions and blanks before or after the root
    // (and a document type before it); false for anything else but an element.
    bool SkipMisc(size_t& p, bool beforeRoot) {
        for (;;) {
            p = SkipSpaces(p);
            if (p >= n_) return true;
            if (t_[p] != '<') return false;
            if (StartsWith(p, "<?")) {
                const size_t end = t_.find("?>", p + 2);
                if (end == npos) return false;
                p = end + 2;
            } else if (StartsWith(p, "<!--")) {
                const size_t end = t_.find("-->", p + 4);
                if (end == npos) return false;
                p = end + 3;
            } else if (beforeRoot && StartsWith(p, "<!DOCTYPE")) {
                int depth = 0;
                size_t i = p + 9;
                for (; i < n_; ++i) {
                    if (t_[i] == '[') ++depth;
                    else if (t_[i] == ']') --depth;
                    else if (t_[i] == '>' && depth <= 0) break;
                }
                if (i >= n_) return false;
                p = i + 1;
            } else {
                return true;
            }
        }
    }

    // The markup at p ('<'); the position after it, or npos when it breaks the rules.
    size_t Markup(size_t p) {
        if (p + 1 >= n_) return npos;
        if (t_[p + 1] == '/') return EndTag(p);
        if (stack_.empty()) return StartTag(p);  // the root
        if (t_[p + 1] != '!' && t_[p + 1] != '?') return StartTag(p);
        if (StartsWith(p, "<!--")) {
            const size_t end = t_.find("-->", p + 4);
            if (end == npos) return npos;
            if (kept_.Active && (t_.substr(p + 4, end - p - 4).find("--") != npos || t_[end - 1] == '-'))
                return npos;
            return end + 3;
        }
        if (StartsWith(p, "<![CDATA[")) {
            const size_t end = t_.find("]]>", p + 9);
            if (end == npos) return npos;
            if (kept_.Active) kept_.HasContent = true;
            return end + 3;
        }
        if (StartsWith(p, "<?")) {
            const size_t end = t_.find("?>", p + 2);
            if (end == npos) return npos;
            return end + 2;
        }
        if (t_[p + 1] == '!') return npos;
        return StartTag(p);
    }

    // Text between tags of a kept element: every "&" starts a reference, and "]]>" is not there.
    bool KeptText(size_t from, size_t to) {
        const std::string_view text = t_.substr(from, to - from);
        if (!kept_.HasContent) {
            for (const char c : text)
                if (!IsSpace(c)) {
                    kept_.HasContent = true;
                    break;
                }
        }
        if (text.find("]]>") != npos) return false;
        for (size_t amp = text.find('&'); amp != npos; amp = text.find('&', amp + 1))
            if (!IsReference(text, amp)) return false;
        return true;
    }

    // A reference XML knows without a document type: the five entities, or a character reference.
    static bool IsReference(std::string_view text, size_t amp) {
        const size_t semi = text.find(';', amp + 1);
        if (semi == npos) return false;
        const std::string_view body = text.substr(amp + 1, semi - amp - 1);
        if (body == "amp" || body == "lt" || body == "gt" || body == "apos" || body == "quot") return true;
        if (body.size() < 2 || body[0] != '#') return false;
        const bool hex = body[1] == 'x';
        const std::string_view digits = body.substr(hex ? 2 : 1);
        if (digits.empty() || digits.size() > 8) return false;
        unsigned long value = 0;
        for (const char c : digits) {
            int d = -1;
            if (c >= '0' && c <= '9') d = c - '0';
            else if (hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f') d = (c | 0x20) - 'a' + 10;
            if (d < 0) return false;
            value = value * (hex ? 16 : 10) + static_cast<unsigned long>(d);
        }
        return IsXmlChar(value);
    }

    // The attributes of a start tag from the end of its name; the position
    // after the tag, or npos. `attributes_` holds them when `full` is asked.
    size_t Attributes(size_t p, bool full, bool& selfClosed) {
        attributes_.clear();
        if (!full) {
            // Only the end of the tag is wanted: quick unless a quote could hide a ">".
            const void* hit = std::memchr(t_.data() + p, '>', n_ - p);
            if (!hit) return npos;
            const size_t gt = static_cast<size_t>(static_cast<const char*>(hit) - t_.data());
            const std::string_view inside = t_.substr(p, gt - p);
            if (inside.find_first_of("\"'<") == npos) {
                selfClosed = gt > p && t_[gt - 1] == '/';
                return gt + 1;
            }
        }
        for (;;) {
            const size_t afterBlanks = SkipSpaces(p);
            if (afterBlanks >= n_) return npos;
            if (t_[afterBlanks] == '>') {
                selfClosed = false;
                return afterBlanks + 1;
            }
            if (t_[afterBlanks] == '/') {
                if (afterBlanks + 1 >= n_ || t_[afterBlanks + 1] != '>') return npos;
                selfClosed = true;
                return afterBlanks + 2;
            }
            if (afterBlanks == p) return npos;  // attributes are set apart by blanks
            const size_t nameEnd = ReadName(afterBlanks);
            if (nameEnd == afterBlanks) return npos;
            size_t q = SkipSpaces(nameEnd);
            if (q >= n_ || t_[q] != '=') return npos;
            q = SkipSpaces(q + 1);
            if (q >= n_ || (t_[q] != '"' && t_[q] != '\'')) return npos;
            const size_t close = t_.find(t_[q], q + 1);
            if (close == npos) return npos;
            const std::string_view value = t_.substr(q + 1, close - q - 1);
            if (value.find('<') != npos) return npos;
            attributes_.push_back({t_.substr(afterBlanks, nameEnd - afterBlanks), value});
            p = close + 1;
        }
    }

    bool HasHref() const {
        for (const Attribute& a : attributes_)
            if (SameText(a.Name, "href")) return true;
        return false;
    }

    // The attributes of an element of a kept one: unique names, references
    // XML knows, the prefixes they use and the namespaces they declare.
    bool NoteKeptAttributes() {
        for (size_t i = 0; i < attributes_.size(); ++i) {
            const Attribute& a = attributes_[i];
            if (!IsAscii(a.Name)) kept_.Spoilt = true;
            for (size_t j = 0; j < i; ++j)
                if (attributes_[j].Name == a.Name) return false;
            for (size_t amp = a.Value.find('&'); amp != npos; amp = a.Value.find('&', amp + 1))
                if (!IsReference(a.Value, amp)) return false;
            if (const auto declared = DeclaredPrefix(a.Name)) kept_.Declared.push_back(*declared);
            else NotePrefix(a.Name, false);
        }
        return true;
    }

    void NotePrefix(std::string_view name, bool element) {
        const std::string_view prefix = PrefixOf(name);
        if (prefix.empty()) {
            if (element) kept_.UsesDefault = true;
            return;
        }
        if (prefix == "xml" || prefix == "xmlns") return;
        for (const std::string_view p : kept_.Prefixes)
            if (p == prefix) return;
        kept_.Prefixes.push_back(prefix);
    }

    // Namespace declarations of an element around the kept ones; those of the
    // root and the channel are the feed's own.
    void NoteDeclarations(bool feedWide) {
        for (const Attribute& a : attributes_) {
            const auto prefix = DeclaredPrefix(a.Name);
            if (!prefix) continue;
            scope_.push_back({*prefix, a.Value});
            if (!feedWide || prefix->empty()) continue;
            std::string uri = AttributeText(a.Value);
            bool replaced = false;
            for (NamespaceDeclaration& d : found_.Namespaces) {
                if (d.Prefix != *prefix) continue;
                d.Uri = uri;  // the channel's own declaration wins over the root's
                replaced = true;
            }
            if (!replaced) found_.Namespaces.push_back({std::string(*prefix), std::move(uri)});
        }
    }

    // The declaration in scope for a prefix, or nothing.
    const Declaration* InScope(std::string_view prefix) const {
        for (size_t i = scope_.size(); i-- > 0;)
            if (scope_[i].Prefix == prefix) return &scope_[i];
        return nullptr;
    }

    bool Declares(std::string_view prefix) const {
        for (const std::string_view d : kept_.Declared)
            if (d == prefix) return true;
        return false;
    }

    size_t StartTag(size_t p) {
        const size_t nameEnd = ReadName(p + 1);
        if (nameEnd == p + 1) return npos;
        const std::string_view name = t_.substr(p + 1, nameEnd - p - 1);
        const Place parent = stack_.empty() ? Place::Outside : stack_.back().Where;
        Place where = Place::Mapped;
        bool startsKept = false;
        bool linkCandidate = false;
        switch (parent) {
            case Place::Outside:
                where = Place::Outside;
                if (!channelSeen_ && SameText(name, "channel")) {
                    where = Place::Channel;
                    channelSeen_ = true;
                }
                break;
            case Place::Channel:
                if (SameText(name, "item")) {
                    where = Place::Item;
                    found_.Items.emplace_back();
                    break;
                }
                if (SameText(name, "image")) {
                    where = Place::Image;
                    break;
                }
                [[fallthrough]];
            case Place::Item:
            case Place::Image:
                if (!MapsTo(parent, name)) {
                    where = Place::Kept;
                    startsKept = true;
                } else if (parent != Place::Image && SameText(name, "link")) {
                    linkCandidate = true;  // decided by its attributes below
                }
                break;
            case Place::Mapped: where = Place::Mapped; break;
            case Place::Kept: where = Place::Kept; break;
        }
        bool selfClosed = false;
        const size_t end = Attributes(nameEnd, where != Place::Mapped || linkCandidate, selfClosed);
        if (end == npos) return npos;
        if (linkCandidate && HasHref()) {
            where = Place::Kept;
            startsKept = true;
        }
        const auto scopeSize = static_cast<uint32_t>(scope_.size());
        switch (where) {
            case Place::Outside:
            case Place::Channel: NoteDeclarations(stack_.empty() || where == Place::Channel); break;
            case Place::Item:
            case Place::Image: NoteDeclarations(false); break;
            case Place::Kept:
                if (startsKept) {
                    kept_ = Kept{};
                    kept_.Active = true;
                    kept_.LinkCandidate = linkCandidate;
                    kept_.Start = p;
                    kept_.Depth = stack_.size();
                    kept_.NameLength = name.size();
                    kept_.Parent = parent;
                } else {
                    kept_.HasContent = true;
                    // The repair would lift such an element out, and the reader
                    // would read it as a field of the parent.
                    if (MapsTo(kept_.Parent, name)) kept_.Spoilt = true;
                }
                // A name outside ASCII cannot be written in the pure ASCII output.
                if (!IsAscii(name)) kept_.Spoilt = true;
                NotePrefix(name, true);
                if (!NoteKeptAttributes()) return npos;
                break;
            case Place::Mapped: break;
        }
        if (selfClosed) return Closed(where, end, scopeSize);
        stack_.push_back({name, where, scopeSize});
        return end;
    }

    size_t EndTag(size_t p) {
        const size_t nameEnd = ReadName(p + 2);
        const std::string_view name = t_.substr(p + 2, nameEnd - p - 2);
        const size_t close = SkipSpaces(nameEnd);
        if (close >= n_ || t_[close] != '>' || stack_.empty() || stack_.back().Name != name) return npos;
        const Frame frame = stack_.back();
        stack_.pop_back();
        return Closed(frame.Where, close + 1, frame.ScopeSize);
    }

    // An element has ended just before `end`.
    size_t Closed(Place where, size_t end, uint32_t scopeSize) {
        scope_.resize(scopeSize);
        if (where == Place::Kept && kept_.Active && stack_.size() == kept_.Depth) FinishKept(end);
        return end;
    }

    void FinishKept(size_t end) {
        kept_.Active = false;
        if (kept_.Spoilt || (kept_.LinkCandidate && kept_.HasContent)) return;
        std::string xml(t_.substr(kept_.Start, end - kept_.Start));
        std::string declarations;
        for (const std::string_view prefix : kept_.Prefixes) {
            if (Declares(prefix)) continue;
            const Declaration* d = InScope(prefix);
            if (!d) continue;  // used without a declaration in the feed read: left so
            std::string uri = AttributeText(d->Value);
            const NamespaceDeclaration* known = nullptr;
            for (const NamespaceDeclaration& k : found_.Namespaces)
                if (k.Prefix == prefix) known = &k;
            if (!known) {
                found_.Namespaces.push_back({std::string(prefix), std::move(uri)});
            } else if (known->Uri != uri) {
                AppendDeclaration(declarations, "xmlns:" + std::string(prefix), uri);
            }
        }
        if (kept_.UsesDefault && !Declares("")) {
            if (const Declaration* d = InScope(""); d && !d->Value.empty())
                AppendDeclaration(declarations, "xmlns", AttributeText(d->Value));
        }
        if (!declarations.empty()) xml.insert(1 + kept_.NameLength, declarations);
        switch (kept_.Parent) {
            case Place::Channel: found_.Channel.push_back(std::move(xml)); break;
            case Place::Image: found_.Image.push_back(std::move(xml)); break;
            default: found_.Items.back().push_back(std::move(xml)); break;
        }
    }

    static void AppendDeclaration(std::string& out, const std::string& name, const std::string& uri) {
        out += ' ';
        out += name;
        out += "=\"";
        AppendEscaped(out, uri, {false, true});
        out += '"';
    }

    std::string_view t_;
    size_t n_;
    std::vector<Frame> stack_;
    std::vector<Declaration> scope_;
    std::vector<Attribute> attributes_;
    Kept kept_;
    bool channelSeen_ = false;
    FoundExtensions found_;
};

}  // namespace

std::optional<FoundExtensions> CollectExtensions(std::string_view text) {
    return Scanner(text).Run();
}

bool AttachExtensions(FoundExtensions&& found, TFeedChannel& channel) {
    if (found.Items.size() != channel.Items.size()) return false;
    channel.Namespaces = std::move(found.Namespaces);
    channel.Extensions = std::move(found.Channel);
    channel.Image->Extensions = std::move(found.Image);
    for (size_t i = 0; i < found.Items.size(); ++i) channel.Items[i]->Extensions = std::move(found.Items[i]);
    return true;
}

std::vector<std::string> UsedPrefixes(std::string_view xml) {
    std::vector<std::string> prefixes;
    auto note = [&](std::string_view name) {
        const std::string_view prefix = PrefixOf(name);
        if (prefix.empty() || prefix == "xml" || prefix == "xmlns") return;
        for (const std::string& p : prefixes)
            if (p == prefix) return;
        prefixes.emplace_back(prefix);
    };
    const size_t n = xml.size();
    for (size_t p = xml.find('<'); p != npos && p + 1 < n; p = xml.find('<', p)) {
        if (xml.compare(p, 4, "<!--") == 0) {
            const size_t end = xml.find("-->", p + 4);
            p = end == npos ? n : end + 3;
            continue;
        }
        if (xml.compare(p, 9, "<![CDATA[") == 0) {
            const size_t end = xml.find("]]>", p + 9);
            p = end == npos ? n : end + 3;
            continue;
        }
        if (xml[p + 1] == '?' || xml[p + 1] == '/' || xml[p + 1] == '!') {
            ++p;
            continue;
        }
        // A start tag: its name, then each attribute's name, skipping quoted values.
        size_t q = p + 1;
        while (q < n && IsNameChar(static_cast<unsigned char>(xml[q]))) ++q;
        note(xml.substr(p + 1, q - p - 1));
        while (q < n && xml[q] != '>') {
            if (xml[q] == '"' || xml[q] == '\'') {
                const size_t close = xml.find(xml[q], q + 1);
                q = close == npos ? n : close + 1;
            } else if (IsNameStart(static_cast<unsigned char>(xml[q]))) {
                const size_t start = q;
                while (q < n && IsNameChar(static_cast<unsigned char>(xml[q]))) ++q;
                const std::string_view attribute = xml.substr(start, q - start);
                if (!DeclaredPrefix(attribute)) note(attribute);
            } else {
                ++q;
            }
        }
        p = q;
    }
    return prefixes;
}

std::vector<NamespaceDeclaration> RootDeclarations(const TFeedChannel& channel) {
    std::vector<std::string> used;
    auto collect = [&used](const std::vector<std::string>& elements) {
        for (const std::string& xml : elements)
            for (std::string& prefix : UsedPrefixes(xml))
                if (std::find(used.begin(), used.end(), prefix) == used.end()) used.push_back(std::move(prefix));
    };
    collect(channel.Extensions);
    collect(channel.Image->Extensions);
    for (const auto& item : channel.Items) collect(item->Extensions);
    std::vector<NamespaceDeclaration> declarations;
    if (used.empty()) return declarations;
    for (const NamespaceDeclaration& d : channel.Namespaces)
        if (!d.Prefix.empty() && std::find(used.begin(), used.end(), d.Prefix) != used.end()) declarations.push_back(d);
    return declarations;
}

}  // namespace feed
