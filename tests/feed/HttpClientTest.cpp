/*
 * Exercises the curl-backed HTTP client against one local server started for the whole suite,
 * which serves kFeedBytes as feed.xml. Table-driven cases check the final status, the body and the
 * error text for files, redirect chains and error statuses, and then the limit on the decoded body
 * size. Further tests cover a refused connection, the total timeout, a cancel callback polled
 * while the server is silent, swapping the process-wide client through SetHttpClient and
 * CurrentHttpClient, and how NormalizeFeedAddress prefixes addresses. Every failure is expected to
 * come with an empty body and a non-empty error.
 */
#include "feed/net/HttpClient.h"

#include "LocalHttpServer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include "../support/CaseNames.h"

namespace feed {
namespace {
using test_support::operator<<;

namespace fs = std::filesystem;

// A feed with a CR LF, a NUL and bytes of the upper half, to show that the body
// arrives untouched.
const std::string kFeedBytes = std::string("<?xml version=\"1.0\"?>\r\n<rss>") +
                               std::string("\0\x01\x7f\x80\xa9\xc3\xff", 7) + "</rss>\n";

// Every byte value once, in order: what the server's /bytes route answers.
std::string AllByteValues() {
    // 256 bytes, 0 through 255; a limit of 256 admits this body and a limit of 255 rejects it.
    std::string bytes;
    for (int value = 0; value < 256; ++value)
        bytes.push_back(static_cast<char>(value));
    return bytes;
}

class HttpClientTest : public test::HttpServerSuite {
protected:
    // Runs once for the whole suite, so all tests share one server and its single feed.xml.
    static void SetUpTestSuite() { StartServer({{"feed.xml", kFeedBytes}}); }

