// Writes the model as an RSS 2.0 document. Texts go into the document as the
// model holds them; the document's writer spells every character outside
// ASCII as one character reference.

#include "feed/writer/RssWriter.h"

#include <exception>

#include "feed/reader/Extensions.h"
#include "feed/text/Dates.h"
#include "feed/text/TextRoutines.h"

namespace feed {
namespace {

// Thin helper over XmlDocument for BuildChannel, holding the document by reference, so it must not
// outlive it.
class Builder {
public:
    explicit Builder(XmlDocument& doc) : doc_(doc) {}

    // Always adds the element, even with empty text.
    XmlNode* Element(XmlNode* parent, const char* name, const std::string& text) {
        return doc_.AddElement(parent, name, text);
    }
    void ElementIf(XmlNode* parent, const char* name, const std::string& text) {
        if (!text.empty()) Element(parent, name, text);
    }
    // Static because attributes go on an existing node and need no document.
    static void Attribute(XmlNode* node, const char* name, const std::string& value) {
        XmlDocument::AddAttribute(node, name, value);
    }
    // An element without text that carries all the fields as attributes.
    template <typename Owner, size_t N>
    void Compound(XmlNode* parent, const char* name, const Owner& owner,
                  const std::array<AttributeField<Owner>, N>& fields) {
        XmlNode* node = Element(parent, name, {});
        // Every field becomes an attribute, empty ones included, once the caller has found at
        // least one set.
        for (const auto& f : fields) Attribute(node, f.Name, owner.*f.Member);
    }

private:
    XmlDocument& doc_;
};

void BuildChannel(XmlDocument& doc, XmlNode* rss, const TFeedChannel& ch) {
    Builder b(doc);
    XmlNode* channel = doc.AddElement(rss, "channel");
    // Title, description and link are written even when empty; the other channel fields appear
    // only when set.
    b.Element(channel, "title", ch.Title);
    b.Element(channel, "description", ch.Description);
    b.Element(channel, "link", ch.Link);
    // The channel writes a category when only the domain is set, unlike an item, which needs the
    // category text.
    if (!ch.Category.empty() || !ch.CategoryDomain.empty()) {
        XmlNode* category = b.Element(channel, "category", ch.Category);
        Builder::Attribute(category, "domain", ch.CategoryDomain);
    }
    if (AnyAttributeSet(ch, kCloudAttributes)) b.Compound(channel, "cloud", ch, kCloudAttributes);
    b.ElementIf(channel, "copyright", ch.Copyright);
    b.ElementIf(channel, "docs", ch.Docs);
    b.ElementIf(channel, "language", ch.Language);
    b.ElementIf(channel, "lastBuildDate", ch.LastBuildDate);
    b.ElementIf(channel, "managingEditor", ch.ManagingEditor);
    b.ElementIf(channel, "pubDate", ch.PubDate);
    b.ElementIf(channel, "rating", ch.Rating);
    bool anyDay = false;
    // skipDays is written only when at least one day is set, and its children use the names of
    // kDayNames.
    for (int d = 0; d < TFeedChannel::kDayCount; ++d) anyDay = anyDay || ch.SkipDays(d);
    if (anyDay) {
        XmlNode* days = b.Element(channel, "skipDays", {});
        for (int d = 0; d < TFeedChannel::kDayCount; ++d)
            if (ch.SkipDays(d)) b.Element(days, "day", kDayNames[d]);
    }
    bool anyHour = false;
    // Hours 0..23 are written as plain decimal numbers.
    for (int h = 0; h < 24; ++h) anyHour = anyHour || ch.SkipHours(h);
    if (anyHour) {
        XmlNode* hours = b.Element(channel, "skipHours", {});
        for (int h = 0; h < 24; ++h)
            if (ch.SkipHours(h)) b.Element(hours, "hour", std::to_string(h));
    }
    if (AnyAttributeSet(ch, kTextInputAttributes)) {
        // The flag chooses child elements or attributes, and both forms carry the same fields of
        // kTextInputAttributes.
        if (ch.TextInputAsElements) {
            XmlNode* textInput = b.Element(channel, "textInput", {});
            for (const auto& f : kTextInputAttributes) b.Element(textInput, f.Name, ch.*f.Member);
        } else {
            b.Compound(channel, "textInput", ch, kTextInputAttributes);
        }
    }
    b.ElementIf(channel, "ttl", ch.Ttl);
    b.ElementIf(channel, "webMaster", ch.WebMaster);
    // The version part comes from FileVersionText, so it follows the compiled-in version.
    b.Element(channel, "generator", "Quorvane v1.0 (" + FileVersionText("FileVersion") + ")");

    // Dereferenced without a check, so a channel must always carry an image object.
    const TFeedImage& img = *ch.Image;
    // Width and height alone do not produce an image element; one of the four text fields must be
    // set.
    if (!img.Url.empty() || !img.Title.empty() || !img.Link.empty() || !img.Description.empty()) {
        XmlNode* image = b.Element(channel, "image", {});
        b.ElementIf(image, "url", img.Url);
        b.ElementIf(image, "title", img.Title);
        b.ElementIf(image, "link", img.Link);
        b.ElementIf(image, "description", img.Description);
        b.ElementIf(image, "width", img.Width);
        b.ElementIf(image, "height", img.Height);
        // Extension XML goes in after the fixed children, in stored order.
        for (const std::string& xml : img.Extensions) doc.AddRaw(image, xml);
    }

    for (const auto& itemPtr : ch.Items) {
        const TFeedItem& it = *itemPtr;
        XmlNode* item = b.Element(channel, "item", {});
        b.Element(item, "title", it.Title);
        b.Element(item, "description", it.Description);
        b.Element(item, "link", it.Link);
        b.ElementIf(item, "author", it.Author);
        if (!it.Category.empty()) {
            XmlNode* category = b.Element(item, "category", it.Category);
            Builder::Attribute(category, "domain", it.CategoryDomain);
        }
        b.ElementIf(item, "comments", it.Comments);
        if (AnyAttributeSet(it, kEnclosureAttributes)) b.Compound(item, "enclosure", it, kEnclosureAttributes);
        if (!it.Guid.empty()) {
            XmlNode* guid = b.Element(item, "guid", it.Guid);
            // The isPermaLink text is written as the model holds it.
            Builder::Attribute(guid, "isPermaLink", it.GuidIsPermaLink);
        }
        b.ElementIf(item, "pubDate", it.PubDate);
        if (!it.Source.empty()) {
            XmlNode* source = b.Element(item, "source", it.Source);
            Builder::Attribute(source, "url", it.SourceUrl);
        }
        for (const std::string& xml : it.Extensions) doc.AddRaw(item, xml);
    }
    // Channel extensions come after every item, so they end the channel element.
    for (const std::string& xml : ch.Extensions) doc.AddRaw(channel, xml);
}

}  // namespace

void WriteRssDocument(XmlDocument& doc, const TFeedChannel& channel) {
    // Clearing first keeps a failed build from mixing with an earlier document.
    doc.Clear();
    try {
        XmlNode* rss = doc.CreateRoot("rss");
        XmlDocument::AddAttribute(rss, "version", "2.0");
        for (const NamespaceDeclaration& d : RootDeclarations(channel))
            XmlDocument::AddAttribute(rss, "xmlns:" + d.Prefix, d.Uri);
        BuildChannel(doc, rss, channel);
    } catch (const std::exception&) {
        // The document keeps what was built so far.
    }
}

// LastBuildDate is set on the model before writing, so each build both stamps the channel and
// writes the new date.
void TFeed::BuildXml() {
    Channel->LastBuildDate = FormatRfc822Date(Now());
    WriteRssDocument(*XmlDoc, *Channel);
    PumpEvents();
}

SaveResult TFeed::SaveToFile() {
    try {
        BuildXml();
        return SaveXmlToFile(*XmlDoc, FeedInfo->LocalFile);
    } catch (...) {
        return SaveStatus::NotWritten;
    }
}

}  // namespace feed
