// The main window's publishing commands: Feed > Upload, Image > Upload and
// View > FTP Log.

#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <string>

#include "MainWindowFixture.h"
#include "TfrmFtp.h"
#include "TfrmFtpLog.h"
#include "feed/FeedModel.h"
#include "support/LocalFtpServer.h"
#include "ui/TextField.h"
#include "ui_TfrmFtp.h"
#include "ui_TfrmFtpLog.h"

namespace main_test {
namespace {

// Its image URL ends in logo.png, which Image > Upload offers as the remote name. It has every
// part the upload check looks at, including one item, so Feed > Upload asks nothing.
const std::string kComplete =
    "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>News</title><link>http://example.com/</link>"
    "<description>Daily</description><image><url>http://example.com/logo.png</url><title>Logo</title>"
    "<link>http://example.com/</link></image><item><title>One</title></item></channel></rss>";
// It has no image and no item, so Feed > Upload shows a box about the missing fields before any
// FTP window.
const std::string kWithoutItems =
    "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>News</title><link>http://example.com/</link>"
    "<description>Daily</description></channel></rss>";

class MainUploadTest : public MainWindowTest {
protected:
    // Runs one command with the FTP window's modal showing replaced by a script. The script counts
    // each showing and, when imageMode is given, records whether the window was in image mode. It
    // returns how many times the window would have appeared.
    int FtpShowings(std::function<void()> command, bool* imageMode = nullptr) {
        int showings = 0;
        window->FtpWindow()->ModalScript = [&](TfrmFtp& ftp) {
            ++showings;
            if (imageMode) *imageMode = ftp.FtpImageMode;
        };
        command();
        return showings;
    }
};

TEST_F(MainUploadTest, FeedUploadAsksAboutMissingFieldsBeforeTheWindow) {
    ShowFeedText(kWithoutItems);
    // Answering No to the missing-fields question stops the command, so the FTP window is never
    // shown.
    window->dlgMessage->QueueAnswer(TMsgResult::No);
    EXPECT_EQ(FtpShowings([&] { window->mnuFeedUploadClick(); }), 0);
    ASSERT_EQ(window->dlgMessage->shown.size(), 1u);
    EXPECT_TRUE(window->dlgMessage->shown[0].Text.endsWith("Would you like to continue anyways?"));

    window->dlgMessage->QueueAnswer(TMsgResult::Yes);
    // It starts true, so the later false can only come from the script reading FtpImageMode.
    bool imageMode = true;
    EXPECT_EQ(FtpShowings([&] { window->mnuFeedUploadClick(); }, &imageMode), 1);
    EXPECT_FALSE(imageMode);
}

TEST_F(MainUploadTest, ACompleteFeedOpensTheWindowAtOnce) {
    ShowFeedText(kComplete);
    EXPECT_EQ(FtpShowings([&] { window->mnuFeedUploadClick(); }), 1);
    EXPECT_TRUE(window->dlgMessage->shown.empty());
    // Opening the upload window from the Feed menu also brings the Feeds page forward.
    EXPECT_EQ(form->pgcMain->currentWidget(), form->tabFeeds);
}

// Image > Upload sends the picture shown, encoded as the remote name says.
TEST_F(MainUploadTest, ImageUploadSendsTheShownPictureInTheFormatOfTheName) {
    feed::test::TempDir home;
    // A local FTP server rooted in its own temporary folder receives the upload, so the sent file
    // can be read back from disk afterwards.
    feed::test::LocalFtpServer server(home.Path().string());
    ShowFeedText(kComplete);
    // A picture opened from a file is the one shown.
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const std::string file = (folder.Path() / "red.png").string();
    ASSERT_TRUE(picture.save(QString::fromStdString(file), "PNG"));
    window->dlgOpen->QueueAnswer(QString::fromStdString(file));
    window->mnuImageOpenClick();
    ASSERT_FALSE(window->Image().Picture().isNull());
    window->dlgMessage->shown.clear();

    TfrmFtp* ftp = window->FtpWindow();
    // Short limits keep a failed connection from stalling the test for long.
    ftp->SessionOptions.ConnectTimeoutSeconds = 5;
    ftp->SessionOptions.StallSeconds = 2;
    bool imageMode = false;
    ftp->ModalScript = [&](TfrmFtp& w) {
        imageMode = w.FtpImageMode;
        EXPECT_EQ(w.Form()->edtFilename->Text(), "logo.png");
        w.Form()->edtFilename->SetText("logo.jpg");  // the opened PNG goes out as JPEG
        w.Form()->edtFtpServer->SetText("127.0.0.1");
        w.Form()->edtPort->setText(QString::fromStdString(server.PortText()));
        w.Form()->edtUsername->SetText(feed::test::kFtpUser);
        w.Form()->edtPassword->setText(feed::test::kFtpPassword);
        QTest::mouseClick(w.Form()->btnUpload, Qt::LeftButton);
        // The click starts the session; waiting here makes the progress label show the finished
        // result.
        w.WaitForSession();
        EXPECT_EQ(w.Form()->lblProgress->text(), "Upload Successful");
    };
    window->mnuImageUploadClick();

    EXPECT_TRUE(imageMode);
    EXPECT_EQ(form->pgcMain->currentWidget(), form->tabImages);
    const std::string sent = feed::test::ReadAll(home.File("logo.jpg"));
    ASSERT_GE(sent.size(), 3u);
    // JPEG data begins with the bytes FF D8 FF, so this shows the picture was re-encoded for the
    // .jpg name rather than sent as the opened PNG.
    EXPECT_EQ(sent.substr(0, 3), std::string("\xFF\xD8\xFF", 3));
    QImage received;
    ASSERT_TRUE(received.loadFromData(QByteArray::fromStdString(sent)));
    EXPECT_EQ(received.size(), QSize(8, 6));
    // The server typed into the window is kept in the feed's image FTP settings.
    EXPECT_EQ(core::CurrentFeed->FeedInfo->ImageFtp.Server, "127.0.0.1");
}

TEST_F(MainUploadTest, ViewFtpLogShowsTheLastSessionsLog) {
    // The log file sits in the program folder, and its text is what the log window shows.
    feed::test::WriteAll((folder.Path() / "FtpUpload.log").string(), "12/13/26 9:00:00 AM UTC FTP Upload Session Started\r\n");
    QString shown;
    window->FtpWindow()->LogWindow()->ModalScript = [&](TfrmFtpLog& log) {
        shown = log.Form()->mmoFtpLog->toPlainText();
    };
    window->mnuViewFtpLogClick();
    EXPECT_TRUE(shown.contains("FTP Upload Session Started"));
}

}  // namespace
}  // namespace main_test
