// The Atom 1.0 reader. Channel and items take what their RSS 2.0 fields mean:
// subtitle as description, rights as copyright, the first author as editor,
// the alternate link as link, entries as items.

#include "feed/reader/Atom10Reader.h"

#include <optional>

#include "feed/reader/ReaderText.h"
#include "feed/text/Encoding.h"
#include "feed/text/TextRoutines.h"

namespace feed {
namespace {

using namespace reader;

// Walks an Atom feed element once, filling a channel and its items in document order. Elements
// outside the Atom namespace are skipped at every level.
class Atom10 {
public:
    // Holds a reference to the root element, so the document must outlive this object.
    Atom10(XmlNode& root, std::string feedAddress) : root_(root), feedAddress_(std::move(feedAddress)) {}

    void Channel(TFeedChannel& ch) {
        // The xml:base on the feed element is resolved against the feed's own address; child
        // elements may refine it further.
        const std::string base = BaseOf(root_, feedAddress_);
        ch.Language = Clean(root_.AttributeByName("xml:lang"));
        bool haveLink = false;
        bool haveAuthor = false;
        bool haveCategory = false;
        std::string icon;
        for (XmlNode* child : root_.Children) {
            XmlNode& n = *child;
            if (!IsAtom(n)) continue;
            const std::string_view name = LocalName(n.Name);
            // Single-valued fields such as title and logo are overwritten by each repeat, so the
            // last one wins. The link, author and category fields keep their first occurrence
            // instead.
            if (SameText(name, "title")) ch.Title = Text(n, false);
            else if (SameText(name, "subtitle")) ch.Description = Text(n, true);
            else if (SameText(name, "rights")) ch.Copyright = Text(n, false);
            else if (SameText(name, "generator")) ch.Generator = TextOf(n);
            else if (SameText(name, "updated")) ch.PubDate = DateOf(n);
            else if (SameText(name, "logo")) ch.Image->Url = ResolveAddress(BaseOf(n, base), TextOf(n));
            else if (SameText(name, "icon")) icon = ResolveAddress(BaseOf(n, base), TextOf(n));
            else if (SameText(name, "link") && !haveLink && IsAlternate(n)) {
                // Only a link with no rel, or with rel "alternate", counts, so a "self" link never
                // becomes the channel link.
                ch.Link = Href(n, base);
                haveLink = true;
            } else if (SameText(name, "author") && !haveAuthor) {
                // Only the first author is kept, written in the RSS "email (name)" form.
                ch.ManagingEditor = Person(n);
                haveAuthor = true;
            } else if (SameText(name, "category") && !haveCategory) {
                ch.Category = AttributeOf(n, "term");
                ch.CategoryDomain = AttributeOf(n, "scheme");
                haveCategory = true;
            } else if (SameText(name, "entry")) {
                auto item = std::make_unique<TFeedItem>();
                // Each entry's base starts from the feed's base, never from a sibling entry's.
                Entry(n, base, *item);
                ch.Items.push_back(std::move(item));
                PumpEvents();
            }
        }
        // The logo is preferred; the icon is used only when no logo gave an address.
        if (ch.Image->Url.empty()) ch.Image->Url = icon;
        // An image needs a title and link of its own in RSS; the channel's stand in.
        if (!ch.Image->Url.empty()) {
            ch.Image->Title = ch.Title;
            ch.Image->Link = ch.Link;
        }
    }

private:
    // Only element nodes can pass this test; text and other node kinds fail it.
    bool IsAtom(const XmlNode& n) const { return n.IsElement() && NamespaceOf(n, root_) == kAtom10Namespace; }

    // The base address in force inside `node`.
    static std::string BaseOf(const XmlNode& node, const std::string& outer) {
        const std::string& base = node.AttributeByName("xml:base");
        // A relative xml:base is resolved against the outer base, so nested bases build on each
        // other. An empty one leaves the outer base unchanged.
        return base.empty() ? outer : ResolveAddress(outer, Clean(base));
    }

    static bool IsAlternate(const XmlNode& link) {
        const std::string rel = AttributeOf(link, "rel");
        // A missing rel counts as alternate.
        return rel.empty() || SameText(rel, "alternate");
    }

