// Uploads against a real FTP server on loopback.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <ostream>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "feed/FeedModel.h"
#include "support/LocalFtpServer.h"

namespace feed {
namespace {

namespace fs = std::filesystem;
using test::kFtpPassword;
using test::kFtpUser;
using test::LocalFtpServer;
using test::ReadAll;
using test::TempDir;

// Short limits, so a failing case ends in seconds.
FtpUploadOptions QuickOptions() {
    // Five seconds to connect and two seconds without transfer progress bound how long a failing
    // case blocks; the failure tests' 10 s ceiling on each upload relies on these limits.
    FtpUploadOptions options;
    options.ConnectTimeoutSeconds = 5;
    options.StallSeconds = 2;
    return options;
}

// A destination on the local server, with every event written down.
struct RecordedDestination {
    // The callbacks in Info capture `this`, so a RecordedDestination must stay where it was built;
    // a copy or move would leave the lambdas appending to the old object's Events.
    TFTPInfo Info;
    std::vector<std::string> Events;

    // Points Info at the loopback server with the test credentials. Each callback appends one
    // fixed word, so Events shows the order in which Upload raised its stages; OnLoggedIn also
    // appends the directory it is given.
    RecordedDestination(const LocalFtpServer& server, std::string path, std::string filename) {
        Info.Server = "127.0.0.1";
        Info.Port = server.PortText();
        Info.Username = kFtpUser;
        Info.Password = kFtpPassword;
        Info.Path = std::move(path);
        Info.Filename = std::move(filename);
        Info.OnConnected = [this](TFTPInfo&) { Events.push_back("connected"); };
        Info.OnLoggedIn = [this](TFTPInfo&, const std::string& dir) { Events.push_back("logged in " + dir); };
        Info.OnFileSent = [this](TFTPInfo&) { Events.push_back("file sent"); };
        Info.OnDisconnected = [this](TFTPInfo&) { Events.push_back("disconnected"); };
    }
};

// The order a complete upload raises the callbacks; "/" is the directory reported at login, the
// server's home seen as root.
const std::vector<std::string> kAllEvents = {"connected", "logged in /", "file sent", "disconnected"};

// Files in a folder, by name.
std::vector<std::string> Names(const fs::path& folder) {
    // Sorted so that comparisons do not depend on the order the directory iterator yields entries.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// One successful upload: the Path as typed, the mode string, the Path that Upload leaves in
// TFTPInfo afterwards, and the folder under the server home where the file must appear.
struct SuccessCase {
    const char* name;
    const char* path;       // as the user typed it
    const char* mode;
    const char* storedPath; // Path after the upload
    const char* landsIn;    // folder under the home, "" for the home itself
};

// Traces: "  pub " is trimmed and gains a trailing slash, giving "pub/", and lands in home/pub;
// "PORT" in capitals stays passive because only the exact string "port" selects active; an empty
// Path stays empty and writes into the home itself.
const SuccessCase kSuccessCases[] = {
    {"PassiveIntoFolder", "pub/", "pasv", "pub/", "pub"},
    {"ActiveIntoFolder", "pub/", "port", "pub/", "pub"},
    {"ModeOtherThanExactlyPortIsPassive", "pub/", "PORT", "pub/", "pub"},
    {"PathWithoutSlashGainsOne", "  pub ", "pasv", "pub/", "pub"},
    {"AbsolutePath", "/pub/", "pasv", "/pub/", "pub"},
    {"EmptyPathIsTheHomeFolder", "", "pasv", "", ""},
};

// Lets gtest print a failing case by its name instead of the struct's raw bytes.
void PrintTo(const SuccessCase& c, std::ostream* out) { *out << c.name; }

class FtpSuccessTest : public ::testing::TestWithParam<SuccessCase> {};

TEST_P(FtpSuccessTest, StoresTheBytesUnderPathAndFilename) {
    const SuccessCase& c = GetParam();
    // Every case gets a fresh server home holding an empty pub folder; the server writes each
    // command it receives to commands.log.
    TempDir home;
    fs::create_directory(home.Path() / "pub");
    const std::string record = home.File("commands.log");
    LocalFtpServer server(home.Path().string(), {"--record", record});
    RecordedDestination destination(server, c.path, "feed.xml");
    destination.Info.Mode = c.mode;

    const std::string bytes = "<?xml version=\"1.0\"?>\n<rss version=\"2.0\"><channel/></rss>";
    // The bytes include a newline, so the byte-for-byte comparison below would catch any
    // line-ending conversion in transfer.
    const FtpUploadResult result = destination.Info.Upload(bytes, QuickOptions());

    ASSERT_TRUE(result.Ok) << result.Error;
    EXPECT_EQ(result.Stage, kFtpDisconnected);
    // A full success raises all four callbacks in order and finishes at the disconnected stage.
    EXPECT_EQ(destination.Events, kAllEvents);
    EXPECT_EQ(destination.Info.Path, c.storedPath);
    const fs::path folder = home.Path() / c.landsIn;
    EXPECT_EQ(ReadAll((folder / "feed.xml").string()), bytes);
    // Upload writes ".feed.xml.part" first and renames it, so after success only the final name
    // may remain.
    EXPECT_FALSE(fs::exists(folder / ".feed.xml.part"));

    // One STOR to the temporary name under the whole path, no change of folder.
    const std::string commands = ReadAll(record);
    // With storedPath "pub/" this expects "STOR pub/.feed.xml.part" and "RNTO pub/feed.xml"; with
    // an empty Path, "STOR .feed.xml.part" and "RNTO feed.xml". No CWD means the file is addressed
    // by its whole path.
    const std::string stored = std::string(c.storedPath) + ".feed.xml.part";
    EXPECT_NE(commands.find("STOR " + stored + "\n"), std::string::npos) << commands;
    EXPECT_NE(commands.find("RNTO " + std::string(c.storedPath) + "feed.xml\n"), std::string::npos) << commands;
    EXPECT_EQ(commands.find("CWD"), std::string::npos) << commands;
    // The recorded command log must not contain the password text.
    EXPECT_EQ(commands.find(kFtpPassword), std::string::npos);
    // Active mode is exactly "port"; only then must a PORT or EPRT command appear, and in passive
    // cases neither may.
    const bool active = std::string(c.mode) == "port";
    EXPECT_EQ(commands.find("PORT") != std::string::npos || commands.find("EPRT") != std::string::npos, active)
        << commands;
}

INSTANTIATE_TEST_SUITE_P(Server, FtpSuccessTest, ::testing::ValuesIn(kSuccessCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One failing upload: flags that make the server misbehave, the credentials and names to use, the
// stage Upload must report, and the callbacks expected before it stopped.
struct FailureCase {
    const char* name;
    std::vector<std::string> serverOptions;
    const char* password;
    const char* path;
    const char* filename;
    int stage;
    std::vector<std::string> events;
};

// A wrong password stops at kFtpConnected after only "connected"; every later failure reports
// kFtpLoggedIn. The two bad-filename rows expect no callback at all, so Upload rejects them before
// connecting, while the reported stage still reads kFtpLoggedIn.
const FailureCase kFailureCases[] = {
    {"WrongPassword", {}, "wrong", "pub/", "feed.xml", kFtpConnected, {"connected"}},
    {"MissingRemoteFolder", {}, kFtpPassword, "missing/", "feed.xml", kFtpLoggedIn, {"connected", "logged in /"}},
    {"RenameRefused", {"--no-rename"}, kFtpPassword, "pub/", "feed.xml", kFtpLoggedIn, {"connected", "logged in /"}},
    {"DiskFull", {"--disk-full"}, kFtpPassword, "pub/", "feed.xml", kFtpLoggedIn, {"connected", "logged in /"}},
    {"ClosedAfterLogin", {"--close-after-login"}, kFtpPassword, "pub/", "feed.xml", kFtpLoggedIn,
     {"connected", "logged in /"}},
    {"StalledTransfer", {"--stall"}, kFtpPassword, "pub/", "feed.xml", kFtpLoggedIn, {"connected", "logged in /"}},
    {"FilenameWithSlash", {}, kFtpPassword, "pub/", "../feed.xml", kFtpLoggedIn, {}},
    {"EmptyFilename", {}, kFtpPassword, "pub/", "", kFtpLoggedIn, {}},
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class FtpFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FtpFailureTest, ReportsTheStageAndLeavesTheOldFileWhole) {
    const FailureCase& c = GetParam();
    TempDir home;
    fs::create_directory(home.Path() / "pub");
    // A previous feed is written first, so each case can check that a failed upload never damages
    // it.
    test::WriteAll(home.File("pub/feed.xml"), "old feed");
    LocalFtpServer server(home.Path().string(), c.serverOptions);
    RecordedDestination destination(server, c.path, c.filename);
    // Overrides the test password from the constructor with the case's own, so only WrongPassword
    // differs.
    destination.Info.Password = c.password;

    // The upload is timed to prove that the short limits from QuickOptions end every failure well
    // under 10 s.
    const auto started = std::chrono::steady_clock::now();
    const FtpUploadResult result = destination.Info.Upload("new feed", QuickOptions());
    const auto took = std::chrono::steady_clock::now() - started;

    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(result.Stage, c.stage);
    EXPECT_FALSE(result.Error.empty());
    // Error text is shown to users, so it must not echo the password even when login fails.
    EXPECT_EQ(result.Error.find(kFtpPassword), std::string::npos);
    EXPECT_EQ(destination.Events, c.events);
    EXPECT_EQ(ReadAll(home.File("pub/feed.xml")), "old feed");
    // The stalled case is excluded from the listing check, since its temporary file is not
    // required to be gone.
    if (std::string(c.name) != "StalledTransfer") {
        EXPECT_EQ(Names(home.Path() / "pub"), std::vector<std::string>{"feed.xml"});
    }
    EXPECT_LT(took, std::chrono::seconds(10));
}

INSTANTIATE_TEST_SUITE_P(Server, FtpFailureTest, ::testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ClosedLoopbackPort yields a loopback port with no listener, so the refusal happens before any
// FTP exchange: the stage stays kFtpConnecting and OnConnected never runs.
TEST(FtpUploadTest, RefusedPortFailsBeforeConnecting) {
    TFTPInfo info;
    info.Server = "127.0.0.1";
    info.Port = std::to_string(test::ClosedLoopbackPort());
    info.Filename = "feed.xml";
    bool connected = false;
    info.OnConnected = [&](TFTPInfo&) { connected = true; };
    const FtpUploadResult result = info.Upload("x", QuickOptions());
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(result.Stage, kFtpConnecting);
    EXPECT_FALSE(connected);
}

// The ".invalid" top-level name is reserved never to resolve, so the failure comes from name
// lookup and is still reported as kFtpConnecting.
TEST(FtpUploadTest, HostThatDoesNotResolveFailsBeforeConnecting) {
    TFTPInfo info;
    info.Server = "no-such-host.invalid";
    info.Filename = "feed.xml";
    const FtpUploadResult result = info.Upload("x", QuickOptions());
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(result.Stage, kFtpConnecting);
}

// While the new file is on its way the old one is whole under its name; the
// stopped session ends within about a second.
TEST(FtpUploadTest, OldFileStaysWholeWhileTheNewOneTravelsAndCancelStopsIt) {
    TempDir home;
    fs::create_directory(home.Path() / "pub");
    test::WriteAll(home.File("pub/feed.xml"), "old feed");
    // The "--stall" server holds the data transfer open, keeping the temporary file in place while
    // the test inspects the folder.
    LocalFtpServer server(home.Path().string(), {"--stall"});
    RecordedDestination destination(server, "pub", "feed.xml");

    std::atomic<bool> stop{false};
    FtpUploadOptions options = QuickOptions();
    // Raised to 30 s so that the stall limit cannot end the session first; only the cancel
    // callback can stop it within the bound checked below.
    options.StallSeconds = 30;
    options.Cancelled = [&] { return stop.load(); };
    FtpUploadResult result;
    // The upload runs on its own thread; result is written there and read only after join, which
    // orders the two accesses.
    std::thread session([&] { result = destination.Info.Upload(std::string(1000, 'n'), options); });

    const auto partFile = home.Path() / "pub" / ".feed.xml.part";
    // Polls up to 100 times at 50 ms, about five seconds, for the temporary file to appear.
    for (int i = 0; i < 100 && !fs::exists(partFile); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(fs::exists(partFile));
    EXPECT_EQ(ReadAll(home.File("pub/feed.xml")), "old feed");

    // Timing starts when stop is set, so the 2.5 s bound measures how fast Upload notices the
    // cancel callback.
    const auto stopped = std::chrono::steady_clock::now();
    stop = true;
    session.join();
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::milliseconds(2500));
    EXPECT_FALSE(result.Ok);
    // Cancellation reports the stage reached, logged in, and the old feed is still whole.
    EXPECT_EQ(result.Stage, kFtpLoggedIn);
    EXPECT_EQ(ReadAll(home.File("pub/feed.xml")), "old feed");
}

TEST(FtpUploadTest, FeedUploadSendsTheCompactTextWithANewBuildDate) {
    TempDir home;
    // No Path is set, so the feed is written into the server home itself.
    LocalFtpServer server(home.Path().string());
    TFeed feed;
    ASSERT_EQ(feed.LoadFromText("<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>T</title><link>http://x/</link>"
                                "<description>D</description><item><title>I</title></item></channel></rss>"),
              kLoaded);
    // Fixes the current time so the build date UploadFeed stamps is known; the year search below
    // matches this clock.
    test::ScopedClock clock(DateTime{2026, 5, 4, 3, 2, 1});
    TFTPInfo& ftp = feed.FeedInfo->FeedFtp;
    ftp.Server = "127.0.0.1";
    ftp.Port = server.PortText();
    ftp.Username = kFtpUser;
    ftp.Password = kFtpPassword;
    ftp.Filename = "feed.xml";

    const FtpUploadResult result = feed.UploadFeed(QuickOptions());

    ASSERT_TRUE(result.Ok) << result.Error;
    const std::string sent = ReadAll(home.File("feed.xml"));
    // The sent file equals UploadText under the same clock, so UploadText yields exactly what
    // UploadFeed transmits.
    EXPECT_EQ(sent, feed.UploadText());
    EXPECT_NE(sent.find("<lastBuildDate>"), std::string::npos);
    EXPECT_NE(sent.find("2026"), std::string::npos);
    // A newline followed by two spaces would mark indented output; its absence shows the compact
    // layout was used.
    EXPECT_EQ(sent.find("\n  "), std::string::npos) << "the compact layout has no indentation";
}

TEST(FtpUploadTest, ImageUploadSendsTheImageBytes) {
    TempDir home;
    LocalFtpServer server(home.Path().string());
    TFeed feed;
    // Built with an explicit length of 11 so the embedded NUL and the bytes after it are kept; a
    // plain string literal would stop at the NUL.
    feed.Channel->Image->ImageData = std::string("\x89PNG\r\n\x1a\n\0\1\2", 11);
    TFTPInfo& ftp = feed.FeedInfo->ImageFtp;
    ftp.Server = "127.0.0.1";
    ftp.Port = server.PortText();
    ftp.Username = kFtpUser;
    ftp.Password = kFtpPassword;
    ftp.Filename = "logo.png";

    const FtpUploadResult result = feed.UploadImage(QuickOptions());

    ASSERT_TRUE(result.Ok) << result.Error;
    EXPECT_EQ(ReadAll(home.File("logo.png")), feed.Channel->Image->ImageData);
}

// CopyFrom must copy settings such as Server and Protocol, yet leave the target's OnConnected in
// place; calling it afterwards must run the target's own lambda exactly once.
TEST(FtpUploadTest, CopyKeepsTheTargetsEvents) {
    TFeedInfo target;
    int raised = 0;
    target.FeedFtp.OnConnected = [&](TFTPInfo&) { ++raised; };
    TFeedInfo source;
    source.FeedFtp.Server = "ftp.example.org";
    source.FeedFtp.Protocol = kFtpProtocolSftp;
    target.CopyFrom(source);
    EXPECT_EQ(target.FeedFtp.Server, "ftp.example.org");
    EXPECT_EQ(target.FeedFtp.Protocol, kFtpProtocolSftp);
    ASSERT_TRUE(target.FeedFtp.OnConnected);
    target.FeedFtp.OnConnected(target.FeedFtp);
    EXPECT_EQ(raised, 1);
}

}  // namespace
}  // namespace feed
