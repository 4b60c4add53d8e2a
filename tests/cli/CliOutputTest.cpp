// Black-box tests of quorvane-cli, continued: files written with --output,
// downloads from a local HTTP server and the check of required information.

#include "../feed/LocalHttpServer.h"
#include "CliRunner.h"
#include "CliSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>
#include "../support/CaseNames.h"

namespace quorvane::cli::test {
namespace {
using test_support::operator<<;

// ---------------------------------------------------------------------------
// --output

class CliOutputTest : public testing::Test {
protected:
    TempDir dir_;
    const std::string source_ = kData + "cafe-utf8.xml";
    // Expected() runs the same conversion through Convert, so each written file can be compared
    // byte for byte.
    std::string Expected() { return Convert(source_); }
};

TEST_F(CliOutputTest, WritesTheFileInsteadOfStandardOutput) {
    const std::string target = (dir_ / "feed.xml").string();
    const Outcome o = RunCli({"convert", source_, "--now", kNow, "--output", target});
    EXPECT_EQ(o.exitCode, 0) << Describe(o);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(ReadBytes(target), Expected());
    // Only the target may remain; a temporary file left from writing would show here.
    EXPECT_EQ(Entries(dir_.Path()), std::vector<std::string>{"feed.xml"}) << "no temporary file may stay behind";
}

TEST_F(CliOutputTest, ReplacesALongerFileWhole) {
    // 100000 bytes of x, longer than the output, so a write that does not truncate would leave x's
    // at the end and fail the comparison.
    const std::string target = dir_.File("feed.xml", std::string(100000, 'x'));
    const Outcome o = RunCli({"convert", source_, "--now", kNow, "--output", target});
    EXPECT_EQ(o.exitCode, 0) << Describe(o);
    EXPECT_EQ(ReadBytes(target), Expected());
}

TEST_F(CliOutputTest, MayReplaceItsOwnSource) {
    // Source and target are one path, so the program must have read the whole feed before
    // replacing it.
    const std::string target = dir_.File("feed.xml", ReadBytes(source_));
    const Outcome o = RunCli({"convert", target, "--now", kNow, "--output", target});
    EXPECT_EQ(o.exitCode, 0) << Describe(o);
    EXPECT_EQ(ReadBytes(target), Expected());
}

TEST_F(CliOutputTest, CompactGoesToTheFileToo) {
    const std::string target = (dir_ / "feed.xml").string();
    const Outcome o = RunCli({"convert", source_, "--compact", "--now", kNow, "--output", target});
    EXPECT_EQ(o.exitCode, 0) << Describe(o);
    // Convert is called with true to match --compact.
    EXPECT_EQ(ReadBytes(target), Convert(source_, true));
}

TEST_F(CliOutputTest, AMissingFolderFailsAndCreatesNothing) {
    const std::string target = (dir_ / "missing" / "feed.xml").string();
    const Outcome o = RunCli({"convert", source_, "--now", kNow, "--output", target});
    EXPECT_NE(o.exitCode, 0) << Describe(o);
    EXPECT_EQ(o.out, "");
    EXPECT_FALSE(o.err.empty());
    // The missing folder is not created and no temporary file is left.
    EXPECT_TRUE(Entries(dir_.Path()).empty());
}

TEST_F(CliOutputTest, ATargetThatCannotBeReplacedStaysUntouched) {
    // A folder with content cannot be replaced by a file.
    fs::create_directory(dir_ / "feed.xml");
    WriteBytes(dir_ / "feed.xml" / "keep.txt", "kept");
    const Outcome o = RunCli({"convert", source_, "--now", kNow, "--output", (dir_ / "feed.xml").string()});
    EXPECT_NE(o.exitCode, 0) << Describe(o);
    EXPECT_EQ(o.out, "");
    // Both the folder and the file inside it must survive the failed run.
    EXPECT_TRUE(fs::is_directory(dir_ / "feed.xml"));
    EXPECT_EQ(ReadBytes(dir_ / "feed.xml" / "keep.txt"), "kept");
    EXPECT_EQ(Entries(dir_.Path()), std::vector<std::string>{"feed.xml"}) << "no temporary file may stay behind";
}

// Saving through a symbolic link updates the file it points to, as every editor
// does; the link itself stays.
TEST_F(CliOutputTest, WritesThroughASymbolicLink) {
    fs::create_directory(dir_ / "site");
    const std::string real = dir_.File("site/feed.xml", "old");
    // dir_/feed.xml becomes a link to site/feed.xml, which starts with the bytes old.
    fs::create_symlink(real, dir_ / "feed.xml");
    const Outcome o = RunCli({"convert", source_, "--now", kNow, "--output", (dir_ / "feed.xml").string()});
    EXPECT_EQ(o.exitCode, 0) << Describe(o);
    EXPECT_TRUE(fs::is_symlink(dir_ / "feed.xml")) << "the link was replaced by a file";
    // The file behind the link now holds the converted feed.
    EXPECT_EQ(ReadBytes(real), Expected());
}

TEST_F(CliOutputTest, AStandardOutputThatCannotBeWrittenIsAFailure) {
    // Writes to /dev/full fail with ENOSPC on Linux, which the expected message below reflects.
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    Launch how;
    // RunCli opens this path as the child's standard output instead of a pipe.
    how.stdoutPath = "/dev/full";
    // A channel with no fields, so check has problems to print; a complete feed would print
    // nothing and never reach the failing write.
    const std::string incomplete = dir_.File("incomplete.xml", "<?xml version=\"1.0\"?><rss><channel/></rss>");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"convert", source_, "--now", kNow}, std::vector<std::string>{"dump", source_},
          std::vector<std::string>{"check", incomplete}}) {
        SCOPED_TRACE(args[0]);
        const Outcome o = RunCli(args, how);
        // Each of the three commands must exit with 3 and report the strerror text of the failed
        // write on standard error.
        EXPECT_EQ(o.exitCode, 3) << Describe(o);
        EXPECT_EQ(o.err, "The output could not be written: No space left on device\n");
    }
}

