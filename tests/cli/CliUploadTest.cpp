// quorvane-cli upload against a real FTP server on loopback.

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "CliSupport.h"
#include "support/CaseNames.h"
#include "support/LocalFtpServer.h"
#include "support/LocalSshServer.h"

namespace quorvane::cli::test {
namespace {

using feed::test::kFtpPassword;
using feed::test::kFtpUser;
using feed::test::LocalFtpServer;
using test_support::operator<<;

const std::string kComplete = Rss(
    "<title>News</title><link>http://example.com/</link><description>All the news</description>"
    "<item><title>First</title></item>");

// Sets QUORVANE_PASSWORD for the life of the object.
class ScopedPassword {
public:
    explicit ScopedPassword(const std::string& password) { setenv("QUORVANE_PASSWORD", password.c_str(), 1); }
    ~ScopedPassword() { unsetenv("QUORVANE_PASSWORD"); }
};

class CliUploadTest : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directory(home_ / "pub"); }

    std::string Url(const LocalFtpServer& server, const std::string& path) const {
        return "ftp://" + std::string(kFtpUser) + "@127.0.0.1:" + server.PortText() + "/" + path;
    }

    TempDir home_;
    TempDir work_;
};

TEST_F(CliUploadTest, SendsExactlyTheCompactConversion) {
    LocalFtpServer server(home_.Path().string());
    const std::string source = work_.File("news.xml", kComplete);
    ScopedPassword password(kFtpPassword);

    for (const bool active : {false, true}) {
        SCOPED_TRACE(active ? "active" : "passive");
        std::vector<std::string> args = {"upload", source, Url(server, "pub/news.xml"), "--now", kNow};
        if (active) args.push_back("--active");
        const Outcome o = RunCli(args);
        EXPECT_EQ(o.exitCode, 0) << Describe(o);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err, "");
        EXPECT_EQ(ReadBytes(home_ / "pub" / "news.xml"), Convert(source, true));
        EXPECT_EQ(Entries(home_ / "pub"), std::vector<std::string>{"news.xml"});
    }
}

TEST_F(CliUploadTest, VerboseWritesTheSessionLogWithoutThePassword) {
    LocalFtpServer server(home_.Path().string());
    const std::string source = work_.File("news.xml", kComplete);
    ScopedPassword password(kFtpPassword);

    const Outcome o = RunCli({"upload", source, Url(server, "pub/news.xml"), "--verbose", "--now", kNow});

    ASSERT_EQ(o.exitCode, 0) << Describe(o);
    EXPECT_EQ(o.out.find(kFtpPassword), std::string::npos);
    EXPECT_EQ(o.err.find(kFtpPassword), std::string::npos);
    std::vector<std::string> literals;
    for (const std::string& line : SplitLines(o.err)) {
        // ISO time, then the literal with its leading blank.
        ASSERT_GT(line.size(), 19u) << line;
        EXPECT_EQ(line[10], 'T') << line;
        literals.push_back(line.substr(19));
    }
    const std::vector<std::string> expected = {
        " FTP Upload Session Started", " Server: 127.0.0.1", std::string(" Username: ") + kFtpUser,
        " Password: ******", " Mode: pasv", " Path: pub/", " Filename: news.xml", " Connecting to server...",
        " Connected", " Logging in...", " Logged in", " Default Directory: /", " Sending file...", " File sent",
        " Disconnecting...", " Disconnected", " Upload Successful"};
    EXPECT_EQ(literals, expected);
}

struct FailureCase {
    const char* name;
    const char* password;
    const char* path;      // after the host; "" for a port nothing listens on
    const char* status;    // the first words of the line on standard error
};

const FailureCase kFailureCases[] = {
    {"wrong_password", "wrong", "pub/news.xml", "Unable to log in: "},
    {"refused_port", kFtpPassword, "", "Unable to connect: "},
    {"missing_folder", kFtpPassword, "missing/news.xml", "Invalid path or filename: "},
    {"no_file_name", kFtpPassword, "pub/", "Invalid path or filename: "},
};

class CliUploadFailureTest : public CliUploadTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(CliUploadFailureTest, ExitsEightWithTheStageAndTheReason) {
    const FailureCase& c = GetParam();
    LocalFtpServer server(home_.Path().string());
    WriteBytes(home_ / "pub" / "news.xml", "old");
    const std::string source = work_.File("news.xml", kComplete);
    ScopedPassword password(c.password);
    std::string url = Url(server, c.path);
    if (std::string(c.path).empty()) {
        url = "ftp://127.0.0.1:" + std::to_string(feed::test::ClosedLoopbackPort()) + "/news.xml";
    }

    const Outcome o = RunCli({"upload", source, url, "--verbose"});

