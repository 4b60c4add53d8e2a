/*
 * Fetches http and https addresses through libcurl. CurlHttpClient makes one easy handle per
 * request, sets the shared options, then either reads the body into memory up to a limit (Get,
 * GetUnlessCancelled) or reads only the final answer's headers (Headers). The callbacks fill a
 * Body, a reason text or an AnswerHeaders record that lives on the calling method's stack for the
 * length of the perform call, and the handle is freed by its deleter when the method returns. The
 * public methods turn exceptions into failure results. A single client for the whole process is
 * made on first use, can be replaced, and is guarded by a mutex.
 */
#include "feed/net/HttpClient.h"

#include <curl/curl.h>

#include "feed/net/CurlLibrary.h"
#include "feed/text/TextRoutines.h"

#include <cstddef>
#include <mutex>
#include <new>
#include <string>
#include <utility>

namespace feed {

namespace {

constexpr const char* kUserAgent = "Quorvane/1.0";
// A chain of more than ten redirects makes libcurl fail the request.
constexpr long kMaxRedirects = 10;

// libcurl is loaded when the first download starts, not when the program
// starts: it brings some thirty libraries along, which a program that only
// reads and writes files need not map.
const curl::Api& Curl() {
    return curl::Library();
}

// The body as it arrives, decoded, with the most it may hold.
struct Body {
    std::string Bytes;
    size_t MaxBytes = 0;
    bool TooLarge = false;
};

// Appends a received block to the body; returning less than was offered makes
// libcurl abort the transfer, which is how a body over its limit or an
// out-of-memory condition ends.
size_t AppendToBody(char* data, size_t size, size_t count, void* userdata) {
    auto* body = static_cast<Body*>(userdata);
    const size_t bytes = size * count;
    // Bytes never grows past MaxBytes, so the subtraction cannot wrap. With MaxBytes 1000, 900
    // bytes held and a 200-byte block, 200 > 100: the block is refused and TooLarge is set.
    if (bytes > body->MaxBytes - body->Bytes.size()) {
        body->TooLarge = true;
        return 0;
    }
    try {
        body->Bytes.append(data, bytes);
    } catch (...) {
        // A failed append returns 0 with TooLarge still false, so Fetch reports libcurl's own
        // error for the aborted write.
        return 0;
    }
    return bytes;
}

// Keeps the reason phrase of the last status line ("HTTP/1.1 404 Not Found"
// gives "Not Found"), so a failure can say more than the number.
size_t KeepReasonPhrase(char* data, size_t size, size_t count, void* userdata) {
    const size_t bytes = size * count;
    std::string_view line(data, bytes);
    // Only status lines change the reason, and each new one (a redirect, an interim 100) clears
    // the last, so the final answer's phrase is kept. Every line is reported as consumed.
    if (line.substr(0, 5) == "HTTP/") {
        auto* reason = static_cast<std::string*>(userdata);
        reason->clear();
        const size_t code = line.find(' ');
        // The phrase starts after the second blank: in "HTTP/1.1 404 Not Found" the blanks are at
        // 8 and 12, giving "Not Found". A line with no second blank leaves the reason empty.
        const size_t text = code == std::string_view::npos ? code : line.find(' ', code + 1);
        if (text != std::string_view::npos) {
            std::string_view phrase = line.substr(text + 1);
            while (!phrase.empty() && (phrase.back() == '\r' || phrase.back() == '\n' || phrase.back() == ' '))
                phrase.remove_suffix(1);
            try {
                reason->assign(phrase.substr(0, 200));
            } catch (...) {
                return 0;
            }
        }
    }
    return bytes;
}

// The headers of the answer being read; a new status line (a redirect, an
// interim answer) starts them afresh, so the final answer's are kept.
struct AnswerHeaders {
    std::string Reason;
    std::string ContentLength;
    std::string ContentType;
    std::string ContentRange;
};

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

size_t KeepAnswerHeaders(char* data, size_t size, size_t count, void* userdata) {
    const size_t bytes = size * count;
    auto* headers = static_cast<AnswerHeaders*>(userdata);
    const std::string_view line(data, bytes);
    try {
        if (line.substr(0, 5) == "HTTP/") {
            *headers = AnswerHeaders{};
            return KeepReasonPhrase(data, size, count, &headers->Reason);
        }
        const size_t colon = line.find(':');
        // Lines without a colon, such as the blank line ending the headers, are passed over.
        if (colon == std::string_view::npos) return bytes;
        const std::string_view name = line.substr(0, colon);
        // Names match regardless of case, and values are trimmed and cut to 1000 characters. A
        // header sent twice keeps its last value.
        const std::string value(TrimBlanks(line.substr(colon + 1)).substr(0, 1000));
        if (SameText(name, "Content-Length")) headers->ContentLength = value;
        else if (SameText(name, "Content-Type")) headers->ContentType = value;
        else if (SameText(name, "Content-Range")) headers->ContentRange = value;
    } catch (...) {
        return 0;
    }
    return bytes;
}

// Takes no body: the first block of one ends the transfer, which is then
// counted as complete.
size_t StopAtTheBody(char*, size_t, size_t, void* userdata) {
    *static_cast<bool*>(userdata) = true;
    // Returning 0 makes libcurl stop with CURLE_WRITE_ERROR. The flag lets AskHeaders tell this
    // intended stop from a real write failure.
    return 0;
}

// "256 MB" for a limit of 256 MiB, "1000 bytes" below a MiB.
std::string SizeText(size_t bytes) {
    // Whole MiB are rounded down: 300 MiB plus one byte gives "300 MB".
    if (bytes >= (size_t{1} << 20)) return std::to_string(bytes >> 20) + " MB";
    return std::to_string(bytes) + " bytes";
}

// Gives up the transfer (a non-zero answer) once the caller no longer wants it.
int AskCancel(void* userdata, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* cancelled = static_cast<const HttpCancel*>(userdata);
    try {
        // An exception from the caller's function counts as a request to cancel.
        return (*cancelled)() ? 1 : 0;
    } catch (...) {
        return 1;
    }
}

struct EasyHandleDeleter {
    void operator()(CURL* handle) const { Curl().EasyCleanup(handle); }
};

class CurlHttpClient final : public HttpClient {
public:
    explicit CurlHttpClient(HttpTimeouts timeouts) : timeouts_(timeouts) {}

