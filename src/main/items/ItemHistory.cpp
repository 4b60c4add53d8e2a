/*
 * Computes a fingerprint of everything the user edits in a feed, and keeps the bounded undo
 * history of item-list operations. FeedContentDigest runs every channel, image and item text
 * through Digest in a fixed order, so feeds with the same content get the same number.
 * TItemHistory records each operation as a Step after it has happened and keeps at most kDepth of
 * them. Undo pops the newest step and reverses it on the list it is given, finding items by
 * address only. When the list no longer holds what the step expects, the whole history is dropped
 * instead of being reversed.
 */
#include "items/ItemHistory.h"

#include <algorithm>
#include <string_view>

#include "feed/FeedModel.h"

namespace editor {

namespace {

// FNV-1a over the texts, each closed by its length so that moving a
// character from one field to the next changes the result.
class Digest {
public:
    // Each text is followed by its length as eight bytes. "ab","c" and "a","bc" feed the same
    // characters, but their lengths 2,1 and 1,2 make the results differ.
    void Add(std::string_view text) {
        for (const char c : text) Byte(static_cast<unsigned char>(c));
        Number(text.size());
    }
    void Number(uint64_t value) {
        // The lowest byte goes first, and all eight are always hashed, so every number adds the
        // same amount of input whatever its size.
        for (int i = 0; i < 8; ++i) Byte(static_cast<unsigned char>(value >> (8 * i)));
    }
    uint64_t Value() const { return hash_; }

private:
    void Byte(unsigned char b) {
        hash_ ^= b;
        hash_ *= 0x100000001b3ULL;
    }
    uint64_t hash_ = 0xcbf29ce484222325ULL;
};

// Matches by address, not by content: an equal copy of the item is not found. Returns -1 when the
// list no longer owns the item.
int IndexOf(const ItemList& items, const feed::TFeedItem* item) {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].get() == item) return static_cast<int>(i);
    return -1;
}

}  // namespace

// The build date and the generator are left out: every save and every look at
// the source writes them anew.
uint64_t FeedContentDigest(const feed::TFeed& feed, bool withPicture) {
    Digest d;
    const feed::TFeedChannel& c = *feed.Channel;
    for (const std::string* text :
         {&c.Title, &c.Description, &c.Link, &c.Language, &c.Copyright, &c.ManagingEditor, &c.WebMaster, &c.PubDate,
          &c.Category, &c.CategoryDomain, &c.Docs, &c.CloudDomain, &c.CloudPort,
          &c.CloudPath, &c.CloudRegisterProcedure, &c.CloudProtocol, &c.Ttl, &c.Rating, &c.TextInputTitle,
          &c.TextInputDescription, &c.TextInputName, &c.TextInputLink})
        d.Add(*text);
    for (int hour = 0; hour < feed::TFeedChannel::kHourCount; ++hour) d.Number(c.SkipHours(hour));
    for (int day = 0; day < feed::TFeedChannel::kDayCount; ++day) d.Number(c.SkipDays(day));
    // The kept elements (podcast tags and the like) and the declarations they use.
    auto addKept = [&d](const std::vector<std::string>& kept) {
        // The count goes in first, so an element that moves from one kept list to the next still
        // changes the result.
        d.Number(kept.size());
        for (const std::string& xml : kept) d.Add(xml);
    };
    addKept(c.Extensions);
    for (const feed::NamespaceDeclaration& n : c.Namespaces) {
        d.Add(n.Prefix);
        d.Add(n.Uri);
    }
    const feed::TFeedImage& image = *c.Image;
    for (const std::string* text :
         {&image.Url, &image.Title, &image.Link, &image.Description, &image.Width, &image.Height})
        d.Add(*text);
    addKept(image.Extensions);
    // Without the picture, the downloaded bytes and their format are ignored and only the image's
    // texts count.
    if (withPicture) {
        d.Add(image.ImageData);
        d.Number(image.ImageFormat);
    }
    d.Number(c.Items.size());
    for (const auto& item : c.Items) {
        const feed::TFeedItem& i = *item;
        for (const std::string* text :
             {&i.Title, &i.Description, &i.Link, &i.Author, &i.Category, &i.CategoryDomain, &i.Comments,
              &i.EnclosureUrl, &i.EnclosureLength, &i.EnclosureType, &i.Guid, &i.PubDate, &i.Source, &i.SourceUrl})
            d.Add(*text);
        // Showing an item writes its isPermaLink text in one spelling; only its meaning counts.
        d.Number(feed::PermaLinkValue(i.GuidIsPermaLink));
        addKept(i.Extensions);
    }
    return d.Value();
}

