#include "feed/xml/FeedXmlDoc.h"

#include <algorithm>
#include <string_view>
#include <cstring>

#include "feed/FileIo.h"
#include "feed/net/HttpClient.h"
#include "feed/text/Encoding.h"
#include "feed/text/TextRoutines.h"
#include "feed/xml/RepairTags.h"

namespace feed {
namespace {

// Stands in for a missing declaration. A marker only: the repair escapes it
// into text before the root, and without repair it reads as a processing
// instruction; it is never saved.
constexpr std::string_view kDeclarationMarker = "<? xml version=\"1.0\"?>\r\n";

}  // namespace

std::string_view StripLeadingControls(std::string_view text) {
    size_t i = 0;
    while (text.size() - i > 1 && static_cast<unsigned char>(text[i]) < 32) ++i;
    return text.substr(i);
}

bool HasXmlDeclaration(std::string_view text) {
    // The first ten characters.
    size_t end = 0;
    for (int count = 0; count < 10 && end < text.size(); ++count) {
        ++end;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    }
    const std::string_view head = text.substr(0, end);
    if (head.empty() || head[0] != '<') return false;
    const size_t question = head.find('?', 1);
    if (question == std::string_view::npos) return false;
    size_t xml = std::string_view::npos;
    for (size_t i = 0; i + 3 <= head.size(); ++i) {
        if ((head[i] | 0x20) == 'x' && (head[i + 1] | 0x20) == 'm' && (head[i + 2] | 0x20) == 'l') {
            xml = i;
            break;
        }
    }
    return xml != std::string_view::npos && question < xml;
}

std::string JoinLinesCrLf(std::string text) {
    const char* p = text.data();
    const size_t n = text.size();
    // The next CR and LF at or after a position, each looked up again only once
    // the search has passed it (-1: not looked up yet).
    long long nextCr = -1;
    long long nextLf = -1;
    auto findFrom = [&](char c, size_t from) -> long long {
        const void* hit = from < n ? std::memchr(p + from, c, n - from) : nullptr;
        return static_cast<long long>(hit ? static_cast<size_t>(static_cast<const char*>(hit) - p) : n);
    };
    auto nextBreak = [&](size_t from) {
        if (nextCr < static_cast<long long>(from)) nextCr = findFrom('\r', from);
        if (nextLf < static_cast<long long>(from)) nextLf = findFrom('\n', from);
        return static_cast<size_t>(std::min(nextCr, nextLf));
    };
    // Most files need no change: every break is CR LF and the last line has one.
    bool unchanged = n == 0 || (n >= 2 && p[n - 2] == '\r' && p[n - 1] == '\n');
    for (size_t i = 0; unchanged && i < n;) {
        const size_t br = nextBreak(i);
        if (br >= n) break;
        if (p[br] != '\r' || br + 1 >= n || p[br + 1] != '\n') unchanged = false;
        i = br + 2;
    }
    if (unchanged) return text;
    nextCr = nextLf = -1;
    std::string out;
    out.reserve(n + n / 32 + 2);
    size_t i = 0;
    while (i < n) {
        const size_t br = nextBreak(i);
        out.append(p + i, br - i);
        out += "\r\n";
        if (br >= n) break;
        i = br + 1;
        if (p[br] == '\r' && i < n && p[i] == '\n') ++i;
    }
    return out;
}

SaveResult SaveXmlToFile(const XmlDocument& doc, const std::string& path) {
    try {
        const bool saved = WriteFileAtomically(
            path, [&doc](const ByteSink& sink) { doc.Write(XmlLayout::Readable, sink); });
        return saved ? SaveStatus::Saved : SaveStatus::NotWritten;
    } catch (...) {
        // Memory ran out while the text was made; the old file is untouched.
        return SaveStatus::NotWritten;
    }
}

SaveResult TFeedXMLDoc::SaveToFile(const std::string& path) const {
    return SaveXmlToFile(*this, path);
}

// The loads below catch only what the pipeline cannot turn into a result
// itself (memory running out): that is the unexpected error.

LoadResult TFeedXMLDoc::LoadFromFile(const std::string& path, bool repair) {
    try {
        auto bytes = ReadFileBytes(path);
        if (!bytes) return kNotRead;
        return LoadFromFileBytes(std::move(*bytes), repair);
    } catch (...) {
        return kUnexpected;
    }
}

LoadResult TFeedXMLDoc::LoadFromFileBytes(std::string bytes, bool repair) {
    try {
        std::string text = JoinLinesCrLf(DecodeTextBytes(std::move(bytes)));
        return RunPipeline(std::move(text), Source::File, repair);
    } catch (...) {
        return kUnexpected;
    }
}

LoadResult TFeedXMLDoc::LoadFromUrl(const std::string& address, bool repair) {
    try {
        HttpResult answer = CurrentHttpClient().Get(address);
        if (!answer.Ok) return LoadResult(kNotRead, answer.Error.empty() ? "no answer" : answer.Error);
        return RunPipeline(DecodeTextBytes(std::move(answer.Body)), Source::Address, repair);
    } catch (...) {
        return LoadResult(kNotRead, "unexpected error");
    }
}

LoadResult TFeedXMLDoc::LoadFromStream(std::string_view streamText, bool repair) {
    try {
        return RunPipeline(EnsureUtf8(std::string(streamText)), Source::Stream, repair);
    } catch (...) {
        return kUnexpected;
    }
}

LoadResult TFeedXMLDoc::LoadFromText(std::string_view text, bool repair) {
    try {
        return RunPipeline(EnsureUtf8(std::string(text)), Source::Text, repair);
    } catch (...) {
        return kUnexpected;
    }
}

namespace {

// True when the root element's start tag names an Atom 1.0 feed (with or
// without a prefix) or an rdf root.
bool IsNamespacedFeedRoot(std::string_view text) {
    size_t lt = text.find('<');
    while (lt != std::string_view::npos && lt + 1 < text.size() && (text[lt + 1] == '?' || text[lt + 1] == '!')) {
        const size_t close = text.compare(lt, 4, "<!--") == 0 ? text.find("-->", lt) : text.find('>', lt);
        lt = close == std::string_view::npos ? close : text.find('<', close);
    }
    if (lt == std::string_view::npos) return false;
    const size_t close = text.find('>', lt);
    const std::string_view tag = text.substr(lt + 1, close == std::string_view::npos ? 0 : close - lt - 1);
    size_t nameEnd = 0;
    while (nameEnd < tag.size() && tag[nameEnd] != ' ' && tag[nameEnd] != '\t' && tag[nameEnd] != '\r' &&
           tag[nameEnd] != '\n' && tag[nameEnd] != '/')
        ++nameEnd;
    const std::string_view name = tag.substr(0, nameEnd);
    if (SameText(name.substr(0, std::min<size_t>(3, name.size())), "rdf")) return true;
    const size_t colon = name.find(':');
    const std::string_view local = colon == std::string_view::npos ? name : name.substr(colon + 1);
    return SameText(local, "feed") && tag.find("http://www.w3.org/2005/Atom") != std::string_view::npos;
}

}  // namespace

LoadResult TFeedXMLDoc::RunPipeline(std::string text, Source source, bool repair) {
    const bool fetched = source == Source::File || source == Source::Address;
    if (fetched) {
        if (KeepRawSource) RawSource = text;
        if (OnLoaded) OnLoaded(*this);
    }
    // Group two: the text must become something that looks like XML. A text
    // load needs its declaration; the other loads put a marker in for it.
    const std::string_view stripped = StripLeadingControls(text);
    if (stripped.size() != text.size()) text.erase(0, text.size() - stripped.size());
    size_t marker = 0;
    if (!HasXmlDeclaration(text)) {
        if (source == Source::Text) return kNotXml;
        text.insert(0, kDeclarationMarker);
        marker = kDeclarationMarker.size();
    }
    if (!fetched && OnLoaded) OnLoaded(*this);
    // Group three: repair and parse.
    if (repair && ParseNamespacedFeedsAsWritten && IsNamespacedFeedRoot(text)) {
        KeepInnerMarkup = KeepInnerMarkupAsWritten;
        LoadResult parsed = Parse(text);
        KeepInnerMarkup = nullptr;
        if (parsed) return parsed;
    }
    if (repair && OnBeforeRepair) OnBeforeRepair(std::string_view(text).substr(marker));
    if (repair) {
        text = RepairTags(std::move(text));
        if (OnRepaired) OnRepaired(*this);
    }
    return Parse(text);
}

}  // namespace feed