    HttpResult Get(const std::string& url, size_t maxBodyBytes) override {
        // The nullptr becomes an empty HttpCancel, so SetCancel installs no progress callback.
        return GetUnlessCancelled(url, maxBodyBytes, nullptr);
    }

    HttpResult GetUnlessCancelled(const std::string& url, size_t maxBodyBytes, const HttpCancel& cancelled) override {
        try {
            return Fetch(url, maxBodyBytes, cancelled);
        } catch (const std::bad_alloc&) {
            // Status 0: no answer is known when an exception escapes.
            return Failure(0, "out of memory");
        } catch (...) {
            return Failure(0, "unexpected error");
        }
    }

    HttpHeadResult Headers(const std::string& url, HttpHeadMethod method, const HttpCancel& cancelled) override {
        try {
            return AskHeaders(url, method, cancelled);
        } catch (const std::bad_alloc&) {
            return HeadFailure(0, "out of memory");
        } catch (...) {
            return HeadFailure(0, "unexpected error");
        }
    }

private:
    static HttpHeadResult HeadFailure(long status, std::string error) {
        HttpHeadResult result;
        result.Status = status;
        result.Error = std::move(error);
        return result;
    }

    // The options every request shares: protocols, redirects, time-outs, agent.
    void SetCommonOptions(CURL* curl, const std::string& url, char* errorBuffer) const {
        const curl::Api& api = Curl();
        api.EasySetopt(curl, CURLOPT_URL, url.c_str());
        // Both the first address and every redirect target are limited to http and https.
        api.EasySetopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        api.EasySetopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        api.EasySetopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        api.EasySetopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
        api.EasySetopt(curl, CURLOPT_CONNECTTIMEOUT, timeouts_.ConnectSeconds);
        // This limit covers the whole transfer, redirects included, not just one wait.
        api.EasySetopt(curl, CURLOPT_TIMEOUT, timeouts_.TotalSeconds);
        // Signals would upset a multi-threaded program; name resolution time-outs
        // are then left to the resolver libcurl was built with.
        api.EasySetopt(curl, CURLOPT_NOSIGNAL, 1L);
        api.EasySetopt(curl, CURLOPT_USERAGENT, kUserAgent);
        // libcurl writes into the caller's buffer during EasyPerform, so the buffer must outlive
        // that call; each caller keeps it on its own stack.
        api.EasySetopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    }

