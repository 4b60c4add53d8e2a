#pragma once
// The RSS 2.0 writer: the model as an rss document, whatever format it was read from.

#include "feed/FeedModel.h"
#include "feed/xml/XmlDocument.h"

namespace feed {

// Replaces the document's content with the channel as RSS 2.0 (an rss root of
// version 2.0 and its channel). On an error the document keeps what was built so far.
void WriteRssDocument(XmlDocument& doc, const TFeedChannel& channel);

}  // namespace feed
