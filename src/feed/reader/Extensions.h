#pragma once
// Elements of an RSS feed that the program does not edit (podcast tags,
// content:encoded, dc:creator, atom:link and every other one): collected as
// exact XML from a well-formed feed text, so that a save writes them back.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "feed/FeedModel.h"

namespace feed {

// What the collection found in a feed text, in document order.
struct FoundExtensions {
    // The declarations of the root and of the channel element, and those of
    // an item or the image that a kept element needs and the root lacks.
    std::vector<NamespaceDeclaration> Namespaces;
    std::vector<std::string> Channel;
    std::vector<std::string> Image;
    std::vector<std::vector<std::string>> Items;  // one list per item of the channel
};

// The children of the first channel, of its items and of its image that the
// RSS reader maps to no model field, each as its exact XML (attributes,
// children, text, CDATA sections and comments as written). A kept element
// carries a declaration of its own for a prefix or default namespace that
// the root cannot declare for it. Nothing when the text is not well-formed
// XML or has no channel.
std::optional<FoundExtensions> CollectExtensions(std::string_view text);

// Moves what was found into the model: the items are matched by their order.
// False, with nothing attached, when the channel holds another number of
// items than the text did.
bool AttachExtensions(FoundExtensions&& found, TFeedChannel& channel);

// The namespace prefixes that the element and attribute names of an XML
// fragment use, each once, in the order of first use; "xml" and "xmlns" are
// left out, and so is the default namespace.
std::vector<std::string> UsedPrefixes(std::string_view xml);

// The declarations the rss root needs for the kept elements of the channel,
// its image and its items: every prefix they use that the channel's
// Namespaces declare, in the order of those declarations. A prefix that no
// declaration names stays undeclared, as it was in the feed read.
std::vector<NamespaceDeclaration> RootDeclarations(const TFeedChannel& channel);

}  // namespace feed