    static void SetCancel(CURL* curl, const HttpCancel& cancelled) {
        // An empty function leaves progress reports off entirely.
        if (!cancelled) return;
        const curl::Api& api = Curl();
        api.EasySetopt(curl, CURLOPT_XFERINFOFUNCTION, &AskCancel);
        // Only the address of the caller's HttpCancel is stored. It stays valid because it is a
        // reference parameter of the method that runs EasyPerform.
        api.EasySetopt(curl, CURLOPT_XFERINFODATA, &cancelled);
        api.EasySetopt(curl, CURLOPT_NOPROGRESS, 0L);
    }

    HttpHeadResult AskHeaders(const std::string& url, HttpHeadMethod method, const HttpCancel& cancelled) const {
        const curl::Api& api = Curl();
        if (!api.Ready) return HeadFailure(0, "the HTTP library (libcurl) could not be loaded");
        std::unique_ptr<CURL, EasyHandleDeleter> handle(api.EasyInit());
        if (!handle) return HeadFailure(0, "the HTTP library could not be initialised");
        CURL* curl = handle.get();

        AnswerHeaders headers;
        bool bodyStarted = false;
        char errorBuffer[CURL_ERROR_SIZE] = {};
        SetCommonOptions(curl, url, errorBuffer);
        // No Accept-Encoding: the length asked for is the one of the file as stored.
        if (method == HttpHeadMethod::Head) {
            api.EasySetopt(curl, CURLOPT_NOBODY, 1L);
        } else {
            api.EasySetopt(curl, CURLOPT_HTTPGET, 1L);
            // Asks for the first byte only. A server that honours the range answers 206 with a
            // Content-Range. One that ignores it starts the whole body, which StopAtTheBody cuts
            // off at its first block.
            api.EasySetopt(curl, CURLOPT_RANGE, "0-0");
        }
        api.EasySetopt(curl, CURLOPT_WRITEFUNCTION, &StopAtTheBody);
        api.EasySetopt(curl, CURLOPT_WRITEDATA, &bodyStarted);
        api.EasySetopt(curl, CURLOPT_HEADERFUNCTION, &KeepAnswerHeaders);
        api.EasySetopt(curl, CURLOPT_HEADERDATA, &headers);
        SetCancel(curl, cancelled);

        const CURLcode code = api.EasyPerform(curl);

        long status = 0;
        // The status of the last answer, or 0 when none came.
        api.EasyGetinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        HttpHeadResult result;
        result.Status = status;
        // Headers are returned even on failure, alongside the error.
        result.ContentLength = std::move(headers.ContentLength);
        result.ContentType = std::move(headers.ContentType);
        result.ContentRange = std::move(headers.ContentRange);
        // A write error after the body started is the intended stop from StopAtTheBody and counts
        // as a complete answer.
        if (code != CURLE_OK && !(code == CURLE_WRITE_ERROR && bodyStarted)) {
            result.Error = errorBuffer[0] != '\0' ? errorBuffer : api.EasyStrerror(code);
            return result;
        }
        // Any status outside 2xx is a failure that keeps the number and phrase, e.g. "HTTP status
        // 405 Method Not Allowed".
        if (status < 200 || status > 299) {
            result.Error =
                "HTTP status " + std::to_string(status) + (headers.Reason.empty() ? "" : " " + headers.Reason);
            return result;
        }
        result.Ok = true;
        return result;
    }

