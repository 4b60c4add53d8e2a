// The FTP upload window against a real FTP server on loopback.

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TfrmFtp.h"
#include "TfrmFtpLog.h"
#include "core/Globals.h"
#include "core/ProgramFolder.h"
#include "core/ProgramSettings.h"
#include "feed/FeedModel.h"
#include "feed/TestSupport.h"
#include "support/LocalFtpServer.h"
#include "support/LocalSshServer.h"
#include "ui/DialogSeams.h"
#include "ui/TextField.h"
#include "ui_TfrmFtp.h"
#include "ui_TfrmFtpLog.h"

namespace tools_test {
namespace {

namespace fs = std::filesystem;
using feed::test::kFtpPassword;
using feed::test::kFtpUser;
using feed::test::LocalFtpServer;

// Each test has its own program folder, where the upload log is written and read, and its own home
// folder with a "pub" subfolder that the local servers serve. The settings, a one-item feed titled
// "News", and the window are all new.
class FtpWindowTest : public testing::Test {
protected:
    void SetUp() override {
        SetDialogsScripted(true);
        // Set before the settings and window are created; the tests later read FtpUpload.log and
        // known_hosts from this folder.
        core::SetProgramFolder(programFolder.Path().string());
        core::Settings = std::make_unique<core::TProgramSettings>();
        core::CurrentFeed = std::make_unique<feed::TFeed>();
        feed::TFeedChannel& channel = *core::CurrentFeed->Channel;
        channel.Title = "News";
        channel.Link = "http://example.com/";
        channel.Description = "Daily";
        channel.Items.push_back(std::make_unique<feed::TFeedItem>());
        channel.Items.back()->Title = "One";
        fs::create_directory(home.Path() / "pub");
        window = std::make_unique<TfrmFtp>();
        // Short limits keep the failing cases quick: 5 seconds to connect and 2 seconds without
        // transfer progress.
        window->SessionOptions.ConnectTimeoutSeconds = 5;
        window->SessionOptions.StallSeconds = 2;
        form = window->Form();
    }

    void TearDown() override {
        window.reset();
        core::CurrentFeed.reset();
        core::Settings.reset();
        // The program folder is cleared after the window and globals are gone, so no later test
        // writes into this test's removed folder.
        core::SetProgramFolder("");
        SetDialogsScripted(false);
    }

    // Fills every field the upload needs for the local server on 127.0.0.1. Port and password are
    // plain line edits, and the file name is always feed.xml.
    void Fill(const std::string& port, const QString& password, const QString& path) {
        form->edtFtpServer->SetText("127.0.0.1");
        form->edtPort->setText(QString::fromStdString(port));
        form->edtUsername->SetText(kFtpUser);
        form->edtPassword->setText(password);
        form->edtPath->SetText(path);
        form->edtFilename->SetText("feed.xml");
    }

    // The session can finish before the check runs, so either a running session or an already
    // recorded status counts as started.
    void Upload() {
        QTest::mouseClick(form->btnUpload, Qt::LeftButton);
        EXPECT_TRUE(window->SessionRunning() || !window->StatusSeen.empty());
        // WaitForSession blocks until the session ends. processEvents then delivers the UI updates
        // the session queued, so status, gauge and buttons are final before the test checks them.
        window->WaitForSession();
        QApplication::processEvents();
    }

    // The log's lines without their time stamps (everything up to the
    // literal's leading blank after the time).
    std::vector<std::string> LogLiterals() const {
        // Splits the log into CR LF lines and keeps, from each line, the first listed literal
        // found after the line's start, through to the line's end. Lines with none of the literals
        // are dropped.
        std::vector<std::string> literals;
        const std::string text = feed::test::ReadAll(programFolder.File("FtpUpload.log"));
        size_t from = 0;
        while (from < text.size()) {
            size_t end = text.find("\r\n", from);
            if (end == std::string::npos) end = text.size();
            const std::string line = text.substr(from, end - from);
            // The literals follow the long time, whose last field is seconds or a zone.
            for (const char* literal :
                 {" FTP Upload Session Started", " Server: ", " Username: ", " Password: ", " Mode: ", " Path: ",
                  " Filename: ", " Connecting to server...", " Connected", " Logging in...", " Logged in",
                  " Default Directory: ", " Sending file...", " File sent", " Disconnecting...", " Disconnected",
                  " Upload Successful", " Upload Failed", " Unable to connect", " Unable to log in",
                  " Invalid path, filename, or mode"}) {
                const size_t at = line.find(literal);
                // The literal must not be at position 0: a line without a time stamp in front is
                // not counted.
                if (at != std::string::npos && at > 0) {
                    literals.push_back(line.substr(at));
                    break;
                }
            }
            // Skips the CR LF. On a last line without one, `end` is the text's size, so `from`
            // goes past it and the loop ends.
            from = end + 2;
        }
        return literals;
    }