    // A failure must never hand back a partial body alongside its error.
    static void ExpectFailure(const HttpResult& result) {
        EXPECT_FALSE(result.Ok);
        EXPECT_TRUE(result.Body.empty());
        EXPECT_FALSE(result.Error.empty());
    }
};

struct FetchCase {
    const char* name;
    const char* path;
    // The status is reported even on failure: an eleventh redirect ends on 302 and a failed fetch
    // on 404.
    long status;                      // the final status expected; 0 for none
    std::optional<std::string> body;  // the body of a success; nullopt for a failure
};

// Ten redirects are followed and an eleventh is not: that chain fails on the last 302. A 302
// without a Location header fails the same way.
const FetchCase kFetchCases[] = {
    {"File", "/file/feed.xml", 200, kFeedBytes},
    {"AllByteValues", "/bytes", 200, AllByteValues()},
    {"ThreeRedirects", "/redirect/3/file/feed.xml", 200, kFeedBytes},
    {"TenRedirects", "/redirect/10/file/feed.xml", 200, kFeedBytes},
    {"ElevenRedirects", "/redirect/11/file/feed.xml", 302, std::nullopt},
    {"MissingFile", "/file/absent.xml", 404, std::nullopt},
    {"NotFound", "/status/404", 404, std::nullopt},
    {"ServerError", "/status/500", 500, std::nullopt},
    {"RedirectWithoutLocation", "/status/302", 302, std::nullopt},
};

class HttpFetchTest : public HttpClientTest, public ::testing::WithParamInterface<FetchCase> {};

TEST_P(HttpFetchTest, ReportsTheOutcome) {
    const FetchCase& c = GetParam();
    const HttpResult result = MakeCurlHttpClient()->Get(Url(c.path));

    EXPECT_EQ(result.Status, c.status);
    if (c.body) {
        EXPECT_TRUE(result.Ok) << result.Error;
        EXPECT_EQ(result.Body, *c.body);
        EXPECT_TRUE(result.Error.empty()) << result.Error;
    } else {
        ExpectFailure(result);
        // Error text is checked only for statuses of 400 and above, for example "HTTP status 404
        // Not Found".
        if (c.status >= 400) {
            const std::string reason = c.status == 404 ? " Not Found" : " Internal Server Error";
            EXPECT_EQ(result.Error, "HTTP status " + std::to_string(c.status) + reason);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Server, HttpFetchTest, ::testing::ValuesIn(kFetchCases),
                         [](const auto& info) { return std::string(info.param.name); });


TEST_F(HttpClientTest, RefusedConnectionFails) {
    const int port = test::ClosedLoopbackPort();
    // A port of 0 would mean no closed port was found, so the test stops rather than connect to
    // it.
    ASSERT_GT(port, 0);

    const HttpResult result =
        MakeCurlHttpClient()->Get("http://127.0.0.1:" + std::to_string(port) + "/feed.xml");

    ExpectFailure(result);
    // Status 0 means no HTTP response was received at all.
    EXPECT_EQ(result.Status, 0);
}

TEST_F(HttpClientTest, ServerSlowerThanTheTotalTimeOutFails) {
    HttpTimeouts timeouts;
    timeouts.TotalSeconds = 1;

    // The server delays three seconds against a one-second total limit, so the failure must say
    // "timed out".
    const HttpResult result = MakeCurlHttpClient(timeouts)->Get(Url("/slow/3/file/feed.xml"));

    ExpectFailure(result);
    EXPECT_EQ(result.Status, 0);
    EXPECT_NE(result.Error.find("timed out"), std::string::npos) << result.Error;
}

// A path, the byte limit passed to Get, and whether the fetch must succeed under it.
struct LimitCase {
    const char* name;
    const char* path;
    std::size_t maxBytes;
    bool ok;
};

// The limit counts the decoded body: a compressed answer a few KiB long that
// inflates past it fails like a plain one.
const LimitCase kLimitCases[] = {
    {"BodyUnderTheLimit", "/bytes", 256, true},
    {"BodyOverTheLimit", "/bytes", 255, false},
    {"EndlessBody", "/endless", std::size_t{4} << 20, false},
    {"CompressedBodyUnderTheLimit", "/gzip/2", std::size_t{2} << 20, true},
    {"CompressedBomb", "/gzip/200", std::size_t{8} << 20, false},
};

class HttpLimitTest : public HttpClientTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(HttpLimitTest, ABodyOverItsLimitFailsAtOnce) {
    const LimitCase& c = GetParam();
    const auto start = std::chrono::steady_clock::now();
    // The second argument is the byte limit; a body that exceeds it fails with "larger than" in
    // its error.
    const HttpResult result = MakeCurlHttpClient()->Get(Url(c.path), c.maxBytes);

    if (c.ok) {
        EXPECT_TRUE(result.Ok) << result.Error;
        EXPECT_LE(result.Body.size(), c.maxBytes);
    } else {
        ExpectFailure(result);
        EXPECT_NE(result.Error.find("larger than"), std::string::npos) << result.Error;
    }
    // "At once" against a body read whole; AddressSanitizer makes the decompression
    // several times slower, so its builds get more room.
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
#else
    // Ten seconds is far less than reading an endless body or inflating the large gzip answer
    // whole, so the check proves the fetch stops once the limit is crossed.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
#endif
}

INSTANTIATE_TEST_SUITE_P(Server, HttpLimitTest, ::testing::ValuesIn(kLimitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Answers every request with the same marker body, without any network.
class FakeHttpClient : public HttpClient {
public:
    using HttpClient::Get;
    // Overrides the two-argument Get; the using declaration above keeps the base's other Get
    // overloads visible, which overriding one would otherwise hide.
    HttpResult Get(const std::string&, std::size_t) override {
        HttpResult result;
        result.Ok = true;
        result.Status = 200;
        result.Body = "from the fake";
        return result;
    }
};

TEST_F(HttpClientTest, ACancelledDownloadIsGivenUpWhileTheServerIsSilent) {
    const auto start = std::chrono::steady_clock::now();
    int asked = 0;
    // The callback answers false on its first call and true from the second, so at least two polls
    // are needed; the 20 s bound shows the fetch stopped long before the server's 30 s delay.
    const HttpResult result = MakeCurlHttpClient()->GetUnlessCancelled(Url("/slow/30/file/feed.xml"), kMaxFeedDownloadBytes, [&] {
        return ++asked > 1;
    });

    ExpectFailure(result);
    EXPECT_EQ(result.Status, 0);
    EXPECT_GE(asked, 2);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << "not the server's 30 s";
}

TEST_F(HttpClientTest, ADownloadNotCancelledArrivesWhole) {
    // A callback that never cancels lets the one-second delay pass and the body arrive unchanged.
    const HttpResult result =
        MakeCurlHttpClient()->GetUnlessCancelled(Url("/slow/1/file/feed.xml"), kMaxFeedDownloadBytes, [] { return false; });
    EXPECT_TRUE(result.Ok) << result.Error;
    EXPECT_EQ(result.Body, kFeedBytes);
}

TEST_F(HttpClientTest, ReplacedClientIsUsedUntilRestored) {
    // SetHttpClient replaces the process-wide client; passing nullptr restores the default one,
    // which the second half proves by fetching the real bytes, so later tests see the real client
    // again.
    SetHttpClient(std::make_unique<FakeHttpClient>());
    EXPECT_EQ(CurrentHttpClient().Get(Url("/file/feed.xml")).Body, "from the fake");

    SetHttpClient(nullptr);
    const HttpResult result = CurrentHttpClient().Get(Url("/file/feed.xml"));
    EXPECT_TRUE(result.Ok) << result.Error;
    EXPECT_EQ(result.Body, kFeedBytes);
}

struct AddressCase {
    const char* name;
    const char* address;
    const char* fetched;
};

const AddressCase kAddressCases[] = {
    {"NoScheme", "example.com/feed.xml", "http://example.com/feed.xml"},
    {"Http", "http://example.com/feed.xml", "http://example.com/feed.xml"},
    {"Https", "https://example.com/feed.xml", "https://example.com/feed.xml"},
    {"HttpsUpperCase", "HTTPS://x/y", "HTTPS://x/y"},
    {"HttpMixedCase", "Http://x", "Http://x"},
    {"OtherScheme", "ftp://x", "http://ftp://x"},
    {"SingleSlash", "http:/x", "http://http:/x"},
    {"Empty", "", "http://"},
};

class NormalizeFeedAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(NormalizeFeedAddressTest, PrefixesOnlyAddressesWithoutHttpScheme) {
    EXPECT_EQ(NormalizeFeedAddress(GetParam().address), GetParam().fetched);
}

INSTANTIATE_TEST_SUITE_P(Addresses, NormalizeFeedAddressTest, ::testing::ValuesIn(kAddressCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace feed
