#pragma once
// The RDF reader: RSS 1.0 and RSS 0.90, whose channel, image, text input and
// items are siblings under an rdf:RDF root.

#include <string>

#include "feed/FeedModel.h"
#include "feed/xml/XmlDocument.h"

namespace feed {

// The version an rdf root's channel stands for by its namespace: "1.0" for
// RSS 1.0, "0.9" for RSS 0.90, or an empty text for any other.
std::string RdfVersionOf(const XmlDocument& doc);

// Fills the channel from the document's rdf root and sets `version` to
// RdfVersionOf. False when the root has no channel of either namespace or
// cannot be read.
bool ReadRdfDocument(XmlDocument& doc, TFeedChannel& channel, std::string& version);

}  // namespace feed