    static std::string Href(const XmlNode& link, const std::string& base) {
        return ResolveAddress(BaseOf(link, base), AttributeOf(link, "href"));
    }

    // A text construct: text as text (escaped where the field holds HTML),
    // html as the HTML it holds, xhtml as the markup inside its div.
    std::string Text(XmlNode& n, bool html) {
        const std::string type = AttributeOf(n, "type");
        // xhtml content comes from the node's Value, unwrapped from its div.
        if (SameText(type, "xhtml")) return InnerOfDiv(n.Value);
        // html content already is HTML, so it is never escaped.
        if (SameText(type, "html") || SameText(type, "text/html")) return TextOf(n);
        // The html flag says the destination field holds HTML. Plain text is converted with
        // TextAsHtml for such a field and kept as it is otherwise.
        if (type.empty() || SameText(type, "text") || SameText(type, "text/plain"))
            return html ? TextAsHtml(TextOf(n)) : TextOf(n);
        // Other media types: text and XML as written, anything else base64,
        // decoded when it stands for UTF-8 text and kept as written otherwise.
        if (type.rfind("text/", 0) == 0 || type.find("xml") != std::string::npos)
            return html ? TextAsHtml(TextOf(n)) : TextOf(n);
        std::optional<std::string> decoded = DecodeBase64(n.Value);
        // A failed decode, or decoded bytes that are not valid UTF-8, falls back to the node's
        // text.
        if (decoded && IsValidUtf8(*decoded)) return html ? TextAsHtml(Clean(*decoded)) : Clean(*decoded);
        return TextOf(n);
    }

    // The markup between the outer div's start and end tags; the markup
    // itself when there is no div around it.
    static std::string InnerOfDiv(const std::string& markup) {
        const std::string_view t = TrimControls(markup);
        // Because the markup must start with '<', the first '>' ends the opening tag.
        const size_t open = t.find('>');
        if (t.empty() || t[0] != '<' || open == std::string_view::npos) return Clean(t);
        // The element name runs up to the first blank, '/' or '>'. LocalName then drops any
        // prefix, as in "xhtml:div".
        const std::string_view name = t.substr(1, t.find_first_of(" \t\r\n/>", 1) - 1);
        if (!SameText(LocalName(name), "div")) return Clean(t);
        // A self-closing <div/> holds nothing.
        if (t[open - 1] == '/') return {};
        // The last "</" is taken as the div's end tag. Example: "<div>Hi <b>x</b></div>" gives "Hi
        // <b>x</b>". With no end tag, everything after the start tag is kept.
        const size_t close = t.rfind("</");
        if (close == std::string_view::npos || close < open) return Clean(t.substr(open + 1));
        return Clean(t.substr(open + 1, close - open - 1));
    }

    // "email (name)", as RSS writes a person, or whichever of the two there is.
    std::string Person(XmlNode& person) {
        std::string email;
        std::string name;
        for (XmlNode* c : person.Children) {
            if (!IsAtom(*c)) continue;
            if (SameText(LocalName(c->Name), "email") && email.empty()) email = TextOf(*c);
            else if (SameText(LocalName(c->Name), "name") && name.empty()) name = TextOf(*c);
        }
        // Example: email "a@b" and name "N" give "a@b (N)"; a name alone gives "N".
        if (email.empty()) return name;
        return name.empty() ? email : email + " (" + name + ")";
    }