void TItemHistory::Clear() {
    // The unchanged fingerprint goes with the steps, so a cleared history can no longer report the
    // feed as unchanged.
    steps_.clear();
    unchanged_.reset();
}

void TItemHistory::Push(Step step) {
    steps_.push_back(std::move(step));
    while (steps_.size() > kDepth) steps_.pop_front();
}

void TItemHistory::Added(const feed::TFeedItem* item, std::string channelPubDate) {
    Step step;
    step.kind = Kind::Added;
    step.item = item;
    step.channelPubDate = std::move(channelPubDate);
    Push(std::move(step));
}

void TItemHistory::Deleted(int row, std::unique_ptr<feed::TFeedItem> item, const feed::TFeedItem* placeholder,
                           std::string channelPubDate) {
    Step step;
    step.kind = Kind::Deleted;
    step.row = row;
    step.removed = std::move(item);
    step.placeholder = placeholder;
    step.channelPubDate = std::move(channelPubDate);
    Push(std::move(step));
}

void TItemHistory::Moved(const feed::TFeedItem* item, int step, std::string channelPubDate) {
    Step moved;
    moved.kind = Kind::Moved;
    moved.item = item;
    moved.row = step;
    moved.channelPubDate = std::move(channelPubDate);
    Push(std::move(moved));
}

std::optional<TItemHistory::Undone> TItemHistory::Undo(ItemList& items) {
    if (steps_.empty()) return std::nullopt;
    // The step is taken off before it is checked, so a failed undo does not leave it on the stack;
    // lost then drops the rest as well.
    Step step = std::move(steps_.back());
    steps_.pop_back();
    const auto lost = [this] {
        steps_.clear();
        return std::nullopt;
    };
    Undone undone;
    undone.ChannelPubDate = std::move(step.channelPubDate);
    switch (step.kind) {
        case Kind::Added: {
            const int at = IndexOf(items, step.item);
            // The made item is gone from the list (the list was filled afresh, for instance), so
            // nothing is taken back.
            if (at < 0) return lost();
            items.erase(items.begin() + at);
            undone.Row = std::min(at, static_cast<int>(items.size()) - 1);
            break;
        }
        case Kind::Deleted: {
            // The placeholder is removed first, so the restored item does not end up next to it.
            if (step.placeholder) {
                const int at = IndexOf(items, step.placeholder);
                if (at < 0) return lost();
                items.erase(items.begin() + at);
            }
            // A row past the end is clamped: row 5 in a list of three puts the item back at 3, the
            // end.
            const int row = std::clamp(step.row, 0, static_cast<int>(items.size()));
            items.insert(items.begin() + row, std::move(step.removed));
            undone.Row = row;
            break;
        }
        case Kind::Moved: {
            const int at = IndexOf(items, step.item);
            // The move is reversed by swapping the item with the one step rows back. At 3 with
            // step 1, rows 3 and 2 swap. An index outside the list drops the history.
            const int back = at - step.row;
            if (at < 0 || back < 0 || back >= static_cast<int>(items.size())) return lost();
            std::swap(items[static_cast<size_t>(at)], items[static_cast<size_t>(back)]);
            undone.Row = back;
            break;
        }
    }
    return undone;
}

}  // namespace editor
