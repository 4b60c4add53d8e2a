#pragma once
// The podcast fields of a feed (the iTunes tags and an item's full content),
// read from and written into the kept elements of the channel and its items.
// Each field is one element among the others the program keeps; setting a
// field rewrites only that element, and clearing it removes the element.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "feed/FeedModel.h"

namespace feed {

inline constexpr std::string_view kItunesNamespace = "http://www.itunes.com/dtds/podcast-1.0.dtd";
inline constexpr std::string_view kContentNamespace = "http://purl.org/rss/1.0/modules/content/";

enum class PodcastField {
    // the channel's
    Author,       // itunes:author
    OwnerName,    // itunes:owner/itunes:name
    OwnerEmail,   // itunes:owner/itunes:email
    Category,     // itunes:category text
    SubCategory,  // the text of the itunes:category inside it
    Type,         // itunes:type: episodic or serial
    // an item's
    Duration,     // itunes:duration: seconds, MM:SS or HH:MM:SS
    Episode,      // itunes:episode: a positive number
    Season,       // itunes:season: a positive number
    EpisodeType,  // itunes:episodeType: full, trailer or bonus
    Content,      // content:encoded, HTML
    // both
    Explicit,     // itunes:explicit: true or false
    Image,        // itunes:image href
};

// The field's value among a parent's kept elements (the channel's or an
// item's); empty when the element is missing. The channel's namespace
// declarations tell which prefix stands for which namespace.
std::string PodcastValue(const TFeedChannel& channel, const std::vector<std::string>& extensions,
                         PodcastField field);

// Writes the field's element: in place of the first one there is, or after
// the other kept elements; an empty value removes it (Category removes the
// sub-category with it, an owner goes when both its parts are empty). A new
// element uses the prefix the feed declares for its namespace, or a new
// declaration ("itunes", "content") on the channel. True when the kept
// elements changed. The value is stored as given: check it first.
bool SetPodcastValue(TFeedChannel& channel, std::vector<std::string>& extensions, PodcastField field,
                     std::string_view value);

// The value a podcast directory accepts for the field, tidied (blanks
// trimmed, "+7" as "7", "true"/"yes" as "true"), or nothing when it accepts no
// such value. An empty value is always accepted: it clears the field.
std::optional<std::string> CheckedPodcastValue(PodcastField field, std::string_view value);

// The choices of the fixed-choice fields, without the empty one.
const std::vector<std::string>& PodcastChoices(PodcastField field);

// The podcast directories' categories, each with its sub-categories.
struct PodcastCategory {
    std::string Name;
    std::vector<std::string> Subcategories;
};
const std::vector<PodcastCategory>& PodcastCategories();

}  // namespace feed