    void Entry(XmlNode& entry, const std::string& outer, TFeedItem& item) {
        const std::string base = BaseOf(entry, outer);
        // These flags make link, author, category and enclosure keep their first occurrence.
        bool haveLink = false;
        bool haveAuthor = false;
        bool haveCategory = false;
        bool haveEnclosure = false;
        bool haveContent = false;
        // summary and updated are held back until the loop ends, because content and published
        // take precedence whatever order the elements come in.
        std::string summary;
        std::string updated;
        for (XmlNode* child : entry.Children) {
            XmlNode& n = *child;
            if (!IsAtom(n)) continue;
            const std::string_view name = LocalName(n.Name);
            if (SameText(name, "title")) {
                item.Title = Text(n, false);
            } else if (SameText(name, "id")) {
                item.Guid = TextOf(n);
            } else if (SameText(name, "published")) {
                item.PubDate = DateOf(n);
            } else if (SameText(name, "updated")) {
                updated = DateOf(n);
            } else if (SameText(name, "content")) {
                // Content kept elsewhere (src) leaves the summary as the description.
                if (!n.HasAttribute("src")) {
                    // haveContent is set only for inline content, so content kept elsewhere (src)
                    // leaves the summary in charge.
                    item.Description = Text(n, true);
                    haveContent = true;
                }
            } else if (SameText(name, "summary")) {
                summary = Text(n, true);
            } else if (SameText(name, "author") && !haveAuthor) {
                item.Author = Person(n);
                haveAuthor = true;
            } else if (SameText(name, "category") && !haveCategory) {
                item.Category = AttributeOf(n, "term");
                item.CategoryDomain = AttributeOf(n, "scheme");
                haveCategory = true;
            } else if (SameText(name, "link")) {
                const std::string rel = AttributeOf(n, "rel");
                // The first alternate link becomes the item link. Later alternates are ignored,
                // since they match neither of the rel tests below.
                if (!haveLink && IsAlternate(n)) {
                    item.Link = Href(n, base);
                    haveLink = true;
                } else if (!haveEnclosure && SameText(rel, "enclosure")) {
                    // Only the first enclosure link is kept, with its length and type copied as
                    // written and not checked.
                    item.EnclosureUrl = Href(n, base);
                    item.EnclosureLength = AttributeOf(n, "length");
                    item.EnclosureType = AttributeOf(n, "type");
                    haveEnclosure = true;
                } else if (item.Comments.empty() && SameText(rel, "replies") &&
                           SameText(AttributeOf(n, "type"), "text/html")) {
                    // The first replies link of type text/html becomes the comments address.
                    item.Comments = Href(n, base);
                }
            } else if (SameText(name, "source")) {
                // Relative addresses inside the source element resolve against the entry's base.
                Source(n, base, item);
            }
        }
        // Inline content wins unless it is empty; then a non-empty summary replaces it. Without
        // inline content, the summary becomes the description, empty or not.
        if (!haveContent || item.Description.empty()) {
            if (!summary.empty() || !haveContent) item.Description = std::move(summary);
        }
        // published is preferred; updated fills in only when there was no published date.
        if (item.PubDate.empty()) item.PubDate = std::move(updated);
        // An id is a name, not an address to open.
        if (!item.Guid.empty()) item.GuidIsPermaLink = "false";
    }

    void Source(XmlNode& source, const std::string& outer, TFeedItem& item) {
        const std::string base = BaseOf(source, outer);
        for (XmlNode* c : source.Children) {
            if (!IsAtom(*c)) continue;
            // Keeps the first title and the first alternate link of the source feed, resolved
            // against the source element's own xml:base.
            if (SameText(LocalName(c->Name), "title") && item.Source.empty()) item.Source = Text(*c, false);
            else if (SameText(LocalName(c->Name), "link") && item.SourceUrl.empty() && IsAlternate(*c))
                item.SourceUrl = Href(*c, base);
        }
    }

    XmlNode& root_;
    std::string feedAddress_;
};

}  // namespace

// True for the five Atom text and content construct names whose type is xhtml, compared without
// regard to case and after trimming. The element's namespace is not checked.
bool IsAtomXhtmlConstruct(const XmlNode& element) {
    static constexpr const char* kConstructs[] = {"title", "subtitle", "rights", "summary", "content"};
    const std::string_view name = LocalName(element.Name);
    bool construct = false;
    for (const char* c : kConstructs) construct = construct || SameText(name, c);
    return construct && SameText(TrimControls(element.AttributeByName("type")), "xhtml");
}

bool ReadAtom10Document(XmlDocument& doc, TFeedChannel& ch, std::string& version, const std::string& feedAddress) {
    XmlNode* root = doc.Root();
    // Any root other than an Atom feed element returns false and leaves ch and version untouched.
    if (!root || !IsNamed(*root, *root, kAtom10Namespace, "feed")) return false;
    // The version is set as soon as the root matches, before any child element is read.
    version = "1.0";
    Atom10(*root, feedAddress).Channel(ch);
    PumpEvents();
    return true;
}

}  // namespace feed