    EXPECT_EQ(o.exitCode, 8) << Describe(o);
    const std::vector<std::string> lines = SplitLines(o.err);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind(c.status, 0), 0u) << lines.back();
    EXPECT_GT(lines.back().size(), std::string(c.status).size()) << "libcurl's reason follows";
    EXPECT_EQ(o.err.find(kFtpPassword), std::string::npos);
    EXPECT_EQ(ReadBytes(home_ / "pub" / "news.xml"), "old");
    EXPECT_EQ(Entries(home_ / "pub"), std::vector<std::string>{"news.xml"});
}

INSTANTIATE_TEST_SUITE_P(Cli, CliUploadFailureTest, ::testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliUploadTest, AnIncompleteFeedIsNotSentUnlessForced) {
    LocalFtpServer server(home_.Path().string());
    const std::string source = work_.File("incomplete.xml", Rss("<title>Only a title</title>"));
    ScopedPassword password(kFtpPassword);

    const Outcome refused = RunCli({"upload", source, Url(server, "pub/news.xml")});
    EXPECT_EQ(refused.exitCode, 6) << Describe(refused);
    EXPECT_EQ(refused.out, RunCli({"check", source}).out);
    EXPECT_TRUE(Entries(home_ / "pub").empty());

    const Outcome forced = RunCli({"upload", source, Url(server, "pub/news.xml"), "--force", "--now", kNow});
    EXPECT_EQ(forced.exitCode, 0) << Describe(forced);
    EXPECT_EQ(ReadBytes(home_ / "pub" / "news.xml"), Convert(source, true));
}

TEST_F(CliUploadTest, APasswordInTheAddressIsRefused) {
    const std::string source = work_.File("news.xml", kComplete);
    const Outcome o = RunCli({"upload", source, "ftp://user:secret@127.0.0.1/news.xml"});
    EXPECT_EQ(o.exitCode, 64) << Describe(o);
    EXPECT_NE(o.err.find("QUORVANE_PASSWORD"), std::string::npos);
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST_F(CliUploadTest, FtpsTrustsTheGivenAuthorityOnly) {
    TempDir keys;
    const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1"
                                " -addext subjectAltName=IP:127.0.0.1 -keyout '" +
                                (keys / "key.pem").string() + "' -out '" + (keys / "cert.pem").string() +
                                "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "openssl could not make the test certificate";
    WriteBytes(keys / "server.pem", ReadBytes(keys / "key.pem") + ReadBytes(keys / "cert.pem"));
    LocalFtpServer server(home_.Path().string(), {"--tls", (keys / "server.pem").string()});
    const std::string source = work_.File("news.xml", kComplete);
    const std::string url = "ftps://" + std::string(kFtpUser) + "@127.0.0.1:" + server.PortText() + "/pub/news.xml";
    ScopedPassword password(kFtpPassword);

    const Outcome untrusted = RunCli({"upload", source, url});
    EXPECT_EQ(untrusted.exitCode, 8) << Describe(untrusted);
    EXPECT_EQ(untrusted.err.rfind("Unable to log in: ", 0), 0u) << untrusted.err;
    EXPECT_TRUE(Entries(home_ / "pub").empty());

    const Outcome trusted = RunCli({"upload", source, url, "--cacert", (keys / "cert.pem").string(), "--now", kNow});
    EXPECT_EQ(trusted.exitCode, 0) << Describe(trusted);
    EXPECT_EQ(ReadBytes(home_ / "pub" / "news.xml"), Convert(source, true));
}

TEST_F(CliUploadTest, SftpUsesTheUsersKeyAndRefusesAnUnknownHost) {
    if (!feed::test::HaveSshd()) GTEST_SKIP() << "sshd is not installed (Debian package openssh-server): SFTP not tested";
    TempDir keys;
    feed::test::LocalSshServer server(keys.Path().string());
    // The user's own key, where ssh keeps it.
    fs::create_directories(work_ / ".ssh");
    fs::copy_file(server.ClientKey(), work_ / ".ssh" / "id_ed25519");
    const ScopedEnv home("HOME", work_.Path().string());
    const std::string source = work_.File("news.xml", kComplete);
    const std::string url = "sftp://" + server.User() + "@127.0.0.1:" + server.PortText() + (home_ / "pub").string() +
                            "/news.xml";

    // Unknown host: refused with its fingerprint, nothing sent.
    const ScopedEnv noHosts("QUORVANE_KNOWN_HOSTS", work_.File("no_hosts", ""));
    const Outcome refused = RunCli({"upload", source, url});
    EXPECT_EQ(refused.exitCode, 8) << Describe(refused);
    EXPECT_NE(refused.err.find(server.HostKeyFingerprint()), std::string::npos) << refused.err;
    EXPECT_TRUE(Entries(home_ / "pub").empty());

    const ScopedEnv knownHosts("QUORVANE_KNOWN_HOSTS", work_.File("known_hosts", server.KnownHostsLine()));
    const Outcome sent = RunCli({"upload", source, url, "--now", kNow});
    EXPECT_EQ(sent.exitCode, 0) << Describe(sent);
    EXPECT_EQ(ReadBytes(home_ / "pub" / "news.xml"), Convert(source, true));
}

}  // namespace
}  // namespace quorvane::cli::test
