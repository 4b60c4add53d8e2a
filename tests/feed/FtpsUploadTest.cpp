// Uploads by FTP with explicit TLS against a real server on loopback, with a
// certificate the test makes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "TestSupport.h"
#include "feed/FeedInfo.h"
#include "support/LocalFtpServer.h"

namespace feed {
namespace {

namespace fs = std::filesystem;
using test::kFtpPassword;
using test::kFtpUser;
using test::LocalFtpServer;
using test::ReadAll;
using test::TempDir;

// Every test gets a fresh server home holding pub and a separate key folder, which SetUp fills
// with a new certificate.
class FtpsUploadTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(home_.Path() / "pub");
        // A self-signed certificate for 127.0.0.1, key and certificate in one file.
        const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1"
                                    " -addext subjectAltName=IP:127.0.0.1 -keyout '" +
                                    keys_.File("key.pem") + "' -out '" + keys_.File("cert.pem") +
                                    "' >/dev/null 2>&1";
        // std::system returns 0 only when openssl succeeds; its output is discarded, and the
        // ASSERT ends the test when no certificate could be made.
        ASSERT_EQ(std::system(command.c_str()), 0) << "openssl could not make the test certificate";
        // The server takes its key and certificate from one file, key first; cert.pem alone serves
        // the client as the trusted authority.
        test::WriteAll(keys_.File("server.pem"), ReadAll(keys_.File("key.pem")) + ReadAll(keys_.File("cert.pem")));
    }

    // An FTPS destination on the loopback server, uploading into pub/feed.xml with the test
    // credentials.
    TFTPInfo Destination(const LocalFtpServer& server) const {
        TFTPInfo info;
        info.Protocol = kFtpProtocolFtps;
        info.Server = "127.0.0.1";
        info.Port = server.PortText();
        info.Username = kFtpUser;
        info.Password = kFtpPassword;
        info.Path = "pub/";
        info.Filename = "feed.xml";
        return info;
    }

    // CaFile names the authority file the client trusts; the tests pass an empty one to fall back
    // on the system's authorities.
    static FtpUploadOptions Options(const std::string& caFile) {
        FtpUploadOptions options;
        options.ConnectTimeoutSeconds = 5;
        options.StallSeconds = 5;
        options.CaFile = caFile;
        return options;
    }

    TempDir home_;
    TempDir keys_;
};

TEST_F(FtpsUploadTest, ATrustedServerGetsTheFileOverTls) {
    const std::string record = keys_.File("commands.log");
    LocalFtpServer server(home_.Path().string(), {"--tls", keys_.File("server.pem"), "--record", record});
    TFTPInfo info = Destination(server);
    // Passive only: active data connections over TLS fail inside libcurl
    // 7.87 and 7.88 (Debian 12's), before anything reaches the server.
    const std::string bytes = "feed over TLS";
    // The server's own self-signed certificate is given as the authority, so verification
    // succeeds.
    const FtpUploadResult result = info.Upload(bytes, Options(keys_.File("cert.pem")));
    ASSERT_TRUE(result.Ok) << result.Error;
    EXPECT_EQ(ReadAll(home_.File("pub/feed.xml")), bytes);
    const std::string commands = ReadAll(record);
    // rfind at position 0 tests that the log starts with AUTH TLS, meaning TLS began before any
    // other command; PROT P shows the data channel was protected too.
    EXPECT_EQ(commands.rfind("AUTH TLS\n", 0), 0u) << commands;
    EXPECT_NE(commands.find("PROT P\n"), std::string::npos) << commands;
}

TEST_F(FtpsUploadTest, AServerWhoseCertificateIsNotTrustedIsRefusedBeforeLogin) {
    const std::string record = keys_.File("commands.log");
    LocalFtpServer server(home_.Path().string(), {"--tls", keys_.File("server.pem"), "--record", record});
    TFTPInfo info = Destination(server);
    bool loggedIn = false;
    info.OnLoggedIn = [&](TFTPInfo&, const std::string&) { loggedIn = true; };

    // The system's authorities do not know the test's certificate.
    const FtpUploadResult result = info.Upload("never sent", Options(""));

    EXPECT_FALSE(result.Ok);
    // Verification fails after the TCP connection but before login, so the stage is kFtpConnected
    // and no PASS command reaches the server.
    EXPECT_EQ(result.Stage, kFtpConnected);
    EXPECT_FALSE(loggedIn);
    EXPECT_EQ(ReadAll(record).find("PASS"), std::string::npos) << "the password never left over an untrusted link";
    EXPECT_FALSE(fs::exists(home_.Path() / "pub" / "feed.xml"));
}

TEST_F(FtpsUploadTest, PlainFtpToAServerThatWantsTlsCannotLogIn) {
    LocalFtpServer server(home_.Path().string(), {"--tls", keys_.File("server.pem")});
    TFTPInfo info = Destination(server);
    // Same server, which requires TLS, but the client speaks plain FTP; login is refused and the
    // stage stays kFtpConnected.
    info.Protocol = kFtpProtocolFtp;
    const FtpUploadResult result = info.Upload("plain", Options(""));
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(result.Stage, kFtpConnected);
}

}  // namespace
}  // namespace feed
