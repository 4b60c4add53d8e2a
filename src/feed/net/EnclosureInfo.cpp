/*
 * Finds an enclosure URL's media type and length over HTTP and parses the header values this
 * needs. AskEnclosureInfo first sends a HEAD request. When that gives no usable length, it sends a
 * GET for the first byte and takes the length from its Content-Range total or its Content-Length.
 * The cancel check runs after each request. Lengths are accepted only as plain decimal numbers
 * that fit a signed 64-bit value.
 */
#include "feed/net/EnclosureInfo.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "feed/text/TextRoutines.h"

namespace feed {

namespace {

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// A cancel callback that throws counts as cancelled, so its exception does not escape.
bool IsCancelled(const HttpCancel& cancelled) {
    try {
        return cancelled && cancelled();
    } catch (...) {
        return true;
    }
}

// The length an answer to the first-byte GET gives: the total of its range
// for a partial answer (or a refused range on an empty file), the whole
// body's length from a server that ignored the range.
std::optional<std::uint64_t> FirstByteLength(const HttpHeadResult& answer) {
    if (answer.Status == 206 || answer.Status == 416) return ContentRangeTotal(answer.ContentRange);
    if (answer.Ok) return ContentLengthValue(answer.ContentLength);
    return std::nullopt;
}

}  // namespace

std::optional<std::uint64_t> ContentLengthValue(std::string_view header) {
    header = TrimBlanks(header);
    if (header.empty()) return std::nullopt;
    // Lengths are signed 64-bit numbers everywhere else (libcurl, the length field).
    constexpr auto kLimit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    std::uint64_t value = 0;
    for (const char c : header) {
        // Signs, inner blanks and separators all mean no length.
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // The check comes before the multiplication, so the value cannot pass the signed limit:
        // 9223372036854775807 is accepted, while 9223372036854775808 and any longer number are
        // refused.
        if (value > (kLimit - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::optional<std::uint64_t> ContentRangeTotal(std::string_view header) {
    header = TrimBlanks(header);
    constexpr std::string_view kUnit = "bytes";
    // A header of only "bytes" or shorter is refused, which also leaves at least one character for
    // the front() test below.
    if (header.size() <= kUnit.size() || !SameText(header.substr(0, kUnit.size()), kUnit)) return std::nullopt;
    header.remove_prefix(kUnit.size());
    // The unit must be followed by a blank, so "bytesX" is refused.
    if (header.front() != ' ' && header.front() != '\t') return std::nullopt;
    // The total follows the last slash; an unknown total, "*", fails the digit check.
    const size_t slash = header.rfind('/');
    if (slash == std::string_view::npos) return std::nullopt;
    return ContentLengthValue(header.substr(slash + 1));
}

std::string MediaTypeOf(std::string_view header) {
    const size_t semicolon = header.find(';');
    // Parameters after the first semicolon are dropped: "audio/mpeg; charset=x" gives
    // "audio/mpeg".
    if (semicolon != std::string_view::npos) header = header.substr(0, semicolon);
    return std::string(TrimBlanks(header));
}

EnclosureInfo AskEnclosureInfo(HttpClient& client, const std::string& url, const HttpCancel& cancelled) {
    EnclosureInfo info;
    // Resets everything gathered so far, so a cancelled answer carries no partial type or length.
    auto cancel = [&info] {
        info = EnclosureInfo{};
        info.Outcome = EnclosureAnswer::Cancelled;
        return info;
    };

    const HttpHeadResult head = client.Headers(url, HttpHeadMethod::Head, cancelled);
    if (IsCancelled(cancelled)) return cancel();
    if (head.Ok) {
        // The HEAD's type and status are kept even without a length. The type is used unless it is
        // empty, in which case the GET's type fills in.
        info.Type = MediaTypeOf(head.ContentType);
        info.Length = ContentLengthValue(head.ContentLength);
        info.Status = head.Status;
        if (info.Length) {
            info.Outcome = EnclosureAnswer::Answered;
            return info;
        }
    }

    const HttpHeadResult firstByte = client.Headers(url, HttpHeadMethod::FirstByte, cancelled);
    if (IsCancelled(cancelled)) return cancel();
    // The GET's status replaces the HEAD's.
    info.Status = firstByte.Status;
    info.Length = FirstByteLength(firstByte);
    if (info.Type.empty() && firstByte.Ok) info.Type = MediaTypeOf(firstByte.ContentType);
    if (info.Length) {
        info.Outcome = EnclosureAnswer::Answered;
    } else if (head.Ok || firstByte.Ok) {
        info.Outcome = EnclosureAnswer::NoLength;
    } else {
        info.Outcome = EnclosureAnswer::NoAnswer;
        // The GET's error comes first; the HEAD's error is used only when the GET's is empty.
        info.Error = firstByte.Error.empty() ? head.Error : firstByte.Error;
    }
    return info;
}

}  // namespace feed
