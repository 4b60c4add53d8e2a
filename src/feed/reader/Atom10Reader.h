#pragma once
// The Atom 1.0 reader: a feed in the Atom 1.0 namespace, with or without a
// prefix, read into the RSS 2.0 model.

#include <string>

#include "feed/FeedModel.h"
#include "feed/xml/XmlDocument.h"

namespace feed {

// Fills the channel from the document's Atom 1.0 feed root and sets `version`
// to "1.0"; relative addresses are resolved against xml:base and then
// `feedAddress` (the feed's own address, or an empty text when unknown).
// False when the root is no Atom 1.0 feed or cannot be read.
bool ReadAtom10Document(XmlDocument& doc, TFeedChannel& channel, std::string& version, const std::string& feedAddress);

// True for the elements whose whole inner markup the reader wants as text: an
// Atom text construct or content of type "xhtml".
bool IsAtomXhtmlConstruct(const XmlNode& element);

}  // namespace feed