// ---------------------------------------------------------------------------
// Feeds over HTTP

struct HttpCase {
    // Becomes the test's name in the instantiation below, so it may hold only letters, digits and
    // underscores.
    std::string name;
    std::string scheme;  // "http://" in some letter case
    std::string path;
    std::string sameAsFile;  // a file of the data folder the download must read like; empty when it fails
};

// Cases with an empty sameAsFile must fail. By the expected results ten redirects are still
// followed and eleven are not, and an endless body or a compressed one past the limit fails like a
// missing file.
const HttpCase kHttpCases[] = {
    {"file", "http://", "/file/wordpress.xml", "wordpress.xml"},
    {"scheme_in_capitals", "HTTP://", "/file/wordpress.xml", "wordpress.xml"},
    {"scheme_in_mixed_case", "hTtP://", "/file/atom-0.3.xml", "atom-0.3.xml"},
    {"windows_1252_bytes", "http://", "/file/cafe-windows-1252.xml", "cafe-windows-1252.xml"},
    {"utf16_bytes", "http://", "/file/cafe-utf16be-bom.xml", "cafe-utf16be-bom.xml"},
    {"after_one_redirect", "http://", "/redirect/1/file/all-fields.xml", "all-fields.xml"},
    {"after_three_redirects", "http://", "/redirect/3/file/upper-case.xml", "upper-case.xml"},
    {"after_ten_redirects", "http://", "/redirect/10/file/unicode.xml", "unicode.xml"},
    {"eleven_redirects_are_too_many", "http://", "/redirect/11/file/unicode.xml", ""},
    {"not_found", "http://", "/status/404", ""},
    {"missing_file", "http://", "/file/no-such-feed.xml", ""},
    {"server_error", "http://", "/status/500", ""},
    {"redirect_to_not_found", "http://", "/redirect/2/status/404", ""},
    {"endless_body", "http://", "/endless", ""},
    {"compressed_body_past_the_limit", "http://", "/gzip/300", ""},
};

// One server serves the data folder for every case of the suite; each case only builds an address.
class CliHttpTest : public testing::TestWithParam<HttpCase> {
protected:
    // Created once before the first case and deleted after the last, so all cases share its port.
    static void SetUpTestSuite() { server_ = new feed::test::LocalHttpServer(kData); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    static std::string Address(const HttpCase& c) {
        return c.scheme + "127.0.0.1:" + std::to_string(server_->Port()) + c.path;
    }
    static feed::test::LocalHttpServer* server_;
};

feed::test::LocalHttpServer* CliHttpTest::server_ = nullptr;

TEST_P(CliHttpTest, DownloadsLikeTheFile) {
    const HttpCase& c = GetParam();
    const std::string address = Address(c);
    // SOURCE is a placeholder, replaced by the address or by the local file for each command.
    const std::vector<std::vector<std::string>> commands = {
        {"dump", "SOURCE"}, {"convert", "SOURCE", "--now", kNow}, {"check", "SOURCE"}};
    // args is a copy, so replacing its source leaves commands unchanged.
    for (auto args : commands) {
        SCOPED_TRACE(args[0]);
        args[1] = address;
        const Outcome o = RunCli(args);
        // A failed download gives exit 1, no standard output and one fixed message, whatever the
        // command.
        if (c.sameAsFile.empty()) {
            EXPECT_EQ(o.exitCode, 1) << Describe(o);
            EXPECT_EQ(o.out, "");
            EXPECT_EQ(o.err, "The file could not be downloaded.\n");
        } else {
            // The same command on the local file sets the expectation, so convert and check must
            // match its exit code and outputs exactly, even when those fail.
            args[1] = kData + c.sameAsFile;
            const Outcome local = RunCli(args);
            EXPECT_EQ(o.exitCode, local.exitCode) << Describe(o);
            EXPECT_EQ(o.out, local.out);
            EXPECT_EQ(o.err, local.err);
            // Only dump must succeed outright for each downloadable case.
            if (args[0] == "dump") {
                EXPECT_EQ(o.exitCode, 0) << Describe(o);
            }
        }
    }
}

// Each case runs under its own name, for example Cli/CliHttpTest.DownloadsLikeTheFile/not_found.
INSTANTIATE_TEST_SUITE_P(Cli, CliHttpTest, testing::ValuesIn(kHttpCases),
                         [](const auto& info) { return info.param.name; });

TEST(CliHttp, AnAddressNobodyAnswersIsADownloadFailure) {
    feed::test::BypassProxiesForLoopback();
    // ASSERT_GT ends the test when the helper gives no positive port, since no address can be
    // built without one.
    const int port = feed::test::ClosedLoopbackPort();
    ASSERT_GT(port, 0);
    // https, in either letter case, must fail with the same message as http.
    for (const std::string scheme : {"http://", "https://", "HTTPS://"}) {
        const std::string address = scheme + "127.0.0.1:" + std::to_string(port) + "/feed.xml";
        SCOPED_TRACE(address);
        const Outcome o = RunCli({"dump", address});
        EXPECT_EQ(o.exitCode, 1) << Describe(o);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err, "The file could not be downloaded.\n");
    }
}

