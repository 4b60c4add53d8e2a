/*
 * Tests AskEnclosureInfo, which learns an enclosure's byte length and media type over HTTP,
 * against a local server, and tests the header readers ContentLengthValue, ContentRangeTotal and
 * MediaTypeOf. Each server case names a route whose path sets the server's behaviour: redirects, a
 * refused or dropped HEAD, an ignored Range, a missing length, or an error status. The answer
 * holds an outcome, the length, the type, the status of the last request and an error text.
 */
#include "feed/net/EnclosureInfo.h"

#include "LocalHttpServer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace feed {
namespace {

class EnclosureInfoTest : public test::HttpServerSuite {
protected:
    // The server starts once, before any test in the suite, and every case below shares it.
    static void SetUpTestSuite() { StartServer(); }
};

// Where HEAD is refused with 405 or 501 or gets no answer, the expected status is 206, so the
// length came from a ranged request. Where the server also ignores the range, 200 and the full
// one-GiB length are expected.
struct AskCase {
    const char* name;
    const char* path;
    EnclosureAnswer outcome;
    std::optional<std::uint64_t> length;
    const char* type;
    long status;  // of the last request made
};

// The routes are those of http_server.py. A one-GiB file whose server ignores
// the range shows that the body is never read: the answer comes at once.
const AskCase kAskCases[] = {
    {"LengthAndType", "/media/5000/audio/mpeg", EnclosureAnswer::Answered, 5000, "audio/mpeg", 200},
    {"TypeWithoutParameters", "/media/12/text/plain%3B%20charset%3Dutf-8", EnclosureAnswer::Answered, 12, "text/plain",
     200},
    {"LengthOverFourGiB", "/media/6000000000/video/mp4", EnclosureAnswer::Answered, 6000000000, "video/mp4", 200},
    {"Redirects", "/redirect/3/media/5000/audio/mpeg", EnclosureAnswer::Answered, 5000, "audio/mpeg", 200},
    {"HeadRefused405", "/nohead/405/media/123456/video/mp4", EnclosureAnswer::Answered, 123456, "video/mp4", 206},
    {"HeadNotImplemented501", "/nohead/501/media/99/audio/ogg", EnclosureAnswer::Answered, 99, "audio/ogg", 206},
    {"HeadUnanswered", "/nohead/drop/media/77/audio/aac", EnclosureAnswer::Answered, 77, "audio/aac", 206},
    {"HeadRefusedAfterRedirect", "/redirect/2/nohead/405/media/4321/audio/mpeg", EnclosureAnswer::Answered, 4321,
     "audio/mpeg", 206},
    {"RangeIgnoredBodyNotRead", "/nohead/405/norange/1073741824/audio/mpeg", EnclosureAnswer::Answered, 1073741824,
     "audio/mpeg", 200},
    {"EmptyFile", "/media/0/audio/mpeg", EnclosureAnswer::Answered, 0, "audio/mpeg", 200},
    {"NotFound", "/status/404", EnclosureAnswer::NoAnswer, std::nullopt, "", 404},
    {"ServerError", "/status/500", EnclosureAnswer::NoAnswer, std::nullopt, "", 500},
    {"NoContentLengthNorRange", "/nolength/audio/mpeg", EnclosureAnswer::NoLength, std::nullopt, "audio/mpeg", 200},
};

// Joins the suite fixture, which holds the running server, with a parameter interface, because
// TestWithParam cannot also derive from EnclosureInfoTest.
class AskEnclosureTest : public EnclosureInfoTest, public ::testing::WithParamInterface<AskCase> {};

TEST_P(AskEnclosureTest, GivesLengthAndTypeOrSaysWhyNot) {
    const AskCase& c = GetParam();
    const auto start = std::chrono::steady_clock::now();
    const EnclosureInfo info = AskEnclosureInfo(*MakeCurlHttpClient(), Url(c.path));

    EXPECT_EQ(info.Outcome, c.outcome) << info.Error;
    EXPECT_EQ(info.Length, c.length);
    EXPECT_EQ(info.Type, c.type);
    EXPECT_EQ(info.Status, c.status);
    // Error is empty exactly when the outcome is not NoAnswer, so NoLength counts as an answer
    // without an error.
    EXPECT_EQ(info.Error.empty(), c.outcome != EnclosureAnswer::NoAnswer) << info.Error;
    if (c.status == 404) {
        EXPECT_EQ(info.Error, "HTTP status 404 Not Found");
    }
    // Ten seconds would not be enough to read the one-GiB body of the range-ignoring route.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

INSTANTIATE_TEST_SUITE_P(Server, AskEnclosureTest, ::testing::ValuesIn(kAskCases),
                         [](const auto& info) { return std::string(info.param.name); });

// With nothing listening on the loopback port, no HTTP response arrives, so status stays 0 and the
// outcome is NoAnswer with an error text.
TEST_F(EnclosureInfoTest, NoServerIsNoAnswer) {
    const int port = test::ClosedLoopbackPort();
    ASSERT_GT(port, 0);
    const EnclosureInfo info =
        AskEnclosureInfo(*MakeCurlHttpClient(), "http://127.0.0.1:" + std::to_string(port) + "/a.mp3");
    EXPECT_EQ(info.Outcome, EnclosureAnswer::NoAnswer);
    EXPECT_EQ(info.Status, 0);
    EXPECT_FALSE(info.Error.empty());
}

TEST_F(EnclosureInfoTest, CancelledWhileTheServerIsSilent) {
    const auto start = std::chrono::steady_clock::now();
    int asked = 0;
    // The callback returns false on its first call and true from the second, so cancelling happens
    // while the request is waiting, not before it starts.
    const EnclosureInfo info =
        AskEnclosureInfo(*MakeCurlHttpClient(), Url("/slow/30/media/5/audio/mpeg"), [&] { return ++asked > 1; });
    EXPECT_EQ(info.Outcome, EnclosureAnswer::Cancelled);
    EXPECT_FALSE(info.Length);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << "not the server's 30 s";
}

struct HeaderCase {
    const char* name;
    const char* contentLength;
    std::optional<std::uint64_t> length;
    const char* contentRange;
    std::optional<std::uint64_t> total;
};

const HeaderCase kHeaderCases[] = {
    {"Plain", "1234", 1234, "bytes 0-0/1234", 1234},
    {"Blanks", " 7 ", 7, "  bytes 0-0/7 ", 7},
    {"Largest", "9223372036854775807", INT64_MAX, "BYTES 0-0/9223372036854775807", INT64_MAX},
    {"OverTheLargest", "9223372036854775808", std::nullopt, "bytes 0-0/9223372036854775808", std::nullopt},
    {"Overflow", "18446744073709551616", std::nullopt, "bytes 0-0/18446744073709551616", std::nullopt},
    {"Empty", "", std::nullopt, "", std::nullopt},
    {"NotANumber", "12a", std::nullopt, "bytes 0-0/12a", std::nullopt},
    {"Negative", "-5", std::nullopt, "bytes 0-0/-5", std::nullopt},
    {"UnknownTotal", "1.5", std::nullopt, "bytes 0-0/*", std::nullopt},
    {"UnsatisfiedRange", "0", 0, "bytes */0", 0},
    {"OtherUnit", "9", 9, "items 0-0/9", std::nullopt},
    {"NoSlash", "10", 10, "bytes 0-0", std::nullopt},
};

class EnclosureHeaderTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(EnclosureHeaderTest, ReadsLengthAndRangeTotal) {
    EXPECT_EQ(ContentLengthValue(GetParam().contentLength), GetParam().length);
    EXPECT_EQ(ContentRangeTotal(GetParam().contentRange), GetParam().total);
}

INSTANTIATE_TEST_SUITE_P(Headers, EnclosureHeaderTest, ::testing::ValuesIn(kHeaderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The type before the first semicolon is kept, trimmed of blanks; empty input gives empty output.
TEST(MediaTypeOfTest, DropsParametersAndBlanks) {
    EXPECT_EQ(MediaTypeOf("audio/mpeg"), "audio/mpeg");
    EXPECT_EQ(MediaTypeOf(" audio/mpeg ; charset=binary"), "audio/mpeg");
    EXPECT_EQ(MediaTypeOf("text/plain;charset=utf-8;format=flowed"), "text/plain");
    EXPECT_EQ(MediaTypeOf(""), "");
}

}  // namespace
}  // namespace feed
