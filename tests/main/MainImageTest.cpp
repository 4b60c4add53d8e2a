// The image page on the real window: pictures downloaded from a real local
// server, opened and saved as files, scaled, resized, rotated, flipped and
// cropped; the fields, the view and the crop mark.
#include <QPixmap>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <chrono>
#include <memory>

#include "MainWindowFixture.h"
#include "feed/LocalHttpServer.h"
#include "ui/ImageOps.h"
#include "ui/TextField.h"
#include "../support/CaseNames.h"

namespace main_test {
namespace {
using test_support::operator<<;

using feed::test::CaseName;
using feed::test::ReadAll;
using feed::test::WriteAll;

// A picture of a few colours, so GIF, PNG and BMP keep every pixel.
QImage Pattern(int width, int height) {
    // The colour index (x*3 + y*7) % 5 changes from one pixel to the next: (0,0) is red, (1,0) is
    // index 3 and (0,1) is index 2. A flip, turn or crop therefore changes the pattern, and with
    // only five colours a palette format such as GIF still stores every pixel exactly.
    static const QRgb kColours[] = {qRgb(255, 0, 0), qRgb(0, 128, 0), qRgb(0, 0, 255), qRgb(250, 250, 250),
                                    qRgb(17, 34, 51)};
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, kColours[(x * 3 + y * 7) % 5]);
    return image;
}

// Both images are converted to RGB32 before comparing, so a palette image read from a GIF can
// equal the RGB32 pattern. Sizes are compared first.
bool SamePixels(const QImage& a, const QImage& b) {
    return a.size() == b.size() &&
           a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

// The format is detected from the bytes themselves; bytes that are no picture give a null image.
QImage DecodeAny(const std::string& bytes) {
    QImage image;
    image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
    return image;
}

// The feed's own width and height are 88 and 31. Tests check that these stay when no picture can
// be decoded. An empty url gives a feed with no download to wait for.
std::string FeedWithImage(const std::string& url) {
    return "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>News</title>"
           "<link>http://example.com/</link><description>All the news</description>"
           "<image><url>" + url + "</url><title>Logo</title><link>http://example.com/</link>"
           "<width>88</width><height>31</height><description>Our logo</description></image>"
           "</channel></rss>";
}

// Description and pattern pairs separated by "|", expected unchanged in both the open and the save
// dialog.
const char* const kFilter = "GIF files (*.gif)|*.gif|JPEG files (*.jpg)|*.jpg|PNG files (*.png)|*.png|All files (*.*)|*.*";
const char* const kOfferText =
    "The image for this feed is larger than the recommended size. Would you like it automatically scaled down?";

// The pictures the local server hands out and the tests open as files.
struct Pictures {
    feed::test::TempDir dir;
    // All files are written once for the suite: the same 40 by 30 pattern in three formats, plus
    // larger pictures sized for the scale-down and resize cases.
    Pictures() {
        auto write = [this](const char* name, const QImage& image, ui::ImageFileType type) {
            WriteAll(dir.File(name), ui::EncodeImage(image, type));
        };
        write("logo.png", Pattern(40, 30), ui::ImageFileType::Png);
        write("logo.gif", Pattern(40, 30), ui::ImageFileType::Gif);
        write("logo.jpg", Pattern(40, 30), ui::ImageFileType::Jpeg);
        // JPEG data under a .jpeg ending, for the download case whose name says such a name is
        // read as GIF.
        write("photo.jpeg", Pattern(40, 30), ui::ImageFileType::Jpeg);
        write("big.png", Pattern(60, 50), ui::ImageFileType::Png);
        write("wide.png", Pattern(200, 100), ui::ImageFileType::Png);
        write("square.png", Pattern(300, 300), ui::ImageFileType::Png);
        // 144 by 400 and 88 by 31 are exactly the RSS maximum and recommended image sizes, so
        // resizing to them reports that nothing needs doing.
        write("maximum.png", Pattern(144, 400), ui::ImageFileType::Png);
        write("recommended.png", Pattern(88, 31), ui::ImageFileType::Png);
        // A .png name over bytes that are no picture, so opening it must fail.
        WriteAll(dir.File("text.png"), "no picture at all");
    }
    std::string Path(const char* name) const { return dir.File(name); }
    std::string Bytes(const char* name) const { return ReadAll(dir.File(name)); }
};

class ImagePageTest : public MainWindowTest {
protected:
    // One server for the suite serves the picture folder; it is deleted before the folder it was
    // built on.
    static void SetUpTestSuite() {
        pictures = new Pictures;
        server = new feed::test::LocalHttpServer(pictures->dir.Path().string());
    }
    static void TearDownTestSuite() {
        delete server;
        delete pictures;
        server = nullptr;
        pictures = nullptr;
    }

    // The channel image of the feed currently shown; the tests assume the feed has one.
    feed::TFeedImage& Image() { return *core::CurrentFeed->Channel->Image; }

    // Shows a feed whose image lives at `url` and waits for its download to end.
    void ShowImageFeed(const std::string& url) {
        ShowFeedText(FeedWithImage(url));
        WaitForDownloads();
    }

    // True once no download runs and the view's hourglass is gone.
    bool WaitForDownloads() {
        // Both conditions are needed: the counter can reach zero before the view has taken away
        // its wait cursor.
        return WaitFor([&] {
            return window->Image().ImageDownloadsRunning() == 0 && form->mcmImage->cursor().shape() != Qt::WaitCursor;
        });
    }

    // Opens a picture file as the user does, declining any scale-down, and
    // forgets the boxes shown.
    void OpenPicture(const char* name) {
        // The fake open dialog returns the queued path. With no Yes queued for the message dialog,
        // a scale-down offer is answered as declined.
        window->dlgOpen->QueueAnswer(QString::fromStdString(pictures->Path(name)));
        window->Image().OpenImageFile();
        ASSERT_FALSE(window->Image().Picture().isNull()) << name;
        // Forgetting the boxes and the changed flag lets each test check only what its own steps
        // caused.
        window->dlgMessage->shown.clear();
        core::FeedChanged = false;
    }

    void ShowImagesTab() {
        ShowWindow();
        form->pgcMain->setCurrentWidget(form->tabImages);
    }

    void ShowEditorPage(QWidget* page) {
        form->pgcImage->setCurrentWidget(form->tabImagesEditor);
        form->pgcImageEditor->setCurrentWidget(page);
    }

    // Types into a field and commits it with Enter.
    void Enter(TRichField* field, const QString& text) {
        // The focus goes to the field first so that Return reaches it; Return is what commits the
        // text.
        field->setFocus();
        field->SetText(text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    std::vector<QString> MessageTexts() const {
        std::vector<QString> texts;
        for (const auto& shown : window->dlgMessage->shown) texts.push_back(shown.Text);
        return texts;
    }

    // The model's size and all four size fields, the current ones and the new-size ones, must show
    // the same numbers.
    void ExpectSizeShown(const QString& width, const QString& height) {
        EXPECT_EQ(Image().Width, width.toStdString());
        EXPECT_EQ(Image().Height, height.toStdString());
        EXPECT_EQ(form->edtImageWidth->Text(), width);
        EXPECT_EQ(form->edtImageHeight->Text(), height);
        EXPECT_EQ(form->edtNewImageWidth->Text(), width);
        EXPECT_EQ(form->edtNewImageHeight->Text(), height);
    }

    static Pictures* pictures;
    static feed::test::LocalHttpServer* server;
};

// The static members are defined out of class here, unlike the inline ones of the enclosure
// fixture.
Pictures* ImagePageTest::pictures = nullptr;
feed::test::LocalHttpServer* ImagePageTest::server = nullptr;

// --- Downloads ----------------------------------------------------------------------------

struct DownloadCase {
    const char* name;
    const char* file;
    // The ImageFormat code expected in the model after the download.
    uint8_t format;
    // Whether the downloaded bytes decode into the 40 by 30 picture.
    bool shown;
};

class ImageDownloadTest : public ImagePageTest, public testing::WithParamInterface<DownloadCase> {};

TEST_P(ImageDownloadTest, ThePictureArrivesByTheFormatOfItsAddress) {
    const DownloadCase& c = GetParam();
    ShowImageFeed(server->Url(std::string("/file/") + c.file));

    EXPECT_EQ(Image().ImageData, pictures->Bytes(c.file));
    EXPECT_EQ(Image().ImageFormat, c.format);
    // A download alone never marks the feed as changed.
    EXPECT_FALSE(core::FeedChanged);
    if (c.shown) {
        EXPECT_EQ(window->Image().Picture().size(), QSize(40, 30));
        EXPECT_FALSE(form->mcmImage->pixmap().isNull());
        ExpectSizeShown("40", "30");
    } else {
        // Read with the wrong decoder: nothing is shown and the sizes stay.
        EXPECT_TRUE(window->Image().Picture().isNull());
        EXPECT_TRUE(form->mcmImage->pixmap().isNull());
        EXPECT_EQ(Image().Width, "88");
        EXPECT_EQ(form->edtImageWidth->Text(), "88");
    }
    EXPECT_TRUE(window->dlgMessage->shown.empty());
}

// A GIF is stored with the Other format code, since only PNG and JPEG have codes of their own
// here. photo.jpeg gets the same Other code and, per the case name, is decoded as GIF, so nothing
// is shown.
INSTANTIATE_TEST_SUITE_P(Image, ImageDownloadTest,
                         testing::Values(DownloadCase{"Png", "logo.png", feed::kImageFormatPng, true},
                                         DownloadCase{"Jpg", "logo.jpg", feed::kImageFormatJpeg, true},
                                         DownloadCase{"Gif", "logo.gif", feed::kImageFormatOther, true},
                                         DownloadCase{"JpegNameIsReadAsGif", "photo.jpeg", feed::kImageFormatOther,
                                                      false}),
                         CaseName<DownloadCase>);

TEST_F(ImagePageTest, AFailedDownloadShowsNothingAndTheCursorComesBack) {
    // The three failures are a 404 status, a file the server lacks, and a loopback port with
    // nothing listening. In each, the picture and data stay empty, the format becomes None and no
    // box is shown.
    for (const std::string& url :
         {server->Url("/status/404"), server->Url("/file/missing.png"),
          "http://127.0.0.1:" + std::to_string(feed::test::ClosedLoopbackPort()) + "/logo.png"}) {
        SCOPED_TRACE(url);
        ShowFeedText(FeedWithImage(url));
        ASSERT_TRUE(WaitForDownloads());
        EXPECT_TRUE(window->Image().Picture().isNull());
        EXPECT_TRUE(Image().ImageData.empty());
        EXPECT_EQ(Image().ImageFormat, feed::kImageFormatNone);
        EXPECT_EQ(Image().Width, "88");
        EXPECT_TRUE(window->dlgMessage->shown.empty());
    }
}

// The first download is still held back when the new address is entered. Only the picture of the
// address that is current at the end may be kept.
TEST_F(ImagePageTest, OnlyThePictureOfTheCurrentAddressIsShownAndKept) {
    ShowImagesTab();
    ShowFeedText(FeedWithImage(server->Url("/slow/1/file/big.png")));
    // The address changes while the slow picture is still on its way.
    Enter(form->edtImageUrl, QString::fromStdString(server->Url("/file/logo.png")));
    EXPECT_TRUE(core::FeedChanged);
    ASSERT_TRUE(WaitForDownloads());

    EXPECT_EQ(Image().Url, server->Url("/file/logo.png"));
    EXPECT_EQ(Image().ImageData, pictures->Bytes("logo.png"));
    EXPECT_EQ(window->Image().Picture().size(), QSize(40, 30));
    ExpectSizeShown("40", "30");
}

// The address that replaces the slow one fails. The slow picture arrives later but must be
// dropped, so the sizes stay 88 by 31 from the feed.
TEST_F(ImagePageTest, ASlowPictureOvertakenByAnAddressThatFailsIsNeverShown) {
    ShowImagesTab();
    ShowFeedText(FeedWithImage(server->Url("/slow/1/file/big.png")));
    Enter(form->edtImageUrl, QString::fromStdString(server->Url("/status/404")));
    ASSERT_TRUE(WaitForDownloads());

    EXPECT_TRUE(window->Image().Picture().isNull());
    EXPECT_TRUE(form->mcmImage->pixmap().isNull());
    EXPECT_TRUE(Image().ImageData.empty()) << "the slow picture came for an address no longer the image's";
    EXPECT_EQ(Image().Width, "88");
    EXPECT_EQ(form->edtImageWidth->Text(), "88");
}

// The second address is entered while the first download may still run. The test expects the
// downloads to run one after the other and the later one to win: 60 by 50.
TEST_F(ImagePageTest, TwoQuickAddressChangesAreFetchedInTurn) {
    ShowImagesTab();
    ShowFeedText(FeedWithImage(server->Url("/file/logo.png")));
    Enter(form->edtImageUrl, QString::fromStdString(server->Url("/slow/1/file/big.png")));
    ASSERT_TRUE(WaitForDownloads());
    // The later request waited for the first and fetched the address current at its turn.
    EXPECT_EQ(Image().ImageData, pictures->Bytes("big.png"));
    EXPECT_EQ(window->Image().Picture().size(), QSize(60, 50));
    ExpectSizeShown("60", "50");
}

TEST_F(ImagePageTest, AnAddressReplacedByTheSameTextStartsNoDownload) {
    ShowImagesTab();
    ShowImageFeed(server->Url("/file/logo.png"));
    // The spaces around the same address are trimmed away, so the text equals the stored address.
    // No download starts, and the feed is not marked changed.
    Enter(form->edtImageUrl, QString::fromStdString("  " + server->Url("/file/logo.png") + " "));
    EXPECT_EQ(window->Image().ImageDownloadsRunning(), 0);
    EXPECT_FALSE(core::FeedChanged);
    EXPECT_EQ(form->edtImageUrl->Text().toStdString(), server->Url("/file/logo.png"));
    EXPECT_EQ(window->Image().Picture().size(), QSize(40, 30));
}

// A plain download never offers the scale-down, while a re-download does. Yes shrinks 200 by 100
// to 144 by 72, keeping the 2:1 shape within the 144 width limit, and stores the result as BMP
// bytes ("BM").
TEST_F(ImagePageTest, ReDownloadOffersTheScaleDownWhenThePictureArrives) {
    ShowImagesTab();
    ShowImageFeed(server->Url("/file/wide.png"));
    EXPECT_TRUE(window->dlgMessage->shown.empty());  // a plain download asks nothing
    ExpectSizeShown("200", "100");

    window->dlgMessage->QueueAnswer(TMsgResult::Yes);
    window->mnuImageReDownloadClick();
    ASSERT_TRUE(WaitForDownloads());
    ASSERT_EQ(window->dlgMessage->shown.size(), 1u);
    EXPECT_EQ(window->dlgMessage->shown[0].Kind, TMsgKind::Warning);
    EXPECT_EQ(window->dlgMessage->shown[0].Buttons, TMsgButtons::YesNo);
    EXPECT_EQ(window->dlgMessage->shown[0].Text, kOfferText);
    EXPECT_EQ(window->Image().Picture().size(), QSize(144, 72));
    ExpectSizeShown("144", "72");
    EXPECT_EQ(Image().ImageData.substr(0, 2), "BM");
    EXPECT_EQ(DecodeAny(Image().ImageData).size(), QSize(144, 72));
    EXPECT_EQ(Image().ImageFormat, feed::kImageFormatPng);
    EXPECT_TRUE(core::FeedChanged);
    // The flag that asks for the offer is cleared once the re-downloaded picture has been handled.
    EXPECT_FALSE(core::ScaleAfterDownload);
}

TEST_F(ImagePageTest, ClosingTheWindowWaitsForRunningDownloadsOnly) {
    ShowFeedText(FeedWithImage(server->Url("/slow/1/file/logo.png")));
    // One download comes from showing the feed and two from these calls, three in all. The later
    // ones wait their turn behind the slow one.
    window->Image().FillImagePage();  // a second download waits for its turn
    window->Image().FillImagePage();
    EXPECT_EQ(window->Image().ImageDownloadsRunning(), 3);
    // Destroying the window must wait for the downloads. The busy flag is read under the same lock
    // the downloads use.
    window.reset();
    std::lock_guard lock(core::ImageLock);
    EXPECT_FALSE(core::ImageDownloadBusy);
}

TEST_F(ImagePageTest, ClosingTheWindowGivesUpARequestUnderWay) {
    // The server would hold this answer for 30 seconds. Closing must give it up, so the check
    // allows 20 seconds.
    ShowFeedText(FeedWithImage(server->Url("/slow/30/file/logo.png")));
    ASSERT_EQ(window->Image().ImageDownloadsRunning(), 1);
    const auto start = std::chrono::steady_clock::now();
    window.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << "not the server's 30 s";
    std::lock_guard lock(core::ImageLock);
    EXPECT_FALSE(core::ImageDownloadBusy);
}

// --- Opening and saving files ---------------------------------------------------------------

TEST_F(ImagePageTest, OpeningAFileShowsItAndRemembersTheFolder) {
    // With both remembered folders cleared, the open dialog starts in the program folder and
    // suggests the feed's local image file name.
    core::Settings->LastImageOpenPath.clear();
    core::Settings->LastImageSavePath.clear();
    core::CurrentFeed->FeedInfo->LocalImageFile = "logo.gif";
    Image().Url = "http://example.com/logo.gif";
    window->dlgOpen->QueueAnswer(QString::fromStdString(pictures->Path("logo.png")));
    window->mnuImageOpenClick();

    ASSERT_EQ(window->dlgOpen->shown.size(), 1u);
    const auto& dialog = window->dlgOpen->shown[0];
    EXPECT_EQ(dialog.Title, "Open file");
    EXPECT_EQ(dialog.Folder.toStdString(), core::ProgramFolder());
    EXPECT_EQ(dialog.FileName, "logo.gif");
    EXPECT_EQ(dialog.Filter, kFilter);

    // The folder of the opened file, with a trailing "/", becomes both remembered folders, because
    // the save folder was empty.
    const std::string folderOfFile = pictures->dir.Path().string() + "/";
    EXPECT_EQ(core::Settings->LastImageOpenPath, folderOfFile);
    EXPECT_EQ(core::Settings->LastImageSavePath, folderOfFile);
    EXPECT_EQ(Image().ImageData, pictures->Bytes("logo.png"));
    EXPECT_EQ(Image().ImageFormat, feed::kImageFormatPng);
    EXPECT_TRUE(SamePixels(window->Image().Picture(), Pattern(40, 30)));
    EXPECT_EQ(Image().Width, "40");
    EXPECT_EQ(form->edtImageHeight->Text(), "30");
    // Opening a file replaces the picture and its sizes but leaves the address unchanged, and it
    // does not mark the feed changed by itself; the box reminds the user to save or upload
    // instead.
    EXPECT_EQ(Image().Url, "http://example.com/logo.gif");
    EXPECT_FALSE(core::FeedChanged);
    ASSERT_EQ(window->dlgMessage->shown.size(), 1u);
    EXPECT_EQ(window->dlgMessage->shown[0].Kind, TMsgKind::Information);
    EXPECT_EQ(window->dlgMessage->shown[0].Text, "Don't forget to save or upload the new image");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The next time the dialog starts in that folder; a save folder already chosen stays.
    core::Settings->LastImageSavePath = "/elsewhere/";
    window->dlgOpen->QueueAnswer(QString::fromStdString(pictures->Path("big.png")));
    window->Image().OpenImageFile();
    EXPECT_EQ(window->dlgOpen->shown[1].Folder.toStdString(), folderOfFile);
    EXPECT_EQ(core::Settings->LastImageSavePath, "/elsewhere/");
    EXPECT_EQ(window->Image().Picture().size(), QSize(60, 50));
}

TEST_F(ImagePageTest, DialogsStartInTheRememberedFolderWhileItExists) {
    // At the start the remembered open folder is the program folder's Feeds folder, without a
    // trailing "/".
    const std::string feeds = core::ProgramFolder() + "Feeds";
    ASSERT_EQ(core::Settings->LastImageOpenPath, feeds);
    // No answer is queued, so both dialogs are cancelled and no picture appears.
    window->Image().OpenImageFile();  // cancelled
    window->Image().SaveImageFile();
    ASSERT_EQ(window->dlgOpen->shown.size(), 1u);
    ASSERT_EQ(window->dlgSave->shown.size(), 1u);
    EXPECT_EQ(window->dlgOpen->shown[0].Folder.toStdString(), feeds);
    EXPECT_EQ(window->dlgSave->shown[0].Folder.toStdString(), core::Settings->LastImageSavePath);

    // Remembered folders that no longer exist make both dialogs fall back to the program folder,
    // without any box.
    core::Settings->LastImageOpenPath = (folder.Path() / "gone").string() + "/";
    core::Settings->LastImageSavePath = (folder.Path() / "gone").string() + "/";
    window->Image().OpenImageFile();
    window->Image().SaveImageFile();
    EXPECT_EQ(window->dlgOpen->shown[1].Folder.toStdString(), core::ProgramFolder());
    EXPECT_EQ(window->dlgSave->shown[1].Folder.toStdString(), core::ProgramFolder());
    EXPECT_TRUE(window->dlgMessage->shown.empty());
    EXPECT_TRUE(window->Image().Picture().isNull());
}

TEST_F(ImagePageTest, AFileThatCannotBeOpenedKeepsThePictureThatWasThere) {
    OpenPicture("logo.png");
    // A missing file and a file that is no picture give the same error box, and the earlier
    // picture and its data stay.
    for (const char* name : {"missing.png", "text.png"}) {
        SCOPED_TRACE(name);
        window->dlgMessage->shown.clear();
        window->dlgOpen->QueueAnswer(QString::fromStdString(pictures->Path(name)));
        window->Image().OpenImageFile();
        ASSERT_EQ(window->dlgMessage->shown.size(), 1u);
        EXPECT_EQ(window->dlgMessage->shown[0].Kind, TMsgKind::Error);
        EXPECT_EQ(window->dlgMessage->shown[0].Text, "The file could not be opened.");
        EXPECT_EQ(Image().ImageData, pictures->Bytes("logo.png"));
        EXPECT_EQ(window->Image().Picture().size(), QSize(40, 30));
    }
}

TEST_F(ImagePageTest, OpeningALargePictureOffersTheScaleDown) {
    // Yes answers only the first open. The second open has no answer queued and is therefore
    // declined, yet both opens show the offer followed by the reminder.
    window->dlgMessage->QueueAnswer(TMsgResult::Yes);
    window->dlgOpen->QueueAnswer(QString::fromStdString(pictures->Path("wide.png")));
    window->Image().OpenImageFile();
    EXPECT_EQ(MessageTexts(), (std::vector<QString>{kOfferText, "Don't forget to save or upload the new image"}));
    EXPECT_EQ(window->Image().Picture().size(), QSize(144, 72));
    ExpectSizeShown("144", "72");
    EXPECT_TRUE(core::FeedChanged);

    // Declined, the picture stays as it was.
    window->dlgMessage->shown.clear();
    window->dlgOpen->QueueAnswer(QString::fromStdString(pictures->Path("wide.png")));
    window->Image().OpenImageFile();
    EXPECT_EQ(MessageTexts(), (std::vector<QString>{kOfferText, "Don't forget to save or upload the new image"}));
    EXPECT_EQ(window->Image().Picture().size(), QSize(200, 100));
    EXPECT_EQ(Image().ImageData, pictures->Bytes("wide.png"));
}

struct SaveCase {
    const char* name;
    const char* file;
    // JPEG loses detail, so its pixels are only checked for size.
    bool lossless;
};

class ImageSaveTest : public ImagePageTest, public testing::WithParamInterface<SaveCase> {};

TEST_P(ImageSaveTest, TheExtensionNamesTheFormat) {
    core::CurrentFeed->FeedInfo->LocalImageFile = "logo.gif";
    OpenPicture("logo.png");
    // Saving must not change either remembered folder.
    const std::string settingsBefore = core::Settings->LastImageOpenPath + "|" + core::Settings->LastImageSavePath;
    const std::string target = folder.File(GetParam().file);
    window->dlgSave->QueueAnswer(QString::fromStdString(target));
    window->mnuImageSaveClick();

    ASSERT_EQ(window->dlgSave->shown.size(), 1u);
    EXPECT_EQ(window->dlgSave->shown[0].Title, "Save file");
    EXPECT_EQ(window->dlgSave->shown[0].Folder.toStdString(), core::Settings->LastImageSavePath);
    // The save dialog suggests the feed's local image file name, whatever file was opened.
    EXPECT_EQ(window->dlgSave->shown[0].FileName, "logo.gif");
    EXPECT_EQ(window->dlgSave->shown[0].Filter, kFilter);
    EXPECT_TRUE(window->dlgMessage->shown.empty());
    const QImage saved(QString::fromStdString(target));
    ASSERT_EQ(saved.size(), QSize(40, 30));
    if (GetParam().lossless) {
        EXPECT_TRUE(SamePixels(saved, Pattern(40, 30)));
    }
    EXPECT_EQ(core::Settings->LastImageOpenPath + "|" + core::Settings->LastImageSavePath, settingsBefore);
}

// The format is chosen from the ending in any letter case, as out.JPEG shows, and the bitmap
// format is written for .bmp.
INSTANTIATE_TEST_SUITE_P(Image, ImageSaveTest,
                         testing::Values(SaveCase{"Gif", "out.gif", true}, SaveCase{"Jpg", "out.jpg", false},
                                         SaveCase{"Jpeg", "out.JPEG", false}, SaveCase{"Png", "out.png", true},
                                         SaveCase{"Bitmap", "out.bmp", true}),
                         CaseName<SaveCase>);

TEST_F(ImagePageTest, AFailedSaveAsksAgainUntilCancelled) {
    OpenPicture("logo.png");
    // An unknown ending and a missing folder each fail, show "Unable to save the image." and open
    // the dialog again. The third dialog has no answer queued, which ends the loop, and nothing is
    // written for out.txt.
    window->dlgSave->QueueAnswer(QString::fromStdString(folder.File("out.txt")));
    window->dlgSave->QueueAnswer(QString::fromStdString(folder.File("no-folder/out.png")));
    window->Image().SaveImageFile();  // the third dialog is cancelled
    EXPECT_EQ(window->dlgSave->shown.size(), 3u);
    EXPECT_EQ(MessageTexts(), (std::vector<QString>{"Unable to save the image.", "Unable to save the image."}));
    EXPECT_EQ(window->dlgMessage->shown[0].Kind, TMsgKind::Error);
    EXPECT_FALSE(fs::exists(folder.File("out.txt")));
}

// The crop mark is drawn only on the view. Both the saved file and the encoded shown image hold
// the plain pattern.
TEST_F(ImagePageTest, TheCropMarkIsNeverSaved) {
    ShowImagesTab();
    OpenPicture("logo.png");
    ShowEditorPage(form->tabImageCrop);
    ASSERT_TRUE(window->Image().CropRectShown);
    window->dlgSave->QueueAnswer(QString::fromStdString(folder.File("out.png")));
    window->Image().SaveImageFile();
    EXPECT_TRUE(SamePixels(QImage(QString::fromStdString(folder.File("out.png"))), Pattern(40, 30)));
    EXPECT_TRUE(SamePixels(ui::DecodeImage(window->Image().EncodeShownImage(feed::kImageFormatOther), 0), Pattern(40, 30)));
}

// --- The scale-down offer on the way to the page ------------------------------------------------

TEST_F(ImagePageTest, ALargePictureIsOfferedAtEverySwitchToThePageUntilAccepted) {
    ShowWindow();
    OpenPicture("square.png");
    // Counts only the offer boxes; the reminder after acceptance is not counted.
    auto offers = [&] {
        const std::vector<QString> texts = MessageTexts();
        return std::count(texts.begin(), texts.end(), QString(kOfferText));
    };

    // Each switch to the Images tab offers again while the picture is too large and the offer is
    // declined; declining leaves the picture and the flag untouched.
    form->pgcMain->setCurrentWidget(form->tabImages);  // declined
    form->pgcMain->setCurrentWidget(form->tabFeeds);
    form->pgcMain->setCurrentWidget(form->tabImages);  // declined again
    EXPECT_EQ(offers(), 2);
    EXPECT_EQ(window->Image().Picture().size(), QSize(300, 300));
    EXPECT_FALSE(core::FeedChanged);

    form->pgcMain->setCurrentWidget(form->tabItems);
    window->dlgMessage->QueueAnswer(TMsgResult::Yes);
    // Accepting turns 300 by 300 into 144 by 144, since the width limit of 144 decides for a
    // square. After that the picture fits and no further offer comes.
    form->pgcMain->setCurrentWidget(form->tabImages);
    EXPECT_EQ(window->Image().Picture().size(), QSize(144, 144));
    ExpectSizeShown("144", "144");
    EXPECT_TRUE(core::FeedChanged);
    EXPECT_EQ(window->dlgMessage->shown.back().Text, "Don't forget to save or upload the newly resized image");
    EXPECT_EQ(window->dlgMessage->shown.back().Kind, TMsgKind::Information);

    window->dlgMessage->shown.clear();
    form->pgcMain->setCurrentWidget(form->tabFeeds);
    form->pgcMain->setCurrentWidget(form->tabImages);
    EXPECT_EQ(offers(), 0);
}

TEST_F(ImagePageTest, LargeSizesWithoutAPictureOfferNothing) {
    ShowWindow();
    std::string text = FeedWithImage(server->Url("/status/404"));
    // 17 is the length of "<width>88</width>", so the feed now claims a width of 300. A failed
    // download leaves no picture, and the large width alone offers nothing.
    text.replace(text.find("<width>88</width>"), 17, "<width>300</width>");
    ShowFeedText(text);
    ASSERT_TRUE(WaitForDownloads());
    form->pgcMain->setCurrentWidget(form->tabImages);
    EXPECT_TRUE(window->dlgMessage->shown.empty());
    EXPECT_FALSE(core::FeedChanged);
}

// --- Fields ---------------------------------------------------------------------------------

struct FieldCase {
    const char* name;
    const char* field;
    // Member pointer to the model string the field is stored in, read back through
    // Image().*member.
    std::string feed::TFeedImage::*member;
    const char* typed;
    const char* expected;
    bool changed;
};

class ImageFieldTest : public ImagePageTest, public testing::WithParamInterface<FieldCase> {};

TEST_P(ImageFieldTest, LeavingTheFieldStoresItsText) {
    const FieldCase& c = GetParam();
    ShowImagesTab();
    // An empty image address means no download, so the fields start from the feed's own values.
    ShowFeedText(FeedWithImage(""));
    auto* field = Find<TRichField>(c.field);
    Enter(field, c.typed);
    EXPECT_EQ(field->Text(), c.expected);
    EXPECT_EQ(Image().*c.member, c.expected);
    EXPECT_EQ(core::FeedChanged, c.changed);
}

// Text fields are trimmed. Number fields drop the sign, turn text that is not a whole number into
// "0", and keep blank text empty. A result equal to the stored value, such as "Logo" or "+88", is
// no change.
INSTANTIATE_TEST_SUITE_P(
    Image, ImageFieldTest,
    testing::Values(FieldCase{"TitleTrimmed", "edtImageTitle", &feed::TFeedImage::Title, "  New logo \t", "New logo", true},
                    FieldCase{"TitleUnchanged", "edtImageTitle", &feed::TFeedImage::Title, " Logo ", "Logo", false},
                    FieldCase{"Link", "edtImageLink", &feed::TFeedImage::Link, "http://example.org/", "http://example.org/", true},
                    FieldCase{"Description", "edtImageDescription", &feed::TFeedImage::Description, "", "", true},
                    FieldCase{"NegativeWidth", "edtImageWidth", &feed::TFeedImage::Width, "-12", "12", true},
                    FieldCase{"WidthNotANumber", "edtImageWidth", &feed::TFeedImage::Width, "abc", "0", true},
                    FieldCase{"WidthUnchanged", "edtImageWidth", &feed::TFeedImage::Width, " 88 ", "88", false},
                    FieldCase{"WidthWithSign", "edtImageWidth", &feed::TFeedImage::Width, "+88", "88", false},
                    FieldCase{"EmptyHeightStaysEmpty", "edtImageHeight", &feed::TFeedImage::Height, "  ", "", true},
                    FieldCase{"HeightNotWhole", "edtImageHeight", &feed::TFeedImage::Height, "31.5", "0", true}),
    CaseName<FieldCase>);

TEST_F(ImagePageTest, SizeAndDegreeFieldsBecomeWholeNumbers) {
    ShowImagesTab();
    ShowEditorPage(form->tabImageResize);
    ASSERT_TRUE(form->radImageResizeMax->isChecked());
    // Typing a new width or height picks the manual choice, whichever choice was checked before.
    // The degree field has no effect on the rotation choice, and none of these fields touch the
    // feed.
    Enter(form->edtNewImageWidth, "-30");
    EXPECT_EQ(form->edtNewImageWidth->Text(), "30");
    EXPECT_TRUE(form->radImageResizeManual->isChecked());
    form->radImageResizeDefault->setChecked(true);
    Enter(form->edtNewImageHeight, "tall");
    EXPECT_EQ(form->edtNewImageHeight->Text(), "0");
    EXPECT_TRUE(form->radImageResizeManual->isChecked());

    ShowEditorPage(form->tabImageRotate);
    Enter(form->edtImageRotateDegrees, "-45");
    EXPECT_EQ(form->edtImageRotateDegrees->Text(), "45");
    Enter(form->edtImageRotateDegrees, "a lot");
    EXPECT_EQ(form->edtImageRotateDegrees->Text(), "0");
    EXPECT_TRUE(form->radImageRotate90->isChecked());
    EXPECT_FALSE(core::FeedChanged);
}

// --- Resize, rotate, flip -------------------------------------------------------------------

struct ResizeCase {
    const char* name;
    const char* file;
    const char* choice;
    const char* newWidth;
    const char* newHeight;
    // Empty means the picture and its data must not change.
    QSize expected;     // empty when the picture stays
    const char* message;  // the box shown, or null
};

class ImageResizeTest : public ImagePageTest, public testing::WithParamInterface<ResizeCase> {};

TEST_P(ImageResizeTest, ResizesByTheChoice) {
    const ResizeCase& c = GetParam();
    OpenPicture(c.file);
    const QSize before = window->Image().Picture().size();
    const std::string dataBefore = Image().ImageData;
    Find<QRadioButton>(c.choice)->setChecked(true);
    form->edtNewImageWidth->SetText(c.newWidth);
    form->edtNewImageHeight->SetText(c.newHeight);
    // A successful resize stores the new picture as BMP bytes and updates the model's sizes.
    form->btnImageResize->click();

    if (c.message) {
        ASSERT_EQ(MessageTexts(), std::vector<QString>{c.message});
    } else {
        EXPECT_TRUE(window->dlgMessage->shown.empty());
    }
    if (c.expected.isEmpty()) {
        EXPECT_EQ(window->Image().Picture().size(), before);
        EXPECT_EQ(Image().ImageData, dataBefore);
        EXPECT_FALSE(core::FeedChanged);
    } else {
        EXPECT_EQ(window->Image().Picture().size(), c.expected);
        ExpectSizeShown(QString::number(c.expected.width()), QString::number(c.expected.height()));
        EXPECT_EQ(DecodeAny(Image().ImageData).size(), c.expected);
        EXPECT_EQ(Image().ImageData.substr(0, 2), "BM");
        EXPECT_TRUE(core::FeedChanged);
    }
}

// Scaling 200 by 100 to the maximum gives 144 by 72, with the width at its limit of 144. To the
// recommended size it gives 62 by 31: the height of 31 decides, and 200 * 31 / 100 = 62. A manual
// width of 0 cannot be resized.
INSTANTIATE_TEST_SUITE_P(
    Image, ImageResizeTest,
    testing::Values(
        ResizeCase{"WideToMaximum", "wide.png", "radImageResizeMax", "0", "0", {144, 72}, nullptr},
        ResizeCase{"WideToRecommended", "wide.png", "radImageResizeDefault", "0", "0", {62, 31}, nullptr},
        ResizeCase{"ExactlyTheMaximum", "maximum.png", "radImageResizeMax", "0", "0", {},
                   "The image is already within the RSS maximum dimentions."},
        ResizeCase{"ExactlyTheRecommended", "recommended.png", "radImageResizeDefault", "0", "0", {},
                   "The image is already within the RSS recommended dimentions."},
        ResizeCase{"Manual", "logo.png", "radImageResizeManual", "30", "90", {30, 90}, nullptr},
        ResizeCase{"ManualToNothing", "logo.png", "radImageResizeManual", "0", "20", {},
                   "The image could not be resized."}),
    CaseName<ResizeCase>);

TEST_F(ImagePageTest, ScalingDownWithoutASizeInTheModelUsesThePicturesOwn) {
    OpenPicture("wide.png");
    // With the model's sizes empty or unreadable, the check against the limit uses the picture's
    // own 200 by 100.
    Image().Width = "";
    Image().Height = "many";
    form->radImageResizeMax->setChecked(true);
    form->btnImageResize->click();
    EXPECT_EQ(window->Image().Picture().size(), QSize(144, 72));
    ExpectSizeShown("144", "72");
}

TEST_F(ImagePageTest, TransformsWithoutAPictureReportTheirFailure) {
    form->btnImageResize->click();  // the model's sizes, 0 x 0, are within the limit
    form->radImageResizeManual->setChecked(true);
    form->edtNewImageWidth->SetText("20");
    form->edtNewImageHeight->SetText("20");
    form->btnImageResize->click();
    form->btnImageRotate->click();
    form->btnImageFlip->click();
    form->btnImageCrop->click();
    EXPECT_EQ(MessageTexts(), (std::vector<QString>{"The image is already within the RSS maximum dimentions.",
                                                     "The image could not be resized.",
                                                     "The image could not be rotated.",
                                                     "The image could not be flipped.",
                                                     "The image could not be cropped."}));
    // The first box is a notice, so the error kind is checked from the second box on.
    for (size_t i = 1; i < window->dlgMessage->shown.size(); ++i)
        EXPECT_EQ(window->dlgMessage->shown[i].Kind, TMsgKind::Error);
    EXPECT_FALSE(core::FeedChanged);
}

struct RotateCase {
    const char* name;
    const char* choice;
    const char* degrees;
    QSize expected;  // empty: the picture stays as it is
};

class ImageRotateTest : public ImagePageTest, public testing::WithParamInterface<RotateCase> {};

TEST_P(ImageRotateTest, TurnsThePictureAndStoresItsSize) {
    const RotateCase& c = GetParam();
    OpenPicture("logo.png");
    Find<QRadioButton>(c.choice)->setChecked(true);
    form->edtImageRotateDegrees->SetText(c.degrees);
    form->btnImageRotate->click();
    EXPECT_TRUE(window->dlgMessage->shown.empty());
    if (c.expected.isEmpty()) {
        EXPECT_TRUE(SamePixels(window->Image().Picture(), Pattern(40, 30)));
        EXPECT_FALSE(core::FeedChanged);
        return;
    }
    EXPECT_EQ(window->Image().Picture().size(), c.expected);
    ExpectSizeShown(QString::number(c.expected.width()), QString::number(c.expected.height()));
    EXPECT_TRUE(SamePixels(DecodeAny(Image().ImageData), window->Image().Picture()));
    EXPECT_TRUE(core::FeedChanged);
}

// Quarter and three-quarter turns swap 40 by 30 to 30 by 40, and a half turn keeps the size. A
// free 450 is a full turn plus 90; a free 0 or unreadable text leaves the picture untouched.
INSTANTIATE_TEST_SUITE_P(
    Image, ImageRotateTest,
    testing::Values(RotateCase{"Quarter", "radImageRotate90", "0", {30, 40}},
                    RotateCase{"Half", "radImageRotate180", "0", {40, 30}},
                    RotateCase{"ThreeQuarters", "radImageRotate270", "0", {30, 40}},
                    RotateCase{"FreeQuarter", "radImageRotateFree", "90", {30, 40}},
                    RotateCase{"FreeFullTurnPlusQuarter", "radImageRotateFree", "450", {30, 40}},
                    RotateCase{"FreeZeroLeavesThePicture", "radImageRotateFree", "0", {}},
                    RotateCase{"FreeUnreadableLeavesThePicture", "radImageRotateFree", "askew", {}}),
    CaseName<RotateCase>);

// A 30 degree turn needs a larger bounding box, and the corners it adds are filled with white.
TEST_F(ImagePageTest, FreeRotationGrowsThePictureOnWhite) {
    OpenPicture("logo.png");
    form->radImageRotateFree->setChecked(true);
    form->edtImageRotateDegrees->SetText("30");
    form->btnImageRotate->click();
    const QImage turned = window->Image().Picture();
    EXPECT_GT(turned.width(), 40);
    EXPECT_GT(turned.height(), 30);
    EXPECT_EQ(turned.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(Image().Width, std::to_string(turned.width()));
}

// Flips change only the picture shown, not the stored data or the sizes. A vertical flip followed
// by a horizontal one gives the pattern mirrored on both axes.
TEST_F(ImagePageTest, FlippingChangesOnlyTheView) {
    OpenPicture("logo.png");
    const std::string data = Image().ImageData;
    form->radImageFlipVertical->setChecked(true);
    form->btnImageFlip->click();
    EXPECT_TRUE(SamePixels(window->Image().Picture(), Pattern(40, 30).mirrored(false, true)));
    form->radImageFlipHorizontal->setChecked(true);
    form->btnImageFlip->click();
    EXPECT_TRUE(SamePixels(window->Image().Picture(), Pattern(40, 30).mirrored(true, true)));
    EXPECT_EQ(Image().ImageData, data);
    EXPECT_EQ(Image().Width, "40");
    EXPECT_FALSE(core::FeedChanged);
    EXPECT_TRUE(window->dlgMessage->shown.empty());
}

// --- Cropping -------------------------------------------------------------------------------

class ImageCropTest : public ImagePageTest {
protected:
    // Each crop test starts with the 40 by 30 logo on the crop page.
    void SetUp() override {
        ImagePageTest::SetUp();
        ShowImagesTab();
        OpenPicture("logo.png");
        ShowEditorPage(form->tabImageCrop);
    }
    std::vector<int> Spins() {
        // The order is top, bottom, left, right. Bottom and right are edge positions, not margins.
        return {form->spnImageCropTop->value(), form->spnImageCropBottom->value(), form->spnImageCropLeft->value(),
                form->spnImageCropRight->value()};
    }
    // The mark is drawn only into the shown image, so any difference from the picture means the
    // mark is there.
    bool MarkShown() { return !SamePixels(window->Image().ShownImage(), window->Image().Picture()); }
};

TEST_F(ImageCropTest, ShowingThePageMarksTheWholePicture) {
    // Showing the page marks the whole picture: the spins read 0, 30, 0, 40.
    EXPECT_EQ(Spins(), (std::vector<int>{0, 30, 0, 40}));
    EXPECT_EQ(window->Image().CropRect, QRect(0, 0, 40, 30));
    EXPECT_TRUE(window->Image().CropRectShown);
    // The mark inverts the colour channels of the border pixels, which XOR with 0xFFFFFF checks;
    // the pixel at (5,5) inside the border is untouched.
    EXPECT_EQ(window->Image().ShownImage().pixel(0, 0), Pattern(40, 30).pixel(0, 0) ^ 0x00FFFFFFu);
    EXPECT_EQ(window->Image().ShownImage().pixel(39, 29), Pattern(40, 30).pixel(39, 29) ^ 0x00FFFFFFu);
    EXPECT_EQ(window->Image().ShownImage().pixel(5, 5), Pattern(40, 30).pixel(5, 5));
    EXPECT_TRUE(SamePixels(window->Image().Picture(), Pattern(40, 30)));
}

TEST_F(ImageCropTest, CroppingKeepsTheRectangleAndStartsOverOnTheNewPicture) {
    form->spnImageCropTop->setValue(5);
    form->spnImageCropLeft->setValue(4);
    form->spnImageCropBottom->setValue(20);
    form->spnImageCropRight->setValue(30);
    // Left 4, top 5, right 30 and bottom 20 give width 30 - 4 = 26 and height 20 - 5 = 15.
    EXPECT_EQ(window->Image().CropRect, QRect(4, 5, 26, 15));
    EXPECT_EQ(window->Image().ShownImage().pixel(4, 5), Pattern(40, 30).pixel(4, 5) ^ 0x00FFFFFFu);
    EXPECT_EQ(window->Image().ShownImage().pixel(0, 0), Pattern(40, 30).pixel(0, 0));

    form->btnImageCrop->click();
    EXPECT_TRUE(window->dlgMessage->shown.empty());
    EXPECT_TRUE(SamePixels(window->Image().Picture(), Pattern(40, 30).copy(4, 5, 26, 15)));
    ExpectSizeShown("26", "15");
    EXPECT_TRUE(SamePixels(DecodeAny(Image().ImageData), window->Image().Picture()));
    EXPECT_TRUE(core::FeedChanged);
    // After the crop, the spins and the rectangle start over as the whole 26 by 15 picture, and
    // the mark is shown again.
    EXPECT_EQ(Spins(), (std::vector<int>{0, 15, 0, 26}));
    EXPECT_EQ(window->Image().CropRect, QRect(0, 0, 26, 15));
    EXPECT_TRUE(window->Image().CropRectShown);
    EXPECT_TRUE(MarkShown());
}

struct ClampCase {
    const char* name;
    std::vector<int> typed;     // top, bottom, left, right, set in this order
    std::vector<int> expected;  // the spin values afterwards
    QRect rect;
};

class ImageCropClampTest : public ImageCropTest, public testing::WithParamInterface<ClampCase> {};

TEST_P(ImageCropClampTest, TheRectangleStaysInsideThePicture) {
    const ClampCase& c = GetParam();
    QSpinBox* spins[] = {form->spnImageCropTop, form->spnImageCropBottom, form->spnImageCropLeft,
                         form->spnImageCropRight};
    for (size_t i = 0; i < 4; ++i) spins[i]->setValue(c.typed[i]);
    EXPECT_EQ(Spins(), c.expected);
    EXPECT_EQ(window->Image().CropRect, c.rect);
}

// Values beyond the picture stop at its edge. When an edge is set past its opposite edge, it stops
// there: top 25 against bottom 10 becomes 10. Right 20 set after left 35 pulls left down to 20,
// leaving an empty rectangle.
INSTANTIATE_TEST_SUITE_P(
    Image, ImageCropClampTest,
    testing::Values(ClampCase{"BeyondThePicture", {0, 999, 0, 999}, {0, 30, 0, 40}, QRect(0, 0, 40, 30)},
                    ClampCase{"TopBelowBottom", {0, 10, 0, 40}, {0, 10, 0, 40}, QRect(0, 0, 40, 10)},
                    ClampCase{"TopPastBottomMeetsIt", {25, 10, 0, 40}, {10, 10, 0, 40}, QRect(0, 10, 40, 0)},
                    ClampCase{"LeftPastRightMeetsIt", {0, 30, 35, 20}, {0, 30, 20, 20}, QRect(20, 0, 0, 30)}),
    CaseName<ClampCase>);

TEST_F(ImageCropTest, AnEmptyRectangleCannotBeCropped) {
    // With the bottom set first, a top of 20 stops at 10. This leaves a rectangle of height 0,
    // which the crop refuses with an error box.
    form->spnImageCropBottom->setValue(10);
    form->spnImageCropTop->setValue(20);
    EXPECT_EQ(Spins(), (std::vector<int>{10, 10, 0, 40}));
    form->btnImageCrop->click();
    ASSERT_EQ(MessageTexts(), std::vector<QString>{"The image could not be cropped."});
    EXPECT_EQ(window->Image().Picture().size(), QSize(40, 30));
    EXPECT_FALSE(core::FeedChanged);
    EXPECT_TRUE(window->Image().CropRectShown);
}

// Switching to another editor page, the image page or another main tab each remove the mark.
TEST_F(ImageCropTest, LeavingThePageOrTheTabRemovesTheMark) {
    ASSERT_TRUE(MarkShown());
    form->pgcImageEditor->setCurrentWidget(form->tabImageFlip);
    EXPECT_FALSE(window->Image().CropRectShown);
    EXPECT_FALSE(MarkShown());

    ShowEditorPage(form->tabImageCrop);
    ASSERT_TRUE(MarkShown());
    form->pgcImage->setCurrentWidget(form->tabImagesImage);
    EXPECT_FALSE(MarkShown());

    ShowEditorPage(form->tabImageCrop);
    ASSERT_TRUE(MarkShown());
    form->pgcMain->setCurrentWidget(form->tabItems);
    EXPECT_FALSE(MarkShown());

    // Showing the editor starts on its first page.
    form->pgcMain->setCurrentWidget(form->tabImages);
    form->pgcImageEditor->setCurrentWidget(form->tabImageRotate);
    form->pgcImage->setCurrentWidget(form->tabImagesEditor);
    EXPECT_EQ(form->pgcImageEditor->currentWidget(), form->tabImageResize);
}

// --- The view -------------------------------------------------------------------------------

TEST_F(ImagePageTest, AClickSwitchesTheViewBetweenItsTwoSizes) {
    ShowWindow();
    const int listWidth = form->lstFeeds->width();
    form->pgcMain->setCurrentWidget(form->tabImages);
    QApplication::processEvents();
    // The small view is a square as wide as the feed list.
    EXPECT_EQ(form->pnlImage->width(), listWidth);
    EXPECT_EQ(form->pnlImage->height(), listWidth);
    EXPECT_FALSE(window->Image().ImageViewLarge);

    // Large: min(page width - 15, page height - 21), held inside the page below the tool bar.
    auto largeSide = [&] {
        const QWidget* page = form->tabImages;
        const QPoint at = form->pnlImage->pos();
        // The third limit keeps the panel's bottom inside the page, with a gap as wide as the
        // panel's left offset.
        return std::min({page->width() - 15, page->height() - 21, page->height() - at.y() - at.x()});
    };
    QTest::mouseClick(form->mcmImage, Qt::LeftButton);
    EXPECT_TRUE(window->Image().ImageViewLarge);
    const int side = largeSide();
    EXPECT_EQ(form->pnlImage->size(), QSize(side, side));
    EXPECT_GT(side, listWidth);
    EXPECT_LE(form->pnlImage->geometry().bottom(), form->tabImages->height());

    // A bigger window keeps the large size.
    window->resize(window->width() + 100, window->height() + 60);
    // The size is applied after the resize event, so the test waits for the panel to grow.
    ASSERT_TRUE(WaitFor([&] { return form->pnlImage->width() > side; }));
    EXPECT_EQ(form->pnlImage->size(), QSize(largeSide(), largeSide()));

    QTest::mouseClick(form->mcmImage, Qt::LeftButton);
    EXPECT_FALSE(window->Image().ImageViewLarge);
    EXPECT_EQ(form->pnlImage->width(), form->pnlImage->height());
    EXPECT_LT(form->pnlImage->width(), side);
}

TEST_F(ImagePageTest, APictureIsShownAsItIsWhenItFitsAndScaledWhenNot) {
    ShowImagesTab();
    OpenPicture("logo.png");
    // A picture that fits is shown at its own size.
    EXPECT_EQ(form->mcmImage->pixmap().size(), QSize(40, 30));

    OpenPicture("square.png");
    const QSize room = form->mcmImage->contentsRect().size();
    ASSERT_LT(room.width(), 300);
    const QSize shown = form->mcmImage->pixmap().size();
    // A picture larger than the view is scaled until it fills one side of the view without passing
    // either, keeping its shape, so the square stays square.
    EXPECT_TRUE(shown.width() == room.width() || shown.height() == room.height());
    EXPECT_LE(shown.width(), room.width());
    EXPECT_LE(shown.height(), room.height());
    EXPECT_EQ(shown.width(), shown.height());
}

}  // namespace
}  // namespace main_test