    feed::test::TempDir programFolder;
    feed::test::TempDir home;
    std::unique_ptr<TfrmFtp> window;
    Ui::TfrmFtp* form = nullptr;
};

// The window opens in the "Disconnected" state with View Log disabled and Upload as the default
// button. Its log window carries its own title.
TEST_F(FtpWindowTest, ControlsCarryTheirNamesAndTexts) {
    EXPECT_EQ(window->windowTitle(), "FTP Upload");
    EXPECT_EQ(form->cmbMode->count(), 2);
    EXPECT_EQ(form->cmbMode->itemText(0), "Normal (PORT)");
    EXPECT_EQ(form->cmbMode->itemText(1), "Passive (PASV)");
    EXPECT_EQ(form->cmbProtocol->itemText(1), "FTP with TLS (explicit)");
    EXPECT_EQ(form->edtPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form->lblProgress->text(), "Disconnected");
    EXPECT_FALSE(form->btnViewLog->isEnabled());
    EXPECT_TRUE(form->btnUpload->isDefault());
    EXPECT_NE(window->findChild<QTimer*>("tmrProgress"), nullptr);
    EXPECT_NE(window->LogWindow()->findChild<QPlainTextEdit*>("mmoFtpLog"), nullptr);
    EXPECT_EQ(window->LogWindow()->windowTitle(), "FTP Session Log");
}

// A full upload to the local server passes through every status in order, fills the gauge from 0
// to 100, writes the feed's upload text to pub/feed.xml, and logs each stage with the password
// masked.
TEST_F(FtpWindowTest, ASuccessfulUploadShowsEveryStageAndLogsIt) {
    LocalFtpServer server(home.Path().string());
    // A fixed clock gives the log fixed time stamps for the duration of the test.
    const feed::test::ScopedClock clock(feed::DateTime{2026, 12, 9, 16, 9, 9});
    window->show();
    // The path has blanks on both sides. It is stored as "pub/" in the feed's destination
    // (trimmed, with a slash added), while the log and the global settings show "pub".
    Fill(server.PortText(), kFtpPassword, " pub ");

    Upload();

    const std::vector<QString> statuses = {"Connecting",    "Logging in",   "Sending File",
                                           "Disconnecting", "Disconnected", "Upload Successful"};
    EXPECT_EQ(window->StatusSeen, statuses);
    ASSERT_FALSE(window->GaugeSeen.empty());
    EXPECT_EQ(window->GaugeSeen.front(), 0);
    EXPECT_EQ(window->GaugeSeen.back(), 100);
    // The gauge never goes backwards between its first value, 0, and its last, 100.
    EXPECT_TRUE(std::is_sorted(window->GaugeSeen.begin(), window->GaugeSeen.end()));
    EXPECT_TRUE(window->UploadSucceeded);
    EXPECT_TRUE(form->btnViewLog->isEnabled());
    EXPECT_TRUE(form->btnUpload->isEnabled());

    EXPECT_EQ(feed::test::ReadAll(home.File("pub/feed.xml")), core::CurrentFeed->UploadText());
    const feed::TFTPInfo& stored = core::CurrentFeed->FeedInfo->FeedFtp;
    EXPECT_EQ(stored.Server, "127.0.0.1");
    EXPECT_EQ(stored.Path, "pub/");
    // The mode combo starts on Passive, so "pasv" is stored.
    EXPECT_EQ(stored.Mode, "pasv");

    const std::vector<std::string> expected = {
        " FTP Upload Session Started", " Server: 127.0.0.1", std::string(" Username: ") + kFtpUser,
        " Password: ******", " Mode: pasv", " Path: pub", " Filename: feed.xml", " Connecting to server...",
        " Connected", " Logging in...", " Logged in", " Default Directory: /", " Sending file...", " File sent",
        " Disconnecting...", " Disconnected", " Upload Successful"};
    EXPECT_EQ(LogLiterals(), expected);
    // The password shows as "******" in the log, and its real text appears nowhere in the file.
    EXPECT_EQ(feed::test::ReadAll(programFolder.File("FtpUpload.log")).find(kFtpPassword), std::string::npos);

    // The log window shows the file.
    window->LogWindow()->ModalScript = [](TfrmFtpLog& log) {
        EXPECT_TRUE(log.Form()->mmoFtpLog->toPlainText().contains(" Upload Successful"));
    };
    QTest::mouseClick(form->btnViewLog, Qt::LeftButton);

    // Closing right after a success keeps the values without asking.
    QTest::mouseClick(form->btnClose, Qt::LeftButton);
    EXPECT_TRUE(window->dlgMessage->shown.empty());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(core::Settings->LastFtpServer, "127.0.0.1");
    EXPECT_EQ(core::Settings->LastFtpUsername, kFtpUser);
    EXPECT_EQ(core::Settings->LastFtpPassword, kFtpPassword);
    EXPECT_EQ(core::Settings->LastFtpPath, "pub");
}

// A failing upload. `refusedPort` uses a loopback port nothing listens on instead of the server's.
// `status` is the last status shown and `logLine` the last log literal.
struct FailureCase {
    const char* name;
    bool refusedPort;
    const char* password;
    const char* path;
    const char* status;
    const char* logLine;
};

// gtest prints a parameter through PrintTo, so a failing case is reported by its name instead of
// its bytes.
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

const FailureCase kFailureCases[] = {
    {"WrongPassword", false, "wrong", "pub/", "Unable to log in", " Unable to log in"},
    {"RefusedPort", true, kFtpPassword, "pub/", "Unable to connect", " Unable to connect"},
    {"MissingFolder", false, kFtpPassword, "missing/", "Invalid path or filename", " Invalid path, filename, or mode"},
};

class FtpWindowFailureTest : public FtpWindowTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(FtpWindowFailureTest, ShowsTheStageReachedAndStaysUsable) {
    const FailureCase& c = GetParam();
    LocalFtpServer server(home.Path().string());
    window->show();
    // Only the refused-port case points away from the running server, so the connection itself
    // fails.
    Fill(c.refusedPort ? std::to_string(feed::test::ClosedLoopbackPort()) : server.PortText(), c.password, c.path);

