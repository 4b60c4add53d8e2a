#pragma once
// The RSS reader (0.91 to 2.0, and rss roots of unknown versions).

#include <string>

#include "feed/FeedModel.h"
#include "feed/xml/XmlDocument.h"

namespace feed {

// Fills the channel from the document's rss root and sets `version` to the
// root's version attribute; the document gives up the texts it hands over.
// False when there is no root or no channel, or the channel cannot be read.
bool ReadRssDocument(XmlDocument& doc, TFeedChannel& channel, std::string& version);

}  // namespace feed