// ---------------------------------------------------------------------------
// check

struct CheckCase {
    std::string name;
    std::string channelContent;
    std::vector<std::string> problems;  // the lines after the header; none for a complete feed
};

// The three channel fields check requires; cases add items to these or replace them to cause
// problems.
const std::string kComplete = "<title>T</title><description>D</description><link>http://example.com/</link>";

// A description alone, or a "(untitled)" title with a description, is enough for an item; a
// "(untitled)" title with trailing blanks and a description of only blanks count as missing. In
// two_bad_items the "(untitled)" item and the item with a blank description both lack a title and
// a description, giving 2, while the "ok" item keeps the at-least-one-Item line away.
const CheckCase kCheckCases[] = {
    {"complete", kComplete + "<item><title>i</title></item>", {}},
    {"item_with_description_only", kComplete + "<item><description>d</description></item>", {}},
    {"untitled_item_with_description",
     kComplete + "<item><title>(untitled)</title><description>d</description></item>",
     {}},
    {"empty_channel",
     "",
     {"The feed's Title is missing.", "The feed's Description is missing.", "The feed's Link is missing.",
      "The feed must have at least one Item."}},
    {"untitled_with_trailing_blanks_and_blank_description",
     "<title>(untitled)   </title><description>  \t </description><link>http://example.com/</link>"
     "<item><title>i</title></item>",
     {"The feed's Title is missing.", "The feed's Description is missing."}},
    {"no_items", kComplete, {"The feed must have at least one Item."}},
    // A lone untouched "(untitled)" item is the placeholder of a new feed.
    {"only_an_untitled_placeholder_item",
     kComplete + "<item><title>(untitled)</title></item>",
     {"The feed must have at least one Item."}},
    {"two_bad_items",
     "<title>T</title><description>D</description>"
     "<item><title>(untitled)</title></item><item><title>ok</title></item><item><description> </description></item>",
     {"The feed's Link is missing.", "Each Item must have at least a Title or a Description,",
      "2 Items didn't have either."}},
    {"one_bad_item_among_several",
     kComplete + "<item><title>a</title></item><item><link>http://example.com/x</link></item>"
                 "<item><description>c</description></item>",
     {"Each Item must have at least a Title or a Description,", "1 Items didn't have either."}},
};

class CliCheckTest : public testing::TestWithParam<CheckCase> {
protected:
    TempDir dir_;
};

TEST_P(CliCheckTest, ListsWhatIsMissing) {
    const CheckCase& c = GetParam();
    // The case's channel content goes through Rss into feed.xml.
    const Outcome o = RunCli({"check", dir_.File("feed.xml", Rss(c.channelContent))});
    // Even a failing check writes nothing to standard error; the problems go to standard output.
    EXPECT_EQ(o.err, "");
    if (c.problems.empty()) {
        EXPECT_EQ(o.exitCode, 0) << Describe(o);
        EXPECT_EQ(o.out, "");
        return;
    }
    // Missing information gives exit 6.
    EXPECT_EQ(o.exitCode, 6) << Describe(o);
    // The header ends in a blank line; each problem follows on its own line, ending in LF.
    std::string expected =
        "Your feed is missing some information that is required for it to be a valid RSS feed.\n"
        "A description of the missing information follows:\n\n";
    for (const auto& line : c.problems)
        expected += line + "\n";
    EXPECT_EQ(o.out, expected);
}

INSTANTIATE_TEST_SUITE_P(Cli, CliCheckTest, testing::ValuesIn(kCheckCases),
                         [](const auto& info) { return info.param.name; });

// The Atom file from the data folder passes with exit 0 and prints nothing.
TEST(CliCheck, AnAtomFeedIsCheckedAfterItsMapping) {
    const Outcome o = RunCli({"check", kData + "atom-0.3.xml"});
    EXPECT_EQ(o.exitCode, 0) << Describe(o);
    EXPECT_EQ(o.out, "");
}

}  // namespace
}  // namespace quorvane::cli::test