    Upload();

    EXPECT_EQ(window->StatusSeen.back(), c.status);
    EXPECT_FALSE(window->UploadSucceeded);
    const std::vector<std::string> log = LogLiterals();
    ASSERT_GE(log.size(), 2u);
    // Every failure logs " Upload Failed" and then the reason as the last line.
    EXPECT_EQ(log[log.size() - 2], " Upload Failed");
    EXPECT_EQ(log.back(), c.logLine);
    EXPECT_TRUE(form->btnUpload->isEnabled());
    EXPECT_TRUE(form->btnViewLog->isEnabled());
    // After a failure the gauge is disabled, while Upload and View Log can be used again.
    EXPECT_FALSE(form->gagFtpProgress->isEnabled());
    EXPECT_FALSE(fs::exists(home.Path() / "pub" / "feed.xml"));

    // A second try with the right values goes through.
    Fill(server.PortText(), kFtpPassword, "pub/");
    Upload();
    EXPECT_EQ(window->StatusSeen.back(), "Upload Successful");
}

INSTANTIATE_TEST_SUITE_P(Server, FtpWindowFailureTest, testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// `answer` is queued for the save question. `closes` and `stores` give the expected outcome: Yes
// saves and closes, No closes without saving, Cancel keeps the window open and saves nothing.
struct CloseCase {
    const char* name;
    TMsgResult answer;
    bool closes;
    bool stores;
};

void PrintTo(const CloseCase& c, std::ostream* out) { *out << c.name; }

const CloseCase kCloseCases[] = {
    {"Yes", TMsgResult::Yes, true, true},
    {"No", TMsgResult::No, true, false},
    {"Cancel", TMsgResult::Cancel, false, false},
};

class FtpWindowCloseTest : public FtpWindowTest, public testing::WithParamInterface<CloseCase> {};

TEST_P(FtpWindowCloseTest, ChangedFieldsAreOfferedForSaving) {
    const CloseCase& c = GetParam();
    window->show();
    // Changing the server and switching to Normal (PORT) makes the fields differ from what the
    // window showed, so Close asks about saving.
    form->edtFtpServer->SetText("ftp.example.com");
    form->cmbMode->setCurrentIndex(0);
    window->dlgMessage->QueueAnswer(c.answer);

    QTest::mouseClick(form->btnClose, Qt::LeftButton);

    ASSERT_EQ(window->dlgMessage->shown.size(), 1u);
    EXPECT_EQ(window->dlgMessage->shown[0].Text,
              "You have made changes to the FTP settings. Do you want to save them before closing?");
    EXPECT_EQ(window->dlgMessage->shown[0].Buttons, TMsgButtons::YesNoCancel);
    EXPECT_EQ(window->isVisible(), !c.closes);
    EXPECT_EQ(core::Settings->LastFtpServer, c.stores ? "ftp.example.com" : "");
    // Index 0 is stored as "port". Unsaved, the setting keeps its "pasv" value.
    EXPECT_EQ(core::Settings->LastFtpMode, c.stores ? "port" : "pasv");
    EXPECT_EQ(core::CurrentFeed->FeedInfo->FeedFtp.Server, c.stores ? "ftp.example.com" : "");
    // The window's width goes into the FTP place only when the window actually closes.
    if (c.closes) {
        EXPECT_EQ(core::Settings->FtpPlace.Width, window->width());
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, FtpWindowCloseTest, testing::ValuesIn(kCloseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The server stalls during the transfer. The window's own stall limit is raised to 30 seconds, so
// only closing can end the session here.
TEST_F(FtpWindowTest, ClosingDuringASessionAsksAndStopsItWithinASecond) {
    LocalFtpServer server(home.Path().string(), {"--stall"});
    window->SessionOptions.StallSeconds = 30;
    window->show();
    Fill(server.PortText(), kFtpPassword, "pub/");
    QTest::mouseClick(form->btnUpload, Qt::LeftButton);
    ASSERT_TRUE(window->SessionRunning());
    EXPECT_FALSE(form->btnUpload->isEnabled());
    // Wait until the transfer has begun.
    for (int i = 0; i < 100 && !fs::exists(home.Path() / "pub" / ".feed.xml.part"); ++i) QTest::qWait(50);

    // "No" keeps the session and the window.
    window->dlgMessage->QueueAnswer(TMsgResult::No);
    // reject() runs the same closing path as Escape. Answering No keeps both the window and the
    // running session.
    window->reject();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->SessionRunning());

    window->dlgMessage->QueueAnswer(TMsgResult::Yes);
    const auto asked = std::chrono::steady_clock::now();
    window->reject();
    // Stopping must come back within 2 seconds even though the server is stalled and the stall
    // limit is 30 seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(2000));
    ASSERT_EQ(window->dlgMessage->shown.size(), 2u);
    EXPECT_EQ(window->dlgMessage->shown[1].Text, "An upload is running. Stop it?");
    EXPECT_FALSE(window->SessionRunning());
    EXPECT_FALSE(window->isVisible());
    // A stopped session ends on the same status as a bad path, and no final feed.xml is written.
    EXPECT_EQ(window->StatusSeen.back(), "Invalid path or filename");
    EXPECT_FALSE(fs::exists(home.Path() / "pub" / "feed.xml"));
}

// The fields come from the feed's destination when the window is shown. The values shown become
// the snapshot that Close compares against, so closing without edits asks nothing.
TEST_F(FtpWindowTest, ShowingFillsTheFieldsFromTheDestinationsAndTakesTheSnapshot) {
    feed::TFeedInfo& info = *core::CurrentFeed->FeedInfo;
    info.FeedFtp.Server = "feeds.example.com";
    info.FeedFtp.Username = "me";
    info.FeedFtp.Password = "pw";
    info.FeedFtp.Mode = "port";
    info.FeedFtp.Path = "htdocs/";
    // The local file's name without its folder, with blanks replaced by dashes, becomes
    // "my-daily-news.xml".
    info.LocalFile = "/home/me/my daily news.xml";
    core::CurrentFeed->Channel->Image->Url = "http://example.com/img/logo.png";

    // Feed mode: the feed destination, and the local file name with dashes.
    window->FtpImageMode = false;
    window->ModalScript = [this](TfrmFtp& w) {
        EXPECT_EQ(w.Form()->edtFtpServer->Text(), "feeds.example.com");
        EXPECT_EQ(w.Form()->cmbMode->currentIndex(), 0);
        EXPECT_EQ(w.Form()->edtPath->Text(), "htdocs/");
        EXPECT_EQ(w.Form()->edtFilename->Text(), "my-daily-news.xml");
        // Nothing differs from the snapshot, so no save question is shown.
        w.btnCloseClick();  // nothing changed: no question
        EXPECT_TRUE(window->dlgMessage->shown.empty());
    };
    window->ShowModal();

    // Image mode without an image server: the feed destination's values and
    // the image address's file name.
    window->FtpImageMode = true;
    window->ModalScript = [](TfrmFtp& w) {
        EXPECT_EQ(w.Form()->edtFtpServer->Text(), "feeds.example.com");
        EXPECT_EQ(w.Form()->edtUsername->Text(), "me");
        EXPECT_EQ(w.Form()->edtPassword->text(), "pw");
        EXPECT_EQ(w.Form()->edtPath->Text(), "htdocs/");
        EXPECT_EQ(w.Form()->edtFilename->Text(), "logo.png");
    };
    window->ShowModal();
    EXPECT_FALSE(window->isVisible());
}

// Leaving the path field trims it and appends a slash ("  htdocs " becomes "htdocs/"). Leaving the
// file name field only trims it.
TEST_F(FtpWindowTest, LeavingPathTrimsItAndAddsTheSlash) {
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    form->edtPath->SetText("  htdocs ");
    form->edtPath->setFocus();
    form->edtFilename->SetText(" feed.xml  ");
    form->edtFilename->setFocus();
    // Each processEvents lets the focus-out handling of the field just left run before focus moves
    // again.
    QApplication::processEvents();
    form->edtFtpServer->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(form->edtPath->Text(), "htdocs/");
    EXPECT_EQ(form->edtFilename->Text(), "feed.xml");
}

// The question about an unknown SSH host key reaches the user from the
// session's thread and its answer goes back; an accepted key is not asked
// about again.
TEST_F(FtpWindowTest, AnUnknownSftpHostKeyIsAskedAboutOnce) {
    // SFTP needs a local sshd, so without one the test is skipped instead of failing.
    if (!feed::test::HaveSshd()) GTEST_SKIP() << "sshd is not installed (Debian package openssh-server): SFTP not tested";
    feed::test::TempDir keys;
    feed::test::LocalSshServer server(keys.Path().string());
    const feed::test::ScopedClock clock(feed::DateTime{2026, 12, 9, 16, 9, 9});
    // An empty known-hosts file makes the server's host key unknown to the session.
    feed::test::WriteAll(keys.File("known_hosts"), "");
    window->SessionOptions.KnownHostsFile = keys.File("known_hosts");
    window->SessionOptions.SshKeyFile = server.ClientKey();
    window->show();
    Fill(server.PortText(), "", QString::fromStdString((home.Path() / "pub").string()));
    form->edtUsername->SetText(QString::fromStdString(server.User()));
    // Index 2 is the SFTP protocol, stored as "sftp" (checked below).
    form->cmbProtocol->setCurrentIndex(2);
    // Only one answer is queued for two uploads: the second upload must not ask, since a question
    // with no answer left would also show up in `shown`.
    window->dlgMessage->QueueAnswer(TMsgResult::Yes);

    Upload();
    Upload();

    EXPECT_EQ(window->StatusSeen.back(), "Upload Successful");
    ASSERT_EQ(window->dlgMessage->shown.size(), 1u);
    EXPECT_TRUE(window->dlgMessage->shown[0].Text.contains(QString::fromStdString(server.HostKeyFingerprint())));
    EXPECT_EQ(window->dlgMessage->shown[0].Buttons, TMsgButtons::YesNo);
    EXPECT_EQ(feed::test::ReadAll(home.File("pub/feed.xml")), core::CurrentFeed->UploadText());
    EXPECT_EQ(core::CurrentFeed->FeedInfo->FeedFtp.Protocol, "sftp");
    // The accepted key is recorded in the program folder's known_hosts under the "[host]:port"
    // form.
    EXPECT_NE(feed::test::ReadAll(programFolder.File("known_hosts")).find("[127.0.0.1]:" + server.PortText()),
              std::string::npos);
}

}  // namespace
}  // namespace tools_test
