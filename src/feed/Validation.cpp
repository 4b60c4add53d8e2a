/*
 * Checks that a feed has the channel fields RSS requires and that every item has a title or a
 * description, and builds a message with CR LF line ends for the user. Both functions treat
 * "(untitled)" as no title and ignore a new feed's single untouched placeholder item.
 */
#include "feed/Validation.h"

#include "feed/FeedModel.h"
#include "feed/text/TextRoutines.h"

namespace feed {
namespace {

constexpr std::string_view kUntitled = "(untitled)";

}  // namespace

namespace {

// An item is incomplete when its description is blank and its title is blank or only the
// placeholder.
bool IsIncomplete(const TFeedItem& item) {
    const std::string_view title = TrimControls(item.Title);
    return TrimControls(item.Description).empty() && (title.empty() || title == kUntitled);
}

}  // namespace

std::string FeedValidationProblems(const TFeed& feed) {
    const TFeedChannel& ch = *feed.Channel;
    const std::string_view title = TrimControls(ch.Title);
    const bool hasTitle = !title.empty() && title != kUntitled;
    const bool hasDescription = !TrimControls(ch.Description).empty();
    const bool hasLink = !TrimControls(ch.Link).empty();

    size_t itemCount = ch.Items.size();
    size_t badItems = 0;
    for (const auto& item : ch.Items)
        if (IsIncomplete(*item)) ++badItems;
    // The untouched first item of a new feed does not count as an item.
    if (itemCount == 1 && badItems == 1 && TrimControls(ch.Items[0]->Title) == kUntitled) {
        itemCount = 0;
        badItems = 0;
    }
    if (hasTitle && hasDescription && hasLink && itemCount >= 1 && badItems == 0) return {};

    std::string message =
        "Your feed is missing some information that is required for it to be a valid RSS feed.\r\n"
        "A description of the missing information follows:\r\n";
    if (!hasTitle) message += "\r\nThe feed's Title is missing.";
    if (!hasDescription) message += "\r\nThe feed's Description is missing.";
    if (!hasLink) message += "\r\nThe feed's Link is missing.";
    // The two item messages exclude each other: with no items, no count of incomplete items is
    // given.
    if (itemCount == 0) {
        message += "\r\nThe feed must have at least one Item.";
    } else if (badItems > 0) {
        message += "\r\nEach Item must have at least a Title or a Description,\r\n" + std::to_string(badItems) +
                   " Items didn't have either.";
    }
    return message;
}

int FirstIncompleteItem(const TFeed& feed) {
    const auto& items = feed.Channel->Items;
    // The untouched first item of a new feed is no item the user forgot.
    if (items.size() == 1 && TrimControls(items[0]->Title) == kUntitled && IsIncomplete(*items[0])) return -1;
    for (size_t i = 0; i < items.size(); ++i)
        if (IsIncomplete(*items[i])) return static_cast<int>(i);
    return -1;
}

}  // namespace feed
