#pragma once
// The HTTP seam of the format engine. Feed and image downloads go through the
// client in force, so tests can point the engine at a local server or replace
// the transport altogether.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace feed {

struct HttpResult {
    bool Ok = false;          // true only for a complete 2xx answer
    long Status = 0;          // the final HTTP status, 0 when no answer came
    std::string Body;         // the response body, byte for byte (empty on failure)
    std::string Error;        // a short description of the failure, empty on success
};

// Asked now and then while a download runs; true gives it up.
using HttpCancel = std::function<bool()>;

// How the headers of an address are asked for: a HEAD request, or a GET of
// its first byte ("Range: bytes=0-0") given up as soon as the headers are in,
// for servers that refuse HEAD.
enum class HttpHeadMethod { Head, FirstByte };

// The headers of the final answer (after redirects) that tell an address's
// size and kind; a header the server did not send is an empty text.
struct HttpHeadResult {
    bool Ok = false;            // true only for a 2xx answer whose headers arrived
    long Status = 0;            // the final HTTP status, 0 when no answer came
    std::string ContentLength;  // the headers' values, blanks trimmed
    std::string ContentType;
    std::string ContentRange;
    std::string Error;          // a short description of the failure, empty on success
};

// The most bytes a downloaded body may hold once decoded (after any
// Content-Encoding). A longer body fails the download as soon as the limit is
// crossed, so an endless answer or a compressed bomb never fills the memory.
inline constexpr std::size_t kMaxFeedDownloadBytes = std::size_t{256} << 20;
inline constexpr std::size_t kMaxImageDownloadBytes = std::size_t{32} << 20;

class HttpClient {
public:
    virtual ~HttpClient() = default;
    // GET of an address whose body may hold at most `maxBodyBytes`. Never
    // throws: every failure is reported in the result.
    virtual HttpResult Get(const std::string& url, std::size_t maxBodyBytes) = 0;
    // A feed's GET, within the feed limit.
    HttpResult Get(const std::string& url) { return Get(url, kMaxFeedDownloadBytes); }
    // The same GET, given up as a failure once `cancelled` says so; `cancelled`
    // is asked about once a second, also while connecting or waiting for an
    // answer. A client that cannot give up runs the GET to its end.
    virtual HttpResult GetUnlessCancelled(const std::string& url, std::size_t maxBodyBytes,
                                          const HttpCancel& cancelled) {
        (void)cancelled;
        return Get(url, maxBodyBytes);
    }
    // The headers of an address, never its body; given up as a failure once
    // `cancelled` (when set) says so. A client without this ability fails.
    virtual HttpHeadResult Headers(const std::string& url, HttpHeadMethod method, const HttpCancel& cancelled) {
        (void)url;
        (void)method;
        (void)cancelled;
        HttpHeadResult result;
        result.Error = "this HTTP client cannot ask for headers";
        return result;
    }
};

// How long the libcurl client waits, in seconds: to connect, and for the
// whole transfer including redirects.
struct HttpTimeouts {
    long ConnectSeconds = 30;
    long TotalSeconds = 120;
};

// The libcurl client: http and https, at most 10 redirects followed,
// 30 s to connect and 120 s for the whole transfer.
std::unique_ptr<HttpClient> MakeCurlHttpClient();
// The same client with other time-outs (tests use short ones).
std::unique_ptr<HttpClient> MakeCurlHttpClient(HttpTimeouts timeouts);

// The client the engine uses; the libcurl one unless replaced. The reference
// stays valid until the next SetHttpClient, so replace the client only while
// no download is running.
HttpClient& CurrentHttpClient();
// Replaces the client in force; nullptr restores the libcurl one.
void SetHttpClient(std::unique_ptr<HttpClient> client);

// True when the address starts with "http://" or "https://" in any letter case.
bool HasHttpScheme(std::string_view address);

// The address as it is fetched: one that starts with neither "http://" nor
// "https://" (any letter case) gets "http://" in front; others stay as they are.
std::string NormalizeFeedAddress(const std::string& address);

}  // namespace feed
