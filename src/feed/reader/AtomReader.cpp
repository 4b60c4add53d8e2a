// The Atom 0.3 reader: the feed's own elements and its entries.

#include "feed/reader/AtomReader.h"


#include "feed/reader/ReaderText.h"
#include "feed/text/Dates.h"
#include "feed/text/TextRoutines.h"

namespace feed {
namespace {

using namespace reader;

// The first email element inside an Atom author, or nothing.
XmlNode* EmailOf(XmlNode& node) {
    // FindFirst does the search below the author node; the cast only drops const so the result
    // fits the non-const pointer the callers hold.
    return const_cast<XmlNode*>(node.FindFirst("email"));
}

}  // namespace

// Walks the root's direct children once and dispatches each by FieldOf; children it does not know
// are skipped, so a root with no known children still returns true with an empty channel.
bool ReadAtomDocument(XmlDocument& doc, TFeedChannel& ch, std::string& version) {
    XmlNode* root = doc.Root();
    if (!root) return false;
    // The version is read from the root's own attribute, so it is empty when the attribute is
    // missing.
    version = root->AttributeByName("version");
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
                // Modified is the only channel date read here, so the converted value fills both
                // the build date and the publication date.
                ch.LastBuildDate = Clean(AtomDateToRfc822(n.Value));
                ch.PubDate = ch.LastBuildDate;
                break;
            // Each entry becomes one item, appended in document order; a field repeated inside an
            // entry overwrites the earlier one, except for the description rule below.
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
                            // Content fills the description only while it is empty, so a non-empty
                            // summary wins in either order: summary first blocks this, and summary
                            // second overwrites it.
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
