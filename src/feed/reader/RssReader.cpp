// The RSS reader: an rss document's channel, its image, text input and items.

#include "feed/reader/RssReader.h"

#include <optional>

#include "feed/reader/ReaderText.h"
#include "feed/text/TextRoutines.h"

namespace feed {
namespace {

using namespace reader;

// An Atom-style link ('<link rel="self" href="..."/>') inside an RSS feed: it
// carries an address but no text, and must not wipe out the link text read
// from the feed's own link element.
bool IsHrefOnlyLink(const XmlNode& node) {
    // Blank means empty after TrimControls; a link with both href and text still counts as a text
    // link.
    return node.HasAttribute("href") && TrimControls(node.Value).empty();
}

// FieldOf matches only unprefixed names (any case), so prefixed extension elements fall to the
// default case. A repeated field overwrites the earlier one, so the last category wins. Dates are
// stored as written, without DateOf.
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
    // ReadAttributes writes all four fields first, leaving a field empty where its attribute is
    // missing. Then a child whose name matches an attribute name (any case) replaces that field
    // and sets TextInputAsElements.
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

// Children other than the six image fields are ignored, and a repeated one overwrites the earlier.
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

// Marks the days named in skipDays; false when a name is no day.
bool ReadSkipDays(const XmlNode& node, TFeedChannel& channel) {
    // Only elements count; comments and the like between them are no days.
    for (const XmlNode* day : node.Children) {
        if (!day->IsElement()) continue;
        const std::string_view name = TrimControls(day->Value);
        int index = -1;
        for (int d = 0; d < TFeedChannel::kDayCount; ++d)
            if (SameText(name, kDayNames[d])) index = d;
        // An unknown day name fails the whole channel read and keeps the days already marked. An
        // empty skipDays succeeds.
        if (index < 0) return false;
        channel.SetSkipDays(index, true);
    }
    return true;
}

// Marks the hours listed in skipHours; false when one is no hour 0..24.
bool ReadSkipHours(const XmlNode& node, TFeedChannel& channel) {
    for (const XmlNode* hour : node.Children) {
        if (!hour->IsElement()) continue;
        // StrictInt allows a sign and nothing else, so "+7" marks hour 7 and "7h" fails. A huge
        // value is clamped to 1000000 and then fails the range test against kHourCount.
        const std::optional<int> value = StrictInt(TrimControls(hour->Value));
        if (!value || *value < 0 || *value >= TFeedChannel::kHourCount) return false;
        channel.SetSkipHours(*value, true);
    }
    return true;
}

}  // namespace

// version is the attribute as written, so "2" stays "2" and is not canonicalized. Children are
// dispatched by FieldOf and items are appended in document order. A failing skipDays or skipHours
// returns false at once and leaves what was already read in the channel.
bool ReadRssDocument(XmlDocument& doc, TFeedChannel& ch, std::string& version) {
    XmlNode* root = doc.Root();
    if (!root) return false;
    version = root->AttributeByName("version");
    // The node is made mutable because TextOf moves texts out of the document.
    auto* channelNode = const_cast<XmlNode*>(root->FindFirst("channel"));
    if (!channelNode) return false;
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

}  // namespace feed
