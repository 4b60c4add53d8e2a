#pragma once
// What a server says about an enclosure's file: its length in bytes and its
// MIME type, asked without downloading the file.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "feed/net/HttpClient.h"

namespace feed {

enum class EnclosureAnswer {
    Answered,   // the server gave the length (and the type when it sent one)
    NoAnswer,   // no answer came, or only failures (4xx, 5xx, too many redirects)
    NoLength,   // the server answered but gave no length
    Cancelled,  // given up by the caller
};

struct EnclosureInfo {
    EnclosureAnswer Outcome = EnclosureAnswer::NoAnswer;
    std::optional<std::uint64_t> Length;
    std::string Type;   // the Content-Type without its parameters; empty when none was sent
    long Status = 0;    // the final HTTP status of the last request, 0 when no answer came
    std::string Error;  // the transport's description of a failure, empty otherwise
    explicit operator bool() const { return Outcome == EnclosureAnswer::Answered; }
};

// Asks the server about the file at `url` (http or https) through `client`:
// a HEAD request first, following redirects; when HEAD fails (405, 501, any
// other error status, no answer) or its answer has no length, a GET of the
// first byte only, whose Content-Range (or, from a server that ignores ranges,
// Content-Length) gives the length. No body is ever read. `cancelled`, when
// set, is asked about once a second and gives the whole question up.
EnclosureInfo AskEnclosureInfo(HttpClient& client, const std::string& url, const HttpCancel& cancelled = {});

// The decimal length a Content-Length header gives, or nothing when it is not
// a plain number of at most 2^63 - 1.
std::optional<std::uint64_t> ContentLengthValue(std::string_view header);

// The full length a Content-Range header gives ("bytes 0-0/1234" or
// "bytes */1234"), or nothing when the total is unknown ("/*") or unreadable.
std::optional<std::uint64_t> ContentRangeTotal(std::string_view header);

// The MIME type of a Content-Type header without its parameters and blanks:
// "audio/mpeg; charset=binary" gives "audio/mpeg".
std::string MediaTypeOf(std::string_view header);

}  // namespace feed
