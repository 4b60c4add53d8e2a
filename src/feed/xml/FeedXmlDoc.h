#pragma once
// The XML document of a feed (and of the settings file) with its loading
// pipeline: get the text, drop leading junk, make sure a declaration is there,
// repair the tags when asked, parse.

#include <functional>
#include <string>
#include <string_view>

#include "feed/LoadResult.h"
#include "feed/xml/XmlDocument.h"

namespace feed {

class TFeedXMLDoc : public XmlDocument {
public:
    using Event = std::function<void(TFeedXMLDoc&)>;

    TFeedXMLDoc() = default;

    // The feed text of the last file or address load, before any step of the
    // pipeline, with CR LF line ends for a file; kept only while KeepRawSource
    // is true (the editor shows it, a one-shot conversion does not need the copy).
    std::string RawSource;
    bool KeepRawSource = true;
    // A well-formed Atom 1.0 feed or rdf document is parsed as written: the
    // tag repair knows the names of RSS 2.0 and Atom 0.3 only and would turn
    // the other elements of these formats into text. Others, and these when
    // not well-formed, are repaired first.
    bool ParseNamespacedFeedsAsWritten = false;
    // KeepInnerMarkup for that parse as written.
    std::function<bool(const XmlNode&)> KeepInnerMarkupAsWritten;
    // Fired once the text to parse is at hand.
    Event OnLoaded;
    // Fired after the tag repair, only when a repair was asked for.
    Event OnRepaired;
    // Fired with the text as decoded, just before the tag repair changes it
    // (only when a repair was asked for).
    std::function<void(std::string_view)> OnBeforeRepair;

    // Each returns what the load came to; a failed download carries its reason
    // ("HTTP status 404 Not Found", or the network's error) as the message, a
    // failed parse the parser's message with its line and column.
    LoadResult LoadFromFile(const std::string& path, bool repair);
    // The file load for bytes already read (standard input, for one).
    LoadResult LoadFromFileBytes(std::string bytes, bool repair);
    LoadResult LoadFromUrl(const std::string& address, bool repair);
    // The stream's and the text's content is taken as UTF-8 text.
    LoadResult LoadFromStream(std::string_view streamText, bool repair);
    LoadResult LoadFromText(std::string_view text, bool repair);

    // Readable layout, written through a temporary file renamed over the
    // target; on any error the old file is untouched.
    SaveResult SaveToFile(const std::string& path) const;

private:
    enum class Source { File, Address, Stream, Text };
    LoadResult RunPipeline(std::string text, Source source, bool repair);
};

// The text without leading characters below code 32, but never shorter than one character.
std::string_view StripLeadingControls(std::string_view text);

// True when the first ten characters start with "<" and hold a "?" after it
// and before the first "xml" (any case).
bool HasXmlDeclaration(std::string_view text);

// Lines joined again with CR LF after each one, the last included; a text
// without characters stays empty.
std::string JoinLinesCrLf(std::string text);

// Saves a document in the readable layout.
SaveResult SaveXmlToFile(const XmlDocument& doc, const std::string& path);

}  // namespace feed
