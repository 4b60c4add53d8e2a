// The results of loads and saves: what a fresh one says, the numbers callers
// and exit codes rely on, and the texts shown for a parse error.

#include "feed/LoadResult.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace feed {
namespace {

// A default-constructed result is false, carries the Unexpected status with exit code 5, and has
// no message, so its description is the empty string.
TEST(LoadResultTest, StartsOutAsAnUnexpectedFailure) {
    const LoadResult result;
    EXPECT_FALSE(result);
    EXPECT_EQ(result.Status, LoadStatus::Unexpected);
    EXPECT_EQ(result.Code(), 5);
    EXPECT_EQ(result.Describe(), "");
}

// These numbers are fixed at 0 through 5 because callers and exit codes depend on them. Only
// kLoaded converts to true, and any failing status that converts wrongly prints its own number in
// the failure message.
TEST(LoadResultTest, KeepsTheNumbersOfEveryStatus) {
    EXPECT_EQ(StatusCode(kLoaded), 0);
    EXPECT_EQ(StatusCode(kNotRead), 1);
    EXPECT_EQ(StatusCode(kNotXml), 2);
    EXPECT_EQ(StatusCode(kUnreadable), 3);
    EXPECT_EQ(StatusCode(kNotAFeed), 4);
    EXPECT_EQ(StatusCode(kUnexpected), 5);
    EXPECT_TRUE(LoadResult(kLoaded));
    for (const LoadStatus failed : {kNotRead, kNotXml, kUnreadable, kNotAFeed, kUnexpected})
        EXPECT_FALSE(LoadResult(failed)) << StatusCode(failed);
}

// Describe adds "Line L, column C: " in front of the message only when a position is given. A
// result built from just a status and a message describes as the message alone.
TEST(LoadResultTest, DescribesAParseErrorWithItsPosition) {
    const LoadResult parse(kUnreadable, "unterminated comment", 3, 14);
    EXPECT_EQ(parse.Describe(), "Line 3, column 14: unterminated comment");
    const LoadResult download(kNotRead, "HTTP status 404 Not Found");
    EXPECT_EQ(download.Describe(), "HTTP status 404 Not Found");
}

// PrintTo writes the status name, then its number in brackets, then the description. A default
// SaveResult prints only its name, NotWritten, with no number.
TEST(LoadResultTest, PrintsByName) {
    std::ostringstream out;
    PrintTo(LoadResult(kUnreadable, "no root element", 1, 2), &out);
    EXPECT_EQ(out.str(), "Unreadable (3): Line 1, column 2: no root element");
    std::ostringstream saved;
    PrintTo(SaveResult(), &saved);
    EXPECT_EQ(saved.str(), "NotWritten");
}

TEST(SaveResultTest, StartsOutAsAFailureWithTheExitCodeOfAnUnwrittenFile) {
    const SaveResult result;
    EXPECT_FALSE(result);
    EXPECT_EQ(result.Code(), 3);
    EXPECT_TRUE(SaveResult(SaveStatus::Saved));
    EXPECT_EQ(SaveResult(SaveStatus::Saved).Code(), 0);
}

}  // namespace
}  // namespace feed