    static HttpResult Failure(long status, std::string error) {
        HttpResult result;
        result.Status = status;
        result.Error = std::move(error);
        return result;
    }

    HttpResult Fetch(const std::string& url, size_t maxBodyBytes, const HttpCancel& cancelled) const {
        const curl::Api& api = Curl();
        if (!api.Ready) return Failure(0, "the HTTP library (libcurl) could not be loaded");
        std::unique_ptr<CURL, EasyHandleDeleter> handle(api.EasyInit());
        if (!handle)
            return Failure(0, "the HTTP library could not be initialised");
        CURL* curl = handle.get();

        Body body;
        body.MaxBytes = maxBodyBytes;
        std::string reason;
        char errorBuffer[CURL_ERROR_SIZE] = {};

        SetCommonOptions(curl, url, errorBuffer);
        api.EasySetopt(curl, CURLOPT_HTTPGET, 1L);
        // An empty text offers every encoding libcurl can decode.
        api.EasySetopt(curl, CURLOPT_ACCEPT_ENCODING, "");
        api.EasySetopt(curl, CURLOPT_WRITEFUNCTION, &AppendToBody);
        api.EasySetopt(curl, CURLOPT_WRITEDATA, &body);
        api.EasySetopt(curl, CURLOPT_HEADERFUNCTION, &KeepReasonPhrase);
        api.EasySetopt(curl, CURLOPT_HEADERDATA, &reason);
        SetCancel(curl, cancelled);

        const CURLcode code = api.EasyPerform(curl);

        long status = 0;
        api.EasyGetinfo(curl, CURLINFO_RESPONSE_CODE, &status);

        // Checked before the CURLcode: the refused block also makes libcurl report a write error,
        // and the size limit is the clearer reason.
        if (body.TooLarge)
            return Failure(status, "the answer is larger than " + SizeText(maxBodyBytes));
        if (code != CURLE_OK) {
            std::string error = errorBuffer[0] != '\0' ? errorBuffer : api.EasyStrerror(code);
            return Failure(status, std::move(error));
        }
        // Redirects are already followed, so a 3xx here means the chain ended without a final
        // answer in the 2xx range.
        if (status < 200 || status > 299)
            return Failure(status, "HTTP status " + std::to_string(status) + (reason.empty() ? "" : " " + reason));

        HttpResult result;
        result.Ok = true;
        result.Status = status;
        result.Body = std::move(body.Bytes);
        return result;
    }

    HttpTimeouts timeouts_;
};

std::mutex& ClientMutex() {
    // Made on first call, an initialisation C++ makes once even when threads race.
    static std::mutex mutex;
    return mutex;
}

std::unique_ptr<HttpClient>& ClientInForce() {
    static std::unique_ptr<HttpClient> client;
    return client;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
}

}  // namespace

std::unique_ptr<HttpClient> MakeCurlHttpClient() {
    return MakeCurlHttpClient(HttpTimeouts{});
}

std::unique_ptr<HttpClient> MakeCurlHttpClient(HttpTimeouts timeouts) {
    return std::make_unique<CurlHttpClient>(timeouts);
}

// The lock covers only choosing or making the client. The reference returned is used unlocked and
// stays valid only until SetHttpClient replaces the client.
HttpClient& CurrentHttpClient() {
    std::lock_guard<std::mutex> lock(ClientMutex());
    auto& client = ClientInForce();
    if (!client)
        client = MakeCurlHttpClient();
    return *client;
}

void SetHttpClient(std::unique_ptr<HttpClient> client) {
    std::lock_guard<std::mutex> lock(ClientMutex());
    // The previous client is destroyed here, while the lock is held. A null argument makes the
    // next CurrentHttpClient build a fresh libcurl client.
    ClientInForce() = std::move(client);
}

bool HasHttpScheme(std::string_view address) {
    return StartsWithIgnoringCase(address, "http://") || StartsWithIgnoringCase(address, "https://");
}

std::string NormalizeFeedAddress(const std::string& address) {
    if (HasHttpScheme(address))
        return address;
    return "http://" + address;
}

}  // namespace feed
