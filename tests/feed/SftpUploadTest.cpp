// Uploads by SFTP against the system's sshd, started by the test on loopback
// with its own configuration and keys.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "feed/FeedInfo.h"
#include "support/LocalSshServer.h"

namespace feed {
namespace {

namespace fs = std::filesystem;
using test::LocalSshServer;
using test::ReadAll;
using test::TempDir;

// Each test gets its own sshd on loopback, a fresh key folder and a fresh site folder, so uploaded
// files and known_hosts changes never carry over from one test to the next.
class SftpUploadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP in SetUp skips the test body as well, so no test touches server_ while it is
        // still null.
        if (!test::HaveSshd()) GTEST_SKIP() << "sshd is not installed (Debian package openssh-server): SFTP not tested";
        server_ = std::make_unique<LocalSshServer>(keys_.Path().string());
        // This is the upload target: Destination points at it, and AMissingFolderFailsAfterLogin
        // points at a sibling folder that is never created.
        fs::create_directory(site_.Path() / "pub");
        // Seeding known_hosts with the server's own line lets the host key check pass without a
        // question; the unknown-host tests overwrite this file with an empty one.
        test::WriteAll(keys_.File("known_hosts"), server_->KnownHostsLine());
    }

    // The callbacks append to events_ in the order Upload raises them, and they capture this, so
    // the returned info must not be uploaded after the fixture is gone.
    TFTPInfo Destination() {
        TFTPInfo info;
        info.Protocol = kFtpProtocolSftp;
        info.Server = "127.0.0.1";
        info.Port = server_->PortText();
        info.Username = server_->User();
        info.Path = (site_.Path() / "pub").string();  // absolute, without the closing "/"
        info.Filename = "feed.xml";
        info.OnConnected = [this](TFTPInfo&) { events_.push_back("connected"); };
        info.OnLoggedIn = [this](TFTPInfo&, const std::string& dir) { events_.push_back("logged in " + dir); };
        info.OnFileSent = [this](TFTPInfo&) { events_.push_back("file sent"); };
        info.OnDisconnected = [this](TFTPInfo&) { events_.push_back("disconnected"); };
        return info;
    }

    // The client key is the one the server authorises; the 5-second limits keep a hung connection
    // from stalling the suite.
    FtpUploadOptions Options() const {
        FtpUploadOptions options;
        options.ConnectTimeoutSeconds = 5;
        options.StallSeconds = 5;
        options.SshKeyFile = server_->ClientKey();
        options.KnownHostsFile = keys_.File("known_hosts");
        return options;
    }

    TempDir keys_;
    TempDir site_;
    std::unique_ptr<LocalSshServer> server_;
    std::vector<std::string> events_;
};

TEST_F(SftpUploadTest, AKnownServerGetsTheFileAndItReplacesTheOldOne) {
    test::WriteAll(site_.File("pub/feed.xml"), "old feed");
    TFTPInfo info = Destination();

    const FtpUploadResult result = info.Upload("new feed over SFTP", Options());

    ASSERT_TRUE(result.Ok) << result.Error;
    EXPECT_EQ(ReadAll(site_.File("pub/feed.xml")), "new feed over SFTP");
    // The old content is gone and no ".feed.xml.part" file is left beside the new one after a
    // successful upload.
    EXPECT_FALSE(fs::exists(site_.Path() / "pub" / ".feed.xml.part"));
    ASSERT_EQ(events_.size(), 4u);
    EXPECT_EQ(events_[0], "connected");
    // rfind from position 0 is a prefix test: the directory passed to OnLoggedIn must start with
    // "/".
    EXPECT_EQ(events_[1].rfind("logged in /", 0), 0u) << events_[1];
    EXPECT_EQ(events_[2], "file sent");
    EXPECT_EQ(events_[3], "disconnected");
    // Upload rewrites info.Path, and the folder that was given without a closing "/" comes back
    // with one.
    EXPECT_EQ(info.Path, (site_.Path() / "pub").string() + "/");
}

TEST_F(SftpUploadTest, AMissingFolderFailsAfterLogin) {
    TFTPInfo info = Destination();
    info.Path = (site_.Path() / "missing").string();
    const FtpUploadResult result = info.Upload("x", Options());
    EXPECT_FALSE(result.Ok);
    // A Stage of kFtpLoggedIn places the failure after authentication, when the folder itself is
    // reached.
    EXPECT_EQ(result.Stage, kFtpLoggedIn);
}

TEST_F(SftpUploadTest, AWrongKeyCannotLogIn) {
    TFTPInfo info = Destination();
    FtpUploadOptions options = Options();
    options.SshKeyFile = server_->HostKey();  // a key the server does not authorise
    const FtpUploadResult result = info.Upload("x", options);
    EXPECT_FALSE(result.Ok);
    // A Stage of kFtpConnected means the connection was made but the login was refused, and no
    // file reaches the folder.
    EXPECT_EQ(result.Stage, kFtpConnected);
    EXPECT_FALSE(fs::exists(site_.Path() / "pub" / "feed.xml"));
}

// With an empty known_hosts and a callback that accepts, the first upload asks once and stores the
// key in AcceptedHostsFile; the second upload finds it there and does not ask again.
TEST_F(SftpUploadTest, AnUnknownHostKeyIsAskedAboutOnceAndRemembered) {
    test::WriteAll(keys_.File("known_hosts"), "");
    FtpUploadOptions options = Options();
    options.AcceptedHostsFile = keys_.File("accepted_hosts");
    std::vector<std::string> asked;
    options.AcceptUnknownHostKey = [&](const std::string& host, const std::string& fingerprint) {
        asked.push_back(host + " " + fingerprint);
        return true;
    };
    TFTPInfo info = Destination();

    ASSERT_TRUE(info.Upload("first", options).Ok);
    ASSERT_TRUE(info.Upload("second", options).Ok);

    ASSERT_EQ(asked.size(), 1u);
    // The host is given in the bracketed "[host]:port" form, followed by a space and the server's
    // host key fingerprint.
    EXPECT_EQ(asked[0], "[127.0.0.1]:" + server_->PortText() + " " + server_->HostKeyFingerprint());
    EXPECT_EQ(ReadAll(site_.File("pub/feed.xml")), "second");
}

// Options() sets no AcceptUnknownHostKey, so an unknown key is refused; the error text must still
// contain the fingerprint, and nothing is uploaded.
TEST_F(SftpUploadTest, AnUnknownHostKeyThatIsNotAcceptedIsRefusedWithItsFingerprint) {
    test::WriteAll(keys_.File("known_hosts"), "");
    TFTPInfo info = Destination();
    const FtpUploadResult result = info.Upload("x", Options());
    EXPECT_FALSE(result.Ok);
    EXPECT_NE(result.Error.find(server_->HostKeyFingerprint()), std::string::npos) << result.Error;
    EXPECT_FALSE(fs::exists(site_.Path() / "pub" / "feed.xml"));
}

}  // namespace
}  // namespace feed
