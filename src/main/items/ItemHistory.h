#pragma once
// The item list's history: items made (new, clone), deleted and moved, taken
// back last first. It knows the items only through the open feed's list, so a
// list filled afresh starts a new history. It also remembers what the feed
// looked like when it was last unchanged, so that taking an operation back can
// tell whether the feed is unchanged again.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace feed {
class TFeed;
struct TFeedItem;
}  // namespace feed

namespace editor {

using ItemList = std::vector<std::unique_ptr<feed::TFeedItem>>;

// A fingerprint of what the user edits in a feed: channel, image (its picture
// too when asked), skip hours and days, and every item in order.
uint64_t FeedContentDigest(const feed::TFeed& feed, bool withPicture = true);

class TItemHistory {
public:
    // Operations kept; older ones are forgotten.
    static constexpr size_t kDepth = 100;

    void Clear();
    size_t Size() const { return steps_.size(); }

    // Each is called after the operation, with the channel's publication date
    // as it stood before it (the automatic date may have moved it).
    void Added(const feed::TFeedItem* item, std::string channelPubDate);
    void Deleted(int row, std::unique_ptr<feed::TFeedItem> item, const feed::TFeedItem* placeholder,
                 std::string channelPubDate);
    void Moved(const feed::TFeedItem* item, int step, std::string channelPubDate);

    struct Undone {
        int Row = 0;                 // the line to select afterwards
        std::string ChannelPubDate;  // the channel's date to put back
    };
    // Takes the last operation back on `items`; nothing when there is none, or
    // when the list no longer holds what the operation left (the history is
    // then forgotten).
    std::optional<Undone> Undo(ItemList& items);

    // The feed is unchanged as it stands: its fingerprint is the one to come back to.
    void NoteUnchanged(uint64_t digest) { unchanged_ = digest; }
    // True when a fingerprint is that of the feed when it was last unchanged.
    bool IsUnchanged(uint64_t digest) const { return unchanged_ && *unchanged_ == digest; }
    void ForgetUnchanged() { unchanged_.reset(); }

private:
    enum class Kind { Added, Deleted, Moved };
    struct Step {
        Kind kind = Kind::Added;
        const feed::TFeedItem* item = nullptr;      // the item made or moved
        std::unique_ptr<feed::TFeedItem> removed;   // the item deleted
        const feed::TFeedItem* placeholder = nullptr;  // the "(untitled)" item a delete left in an empty list
        int row = 0;                                // where the deleted item stood; the step of a move
        std::string channelPubDate;
    };
    void Push(Step step);

    std::deque<Step> steps_;
    std::optional<uint64_t> unchanged_;
};

}  // namespace editor
