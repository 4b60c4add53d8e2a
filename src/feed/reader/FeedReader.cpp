// The feed loads: the document pipeline, the format detection and the reader
// of the format found.

#include <cstring>
#include <optional>

#include "feed/FeedModel.h"
#include "feed/reader/Atom10Reader.h"
#include "feed/reader/AtomReader.h"
#include "feed/reader/Extensions.h"
#include "feed/reader/RdfReader.h"
#include "feed/reader/ReaderText.h"
#include "feed/reader/RssReader.h"
#include "feed/text/Dates.h"
#include "feed/text/Encoding.h"
#include "feed/text/TextRoutines.h"

namespace feed {
namespace {

// Compares the trimmed attribute with each row's two accepted spellings, ignoring case, and
// returns the row's third column. For example ".92" gives "0.92", "2" gives "2.0", and "3.0" gives
// "Unknown". DetectVersion turns that into "RSS Unknown", which ReadFormat still reads as RSS.
std::string CanonicalRssVersion(std::string_view attribute) {
    static const char* const kTable[][3] = {
        {"0.9", ".9", "0.9"},   {"0.91", ".91", "0.91"}, {"0.92", ".92", "0.92"}, {"0.93", ".93", "0.93"},
        {"0.94", ".94", "0.94"}, {"1.0", "1", "1.0"},     {"2.0", "2", "2.0"},
    };
    const std::string_view v = TrimControls(attribute);
    for (const auto& row : kTable)
        if (SameText(v, row[0]) || SameText(v, row[1])) return row[2];
    return "Unknown";
}

}  // namespace

// Every load binds the document events before the document reads, so the extension collection sees
// the text. File, byte and URL loads detect the format; stream and text loads are always read as
// RSS.
LoadResult TFeed::LoadFromFile() {
    BindDocumentEvents();
    return FinishLoad(XmlDoc->LoadFromFile(FeedInfo->LocalFile, true), Detect::Yes);
}

LoadResult TFeed::LoadFromFileBytes(std::string bytes) {
    BindDocumentEvents();
    return FinishLoad(XmlDoc->LoadFromFileBytes(std::move(bytes), true), Detect::Yes);
}

LoadResult TFeed::LoadFromUrl() {
    BindDocumentEvents();
    return FinishLoad(XmlDoc->LoadFromUrl(FeedInfo->RemoteFile, true), Detect::Yes);
}

LoadResult TFeed::LoadFromStream(std::string_view streamText) {
    BindDocumentEvents();
    return FinishLoad(XmlDoc->LoadFromStream(streamText, true), Detect::No);
}

LoadResult TFeed::LoadFromText(std::string_view text) {
    BindDocumentEvents();
    return FinishLoad(XmlDoc->LoadFromText(text, true), Detect::No);
}

void TFeed::BindDocumentEvents() {
    XmlDoc->MarkVerbatimAmpersands = true;
    XmlDoc->ParseNamespacedFeedsAsWritten = true;
    XmlDoc->KeepInnerMarkupAsWritten = IsAtomXhtmlConstruct;
    XmlDoc->OnLoaded = [this](TFeedXMLDoc&) {
        if (OnLoaded) OnLoaded(*this);
    };
    XmlDoc->OnRepaired = [this](TFeedXMLDoc&) {
        if (OnRepaired) OnRepaired(*this);
    };
    // Emptied so that nothing an earlier load collected can be attached to this one. Collection
    // runs only while KeepExtensions is set, and a text CollectExtensions rejects leaves found_
    // empty.
    found_.reset();
    XmlDoc->OnBeforeRepair = [this](std::string_view text) {
        if (!KeepExtensions) return;
        if (auto found = CollectExtensions(text)) found_ = std::make_unique<FoundExtensions>(std::move(*found));
    };
}

// A failed document load is returned unchanged. Otherwise the result is kLoaded or kNotAFeed, and
// any exception during the read becomes kUnexpected. found_ is cleared on every path, and OnParsed
// fires for every document that loaded, whether it was a feed or not.
LoadResult TFeed::FinishLoad(LoadResult docResult, Detect detect) {
    if (!docResult) {
        found_.reset();
        return docResult;
    }
    LoadResult result;
    try {
        result = ReadFormat(detect) ? kLoaded : kNotAFeed;
        if (result) AttachFoundExtensions();
    } catch (...) {
        result = kUnexpected;  // memory ran out while the model was filled
    }
    found_.reset();
    if (OnParsed) OnParsed(*this);
    return result;
}

bool TFeed::ReadFormat(Detect detect) {
    if (detect == Detect::No) return ReadRss();
    DetectVersion();
    if (VersionName == "Atom 0.3") return ReadAtom();
    if (VersionName == "Atom 1.0") return ReadAtom10();
    if (VersionName == "RSS 0.9" || VersionName == "RSS 1.0") {
        // An rss root of these versions has no reader; an rdf root does.
        const XmlNode* root = XmlDoc->Root();
        // An rdf:RDF root with an RSS 1.0 channel reaches ReadRdf here. An rss root with
        // version="1" becomes "RSS 1.0" but fails the rdf name test, so it is no feed.
        return root && SameText(std::string_view(root->Name).substr(0, 3), "rdf") && ReadRdf();
    }
    // Known versions, and an rss root of an unknown version, are read as RSS;
    // a root that no reader understands is no feed.
    return VersionName.rfind("RSS ", 0) == 0 && ReadRss();
}

void TFeed::AttachFoundExtensions() {
    // The bool from AttachExtensions is dropped. When the item counts differ nothing is attached,
    // yet the load still counts as loaded.
    if (found_) AttachExtensions(std::move(*found_), *Channel);
    found_.reset();
}

void TFeed::DetectVersion() {
    const XmlNode* root = XmlDoc->Root();
    if (!root || root->Name.size() < 3) return;
    const std::string_view prefix = std::string_view(root->Name).substr(0, 3);
    if (SameText(prefix, "rss")) {
        VersionName = "RSS " + CanonicalRssVersion(root->AttributeByName("version"));
    } else if (reader::IsNamed(*root, *root, reader::kAtom10Namespace, "feed")) {
        VersionName = "Atom 1.0";
    } else if (SameText(prefix, "fee")) {
        VersionName = "Atom " + std::string(TrimControls(root->AttributeByName("version")));
    } else if (SameText(prefix, "rdf")) {
        VersionName = RdfVersionOf(*XmlDoc) == "0.9" ? "RSS 0.9" : "RSS 1.0";
    }
}

bool TFeed::ReadRss() { return ReadRssDocument(*XmlDoc, *Channel, Version); }

bool TFeed::ReadAtom() { return ReadAtomDocument(*XmlDoc, *Channel, Version); }

bool TFeed::ReadAtom10() {
    const std::string& address = FeedInfo->RemoteFile;
    // The prefix test is case-sensitive; any other address, such as a local file's, passes an
    // empty text.
    const bool web = address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0;
    return ReadAtom10Document(*XmlDoc, *Channel, Version, web ? address : std::string());
}

bool TFeed::ReadRdf() { return ReadRdfDocument(*XmlDoc, *Channel, Version); }

}  // namespace feed
