#pragma once
// The Atom 0.3 reader.

#include <string>

#include "feed/FeedModel.h"
#include "feed/xml/XmlDocument.h"

namespace feed {

// Fills the channel from the document's Atom 0.3 feed root and sets `version`
// to its version attribute; the document gives up the texts it hands over.
// False when there is no root or the feed cannot be read.
bool ReadAtomDocument(XmlDocument& doc, TFeedChannel& channel, std::string& version);

}  // namespace feed
