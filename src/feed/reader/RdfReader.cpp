// The RDF reader. RSS 1.0 and 0.90 name their elements as RSS 2.0 does;
// Dublin Core elements fill the fields RSS 2.0 has of its own.

#include "feed/reader/RdfReader.h"


#include "feed/reader/ReaderText.h"
#include "feed/text/TextRoutines.h"

namespace feed {
namespace {

using namespace reader;

// Scans only the root's direct children. It takes the first element named channel (any case) whose
// namespace is RSS 1.0 or 0.90 and reports which one through ns. Channels in other namespaces are
// passed over, and nullptr means none qualified.
const XmlNode* RdfChannel(const XmlNode& root, std::string_view& ns) {
    for (const XmlNode* child : root.Children) {
        if (!child->IsElement() || !SameText(LocalName(child->Name), "channel")) continue;
        const std::string_view found = NamespaceOf(*child, root);
        if (found == kRss10Namespace || found == kRss090Namespace) {
            ns = found;
            return child;
        }
    }
    return nullptr;
}

// Is() matches names only in the namespace the channel was found in, so elements of other
// namespaces fall through every test.
class Rdf {
public:
    Rdf(XmlNode& root, std::string_view ns) : root_(root), ns_(ns) {}

    // Reads the channel's own children first, then walks the root for item, image and textinput,
    // which RDF places beside the channel. Items are appended in document order. A repeated
    // element overwrites the earlier one, except dc:subject, where the first one wins.
    void Channel(XmlNode& channel, TFeedChannel& ch) {
        for (XmlNode* child : channel.Children) {
            XmlNode& n = *child;
            if (Is(n, "title")) ch.Title = TextOf(n);
            else if (Is(n, "link")) ch.Link = TextOf(n);
            else if (Is(n, "description")) ch.Description = TextOf(n);
            else if (IsDc(n, "rights")) ch.Copyright = TextOf(n);
            else if (IsDc(n, "language")) ch.Language = TextOf(n);
            else if (IsDc(n, "publisher")) ch.ManagingEditor = TextOf(n);
            else if (IsDc(n, "date")) ch.PubDate = DateOf(n);
            else if (IsDc(n, "subject") && ch.Category.empty()) ch.Category = TextOf(n);
        }
        for (XmlNode* child : root_.Children) {
            XmlNode& n = *child;
            if (Is(n, "item")) {
                auto item = std::make_unique<TFeedItem>();
                Item(n, *item);
                ch.Items.push_back(std::move(item));
                PumpEvents();
            } else if (Is(n, "image")) {
                for (XmlNode* c : n.Children) {
                    if (Is(*c, "url")) ch.Image->Url = TextOf(*c);
                    else if (Is(*c, "title")) ch.Image->Title = TextOf(*c);
                    else if (Is(*c, "link")) ch.Image->Link = TextOf(*c);
                }
                PumpEvents();
            } else if (Is(n, "textinput")) {
                for (XmlNode* c : n.Children) {
                    if (Is(*c, "title")) ch.TextInputTitle = TextOf(*c);
                    else if (Is(*c, "description")) ch.TextInputDescription = TextOf(*c);
                    else if (Is(*c, "name")) ch.TextInputName = TextOf(*c);
                    else if (Is(*c, "link")) ch.TextInputLink = TextOf(*c);
                }
                // Set for any textinput element, even one holding none of the four children.
                ch.TextInputAsElements = true;
            }
        }
    }

private:
    bool Is(const XmlNode& n, std::string_view local) const { return IsNamed(n, root_, ns_, local); }
    bool IsDc(const XmlNode& n, std::string_view local) const {
        return IsNamed(n, root_, kDublinCoreNamespace, local);
    }

    // content:encoded takes the description whatever the order. The flag stops a later description
    // from replacing it, so "description then encoded" and "encoded then description" both keep
    // the encoded text. dc:creator and dc:subject keep their first occurrence.
    void Item(XmlNode& node, TFeedItem& item) {
        bool encoded = false;
        for (XmlNode* child : node.Children) {
            XmlNode& n = *child;
            if (Is(n, "title")) item.Title = TextOf(n);
            else if (Is(n, "link")) item.Link = TextOf(n);
            else if (Is(n, "description") && !encoded) item.Description = TextOf(n);
            else if (IsNamed(n, root_, kContentNamespace, "encoded")) {
                item.Description = TextOf(n);
                encoded = true;
            } else if (IsDc(n, "date")) item.PubDate = DateOf(n);
            else if (IsDc(n, "creator") && item.Author.empty()) item.Author = TextOf(n);
            else if (IsDc(n, "subject") && item.Category.empty()) item.Category = TextOf(n);
        }
        // The guid is read from the attribute named rdf:about as written. GuidIsPermaLink becomes
        // "true" when the guid equals the link, and stays untouched when there is no guid.
        item.Guid = AttributeOf(node, "rdf:about");
        if (!item.Guid.empty()) item.GuidIsPermaLink = item.Guid == item.Link ? "true" : "false";
    }

    XmlNode& root_;
    std::string_view ns_;
};

}  // namespace

std::string RdfVersionOf(const XmlDocument& doc) {
    const XmlNode* root = doc.Root();
    std::string_view ns;
    if (!root || !RdfChannel(*root, ns)) return {};
    return ns == kRss10Namespace ? "1.0" : "0.9";
}

bool ReadRdfDocument(XmlDocument& doc, TFeedChannel& ch, std::string& version) {
    XmlNode* root = doc.Root();
    std::string_view ns;
    if (!root) return false;
    // The const_cast is needed because RdfChannel takes a const root; the node belongs to doc,
    // which this function holds non-const.
    auto* channel = const_cast<XmlNode*>(RdfChannel(*root, ns));
    if (!channel) return false;
    version = ns == kRss10Namespace ? "1.0" : "0.9";
    Rdf(*root, ns).Channel(*channel, ch);
    PumpEvents();
    return true;
}

}  // namespace feed
