// The image page: the channel image's fields, the picture, its background
// download and the editor's transforms.
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPixmap>
#include <QSignalBlocker>
#include <QSpinBox>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "MainPages.h"
#include "core/Globals.h"
#include "core/ProgramFolder.h"
#include "core/ProgramSettings.h"
#include "core/SimpleThread.h"
#include "feed/FeedModel.h"
#include "feed/FileIo.h"
#include "feed/net/HttpClient.h"
#include "feed/text/TextRoutines.h"
#include "EditorFields.h"
#include "ui/BusyGuards.h"
#include "ui/ImageOps.h"
#include "ui/TextField.h"

// What the window and its download threads share. It lives as long as the
// last of them, so a thread that outlives the window still has it.
struct TImagePage::ImageDownloads {
    std::mutex Mutex;
    // Wakes the threads waiting for their turn when the window goes, and the
    // window when a thread ends.
    std::condition_variable Changed;
    // The image address the next download fetches; the window keeps it current.
    std::string Url;
    // The window the results go to; null once it is going.
    TImagePage* Window = nullptr;
    int Running = 0;
};

namespace {

const char* const kImageFilter = "GIF files (*.gif)|*.gif|JPEG files (*.jpg)|*.jpg|PNG files (*.png)|*.png|All files (*.*)|*.*";

// The whole-number reading of a text, or 0 when it is not a whole number.
int WholeNumber(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

// The absolute value of the whole-number reading, as text ("0" for anything else).
QString AbsWholeNumberText(const QString& text) {
    return QString::number(std::abs(static_cast<qint64>(WholeNumber(text))));
}

// Trims the field (a size field becomes the absolute value of its whole
// number when it is not empty) and returns its text.
std::string TakeField(TRichField* edit, bool wholeNumber) {
    QString text = QString::fromStdString(std::string(feed::TrimControls(edit->Text().toStdString())));
    if (wholeNumber && !text.isEmpty()) text = AbsWholeNumberText(text);
    if (text != edit->Text()) edit->SetText(text);
    return text.toStdString();
}

// A side of the picture as the model gives it; the picture's own side when
// the model's text is not a positive whole number.
int ModelSide(const std::string& text, int pictureSide) {
    const int side = WholeNumber(QString::fromStdString(text));
    return side > 0 ? side : pictureSide;
}

QString SideText(int side) { return QString::number(side); }

}  // namespace

// --- Filling the page and the background download --------------------------------------

void TImagePage::FillImagePage() {
    ShowPicture(QImage());
    StartImageDownload();
    const feed::TFeedImage* image =
        core::CurrentFeed ? core::CurrentFeed->Channel->Image.get() : nullptr;
    auto show = [image](TRichField* edit, std::string feed::TFeedImage::*field) {
        edit->SetText(image ? QString::fromStdString(image->*field) : QString());
    };
    show(ui->edtImageTitle, &feed::TFeedImage::Title);
    show(ui->edtImageUrl, &feed::TFeedImage::Url);
    show(ui->edtImageLink, &feed::TFeedImage::Link);
    show(ui->edtImageDescription, &feed::TFeedImage::Description);
    show(ui->edtImageWidth, &feed::TFeedImage::Width);
    show(ui->edtImageHeight, &feed::TFeedImage::Height);
}

void TImagePage::StartImageDownload() {
    if (!imageDownloads_) return;
    {
        std::lock_guard lock(imageDownloads_->Mutex);
        if (!imageDownloads_->Window) return;  // the window is going
        imageDownloads_->Url = core::CurrentFeed ? core::CurrentFeed->Channel->Image->Url : std::string();
        ++imageDownloads_->Running;
    }
    ++imageDownloadsWaited_;
    ui->mcmImage->setCursor(Qt::WaitCursor);
    ShowPicture(QImage());
    ui->mcmImage->repaint();
    try {
        core::StartThread(0, core::ThreadPriority::Normal,
                          [downloads = imageDownloads_](int32_t) { DownloadFeedImage(downloads); });
    } catch (...) {
        // No thread: nothing to wait for, and the view shows nothing.
        {
            std::lock_guard lock(imageDownloads_->Mutex);
            --imageDownloads_->Running;
        }
        ImageDownloadDone();
    }
}

void TImagePage::DownloadFeedImage(std::shared_ptr<ImageDownloads> downloads) {
    using namespace std::chrono_literals;
    // However the thread ends, the window hears of it and stops counting it,
    // so closing never waits for a thread that is gone.
    struct Ending {
        ImageDownloads& downloads;
        ~Ending() {
            {
                std::lock_guard lock(downloads.Mutex);
                if (TImagePage* window = downloads.Window)
                    QMetaObject::invokeMethod(window, [window] { window->ImageDownloadDone(); }, Qt::QueuedConnection);
                --downloads.Running;
            }
            downloads.Changed.notify_all();
        }
    } ending{*downloads};

    // One download at a time: wait for the running one, testing every half second.
    for (;;) {
        {
            std::lock_guard lock(core::ImageLock);
            if (!core::ImageDownloadBusy) {
                core::ImageDownloadBusy = true;
                break;
            }
        }
        std::unique_lock lock(downloads->Mutex);
        if (downloads->Changed.wait_for(lock, 500ms, [&] { return downloads->Window == nullptr; })) return;
    }
    struct Turn {
        ~Turn() {
            std::lock_guard lock(core::ImageLock);
            core::ImageDownloadBusy = false;
        }
    } turn;

    std::string url;
    {
        std::lock_guard lock(downloads->Mutex);
        if (!downloads->Window) return;
        url = downloads->Url;
    }
    if (url.empty()) return;
    // Closing the window gives up a request under way instead of waiting out its time-outs.
    feed::HttpResult result = feed::CurrentHttpClient().GetUnlessCancelled(url, feed::kMaxImageDownloadBytes, [&downloads = *downloads] {
        std::lock_guard lock(downloads.Mutex);
        return downloads.Window == nullptr;
    });
    // The bytes travel with the address they came from; the window keeps
    // them only while that address is still the image's.
    std::lock_guard lock(downloads->Mutex);
    if (result.Ok && downloads->Window) {
        TImagePage* window = downloads->Window;
        QMetaObject::invokeMethod(
            window, [window, bytes = std::move(result.Body), url] { window->ImageArrived(bytes, url); },
            Qt::QueuedConnection);
    }
}

void TImagePage::ImageArrived(const std::string& bytes, const std::string& url) {
    {
        std::lock_guard lock(imageDownloads_->Mutex);
        if (!imageDownloads_->Window) return;
    }
    if (!core::CurrentFeed) return;
    feed::TFeedImage& image = *core::CurrentFeed->Channel->Image;
    if (image.Url != url) return;  // the address changed while it downloaded
    image.ImageData = bytes;
    image.ImageFormat = feed::ImageFormatOf(url);
    const QImage picture = ui::DecodeImage(image.ImageData, image.ImageFormat);
    ShowPicture(picture);
    if (picture.isNull()) {
        // Bytes that are no picture of their format show nothing and leave the sizes alone.
        core::ScaleAfterDownload = false;
        return;
    }
    image.Width = SideText(picture.width()).toStdString();
    image.Height = SideText(picture.height()).toStdString();
    ShowImageSize(picture.width(), picture.height());
    QApplication::processEvents();
    if (core::ScaleAfterDownload) {
        core::ScaleAfterDownload = false;
        OfferScaleDown();
    }
}

void TImagePage::ImageDownloadDone() {
    if (imageDownloadsWaited_ > 0) --imageDownloadsWaited_;
    if (imageDownloadsWaited_ == 0) ui->mcmImage->unsetCursor();
}

void TImagePage::FinishImageDownloads() {
    if (!imageDownloads_) return;
    std::unique_lock lock(imageDownloads_->Mutex);
    imageDownloads_->Window = nullptr;
    imageDownloads_->Changed.notify_all();
    // Threads still waiting for their turn give up at once; a request under
    // way gives up within about a second.
    imageDownloads_->Changed.wait(lock, [this] { return imageDownloads_->Running == 0; });
}

int TImagePage::ImageDownloadsRunning() const {
    if (!imageDownloads_) return 0;
    std::lock_guard lock(imageDownloads_->Mutex);
    return imageDownloads_->Running;
}

// --- The view ---------------------------------------------------------------------------

void TImagePage::ShowPicture(const QImage& picture) {
    CropRectShown = false;
    picture_ = picture;
    RenderImageView();
}

void TImagePage::RenderImageView() {
    shownImage_ = picture_;
    if (CropRectShown) ui::DrawInvertingRect(shownImage_, CropRect);
    if (shownImage_.isNull()) {
        ui->mcmImage->clear();
        return;
    }
    // At scale 1.0 when the picture fits, else scaled to fit.
    QPixmap pixmap = QPixmap::fromImage(shownImage_);
    const QSize room = ui->mcmImage->contentsRect().size();
    if ((pixmap.width() > room.width() || pixmap.height() > room.height()) && !room.isEmpty())
        pixmap = pixmap.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    ui->mcmImage->setPixmap(pixmap);
}

void TImagePage::LayoutImageView() {
    // The panel starts where the page's left column starts: small, a square as
    // wide as the feed list; large, a square over the editor pages.
    const QRect column = ui->layImageLeft->geometry();
    // Large: min(page width - 15, page height - 21), but never past the bottom
    // of the page below the tool bar, so no part of the picture is cut off.
    int side = std::min({this->width() - 15, this->height() - 21,
                         this->height() - column.y() - column.x()});
    if (!ImageViewLarge) {
        // A page that is not shown keeps the size it last had; the feed list
        // is measured at the size the pages have now.
        if (!main_->Form()->tabFeeds->isVisible() && main_->Form()->tabFeeds->size() != this->size() && main_->Form()->tabFeeds->layout()) {
            main_->Form()->tabFeeds->resize(this->size());
            main_->Form()->tabFeeds->layout()->invalidate();
            main_->Form()->tabFeeds->layout()->activate();
        }
        side = main_->Feeds().Form().lstFeeds->width();
    }
    ui->pnlImage->setGeometry(column.x(), column.y(), std::max(side, 1), std::max(side, 1));
    ui->pnlImage->raise();
}

void TImagePage::ToggleImageViewSize() {
    ImageViewLarge = !ImageViewLarge;
    LayoutImageView();
    RenderImageView();
}

void TImagePage::ShowImageSize(int width, int height) {
    ui->edtImageWidth->SetText(SideText(width));
    ui->edtImageHeight->SetText(SideText(height));
    ui->edtNewImageWidth->SetText(SideText(width));
    ui->edtNewImageHeight->SetText(SideText(height));
}

std::string TImagePage::EncodeShownImage(uint8_t formatCode) const {
    return ui::EncodeImage(picture_, ui::FileTypeOfFormat(formatCode));
}

// A transform's result becomes the picture: shown, kept as a bitmap in the
// image data, its size in the model and the fields; the feed has changed.
void TImagePage::StoreTransformed(const QImage& picture) {
    ShowPicture(picture);
    feed::TFeedImage& image = *core::CurrentFeed->Channel->Image;
    image.ImageData = ui::EncodeImage(picture, ui::ImageFileType::Bmp);
    image.Width = SideText(picture.width()).toStdString();
    image.Height = SideText(picture.height()).toStdString();
    ShowImageSize(picture.width(), picture.height());
    core::FeedChanged = true;
}

// --- Field exits ------------------------------------------------------------------------

void TImagePage::StoreImageField(std::string& stored, const std::string& text) {
    if (text == stored) return;
    core::FeedChanged = true;
    main_->Feeds().UpdateAutoPubDate();
    stored = text;
}

void TImagePage::edtImageUrlExit() {
    if (!core::CurrentFeed) return;
    const std::string text = TakeField(ui->edtImageUrl, false);
    feed::TFeedImage& image = *core::CurrentFeed->Channel->Image;
    if (text == image.Url) return;
    core::FeedChanged = true;
    image.Url = text;
    main_->Feeds().UpdateAutoPubDate();
    StartImageDownload();
}

// --- Opening and saving -----------------------------------------------------------------

void TImagePage::OpenImageFile() {
    if (!core::CurrentFeed) return;
    const std::string& lastOpen = core::Settings->LastImageOpenPath;
    const QString folder = !lastOpen.empty() && QDir(QString::fromStdString(lastOpen)).exists()
                               ? QString::fromStdString(lastOpen)
                               : QString::fromStdString(core::UserFolder());
    const QString path = main_->dlgOpen->Execute(
        folder, QString::fromStdString(core::CurrentFeed->FeedInfo->LocalImageFile), kImageFilter);
    if (path.isEmpty()) return;

    // The file goes into the feed only when it is a picture, so a wrong
    // choice keeps the picture that was there.
    feed::TFeedImage loaded;
    QImage picture;
    {
        // The hourglass while reading: not over the dialogs the user answers.
        ui::WaitCursor wait;
        if (ui::LoadImageFile(loaded, path.toStdString()) == feed::kLoaded)
            picture = ui::DecodeImage(loaded.ImageData, loaded.ImageFormat);
    }
    if (picture.isNull()) {
        main_->dlgMessage->Execute(TMsgKind::Error, TMsgButtons::Ok, "The file could not be opened.");
        return;
    }
    const std::string folderOfFile = QFileInfo(path).absolutePath().toStdString() + "/";
    core::Settings->LastImageOpenPath = folderOfFile;
    if (core::Settings->LastImageSavePath.empty()) core::Settings->LastImageSavePath = folderOfFile;

    feed::TFeedImage& image = *core::CurrentFeed->Channel->Image;
    image.ImageData = std::move(loaded.ImageData);
    image.ImageFormat = loaded.ImageFormat;
    ShowPicture(picture);
    image.Width = SideText(picture.width()).toStdString();
    image.Height = SideText(picture.height()).toStdString();
    ui->edtImageWidth->SetText(SideText(picture.width()));
    ui->edtImageHeight->SetText(SideText(picture.height()));
    OfferScaleDown();
    main_->dlgMessage->Execute(TMsgKind::Information, TMsgButtons::Ok, "Don't forget to save or upload the new image");
}

void TImagePage::SaveImageFile() {
    if (!core::CurrentFeed) return;
    const std::string& lastSave = core::Settings->LastImageSavePath;
    const QString folder = !lastSave.empty() && QDir(QString::fromStdString(lastSave)).exists()
                               ? QString::fromStdString(lastSave)
                               : QString::fromStdString(core::UserFolder());
    const QString fileName = QString::fromStdString(core::CurrentFeed->FeedInfo->LocalImageFile);
    for (;;) {
        const QString path = main_->dlgSave->Execute(folder, fileName, kImageFilter);
        if (path.isEmpty()) return;
        const std::optional<ui::ImageFileType> type = ui::FileTypeOfName(path.toStdString());
        const std::string bytes = type ? ui::EncodeImage(picture_, *type) : std::string();
        if (!bytes.empty() && feed::WriteFileAtomically(path.toStdString(), bytes)) return;
        main_->dlgMessage->Execute(TMsgKind::Error, TMsgButtons::Ok, "Unable to save the image.");
    }
}

void TImagePage::ReDownloadImage() {
    core::ScaleAfterDownload = true;
    ShowPicture(QImage());
    StartImageDownload();
}

// --- Scaling and the editor ---------------------------------------------------------------

bool TImagePage::OfferScaleDown() {
    // Without a picture (none yet, or its download failed) there is nothing to
    // scale, and a Yes could only end in "could not be resized".
    if (!core::CurrentFeed || picture_.isNull()) return false;
    const int fieldHeight = WholeNumber(ui->edtImageHeight->Text());
    const int fieldWidth = WholeNumber(ui->edtImageWidth->Text());
    if (fieldHeight <= 400 && fieldWidth <= 144) return false;
    if (main_->dlgMessage->Execute(TMsgKind::Warning, TMsgButtons::YesNo,
                            "The image for this feed is larger than the recommended size. Would you like it "
                            "automatically scaled down?") != TMsgResult::Yes)
        return false;
    const feed::TFeedImage& image = *core::CurrentFeed->Channel->Image;
    const QSize size = ui::ScaleDownSize(ModelSide(image.Width, picture_.width()),
                                         ModelSide(image.Height, picture_.height()), 144, 400);
    const QImage scaled = ui::Resample(picture_, size.width(), size.height());
    if (scaled.isNull()) {
        main_->dlgMessage->Execute(TMsgKind::Error, TMsgButtons::Ok, "The image could not be resized.");
        return false;
    }
    StoreTransformed(scaled);
    return true;
}

void TImagePage::btnImageResizeClick() {
    if (!core::CurrentFeed) return;
    const feed::TFeedImage& image = *core::CurrentFeed->Channel->Image;
    QSize size;
    if (ui->radImageResizeManual->isChecked()) {
        size = QSize(WholeNumber(ui->edtNewImageWidth->Text()), WholeNumber(ui->edtNewImageHeight->Text()));
    } else {
        const bool maximum = ui->radImageResizeMax->isChecked();
        const int limitWidth = maximum ? 144 : 88;
        const int limitHeight = maximum ? 400 : 31;
        const int width = ModelSide(image.Width, picture_.width());
        const int height = ModelSide(image.Height, picture_.height());
        if (width <= limitWidth && height <= limitHeight) {
            main_->dlgMessage->Execute(TMsgKind::Information, TMsgButtons::Ok,
                                maximum ? "The image is already within the RSS maximum dimentions."
                                        : "The image is already within the RSS recommended dimentions.");
            return;
        }
        size = ui::ScaleDownSize(width, height, limitWidth, limitHeight);
    }
    const QImage scaled = ui::Resample(picture_, size.width(), size.height());
    if (scaled.isNull()) {
        main_->dlgMessage->Execute(TMsgKind::Error, TMsgButtons::Ok, "The image could not be resized.");
        return;
    }
    StoreTransformed(scaled);
}

void TImagePage::btnImageRotateClick() {
    if (!core::CurrentFeed) return;
    int degrees = 90;
    if (ui->radImageRotate180->isChecked()) degrees = 180;
    else if (ui->radImageRotate270->isChecked()) degrees = 270;
    else if (ui->radImageRotateFree->isChecked()) {
        // Read as the field reads itself on leaving; a turn to where the
        // picture already stands changes nothing.
        const QString text = AbsWholeNumberText(ui->edtImageRotateDegrees->Text());
        ui->edtImageRotateDegrees->SetText(text);
        degrees = static_cast<int>(text.toLongLong() % 360);
        if (degrees == 0 && !picture_.isNull()) return;
    }
    const QImage turned = ui::Rotate(picture_, degrees);
    if (turned.isNull()) {
        main_->dlgMessage->Execute(TMsgKind::Error, TMsgButtons::Ok, "The image could not be rotated.");
        return;
    }
    StoreTransformed(turned);
}

void TImagePage::btnImageFlipClick() {
    const QImage flipped =
        ui->radImageFlipHorizontal->isChecked() ? ui::Mirror(picture_) : ui::Flip(picture_);
    if (flipped.isNull()) {
        main_->dlgMessage->Execute(TMsgKind::Error, TMsgButtons::Ok, "The image could not be flipped.");
        return;
    }
    // Only the view changes; the image data and the sizes stay.
    picture_ = flipped;
    RenderImageView();
}

// --- Cropping ---------------------------------------------------------------------------

void TImagePage::RemoveCropRect() {
    if (!CropRectShown) return;
    CropRectShown = false;
    RenderImageView();
}

void TImagePage::pgcImageChange() {
    RemoveCropRect();
    if (ui->pgcImage->currentWidget() == ui->tabImagesEditor) ui->pgcImageEditor->setCurrentIndex(0);
}

void TImagePage::pgcImageEditorChange() {
    RemoveCropRect();
    if (ui->pgcImageEditor->currentWidget() != ui->tabImageCrop) return;
    const int width = picture_.isNull() ? 0 : picture_.width();
    const int height = picture_.isNull() ? 0 : picture_.height();
    {
        const QSignalBlocker top(ui->spnImageCropTop), bottom(ui->spnImageCropBottom),
            left(ui->spnImageCropLeft), right(ui->spnImageCropRight);
        ui->spnImageCropTop->setValue(0);
        ui->spnImageCropBottom->setValue(height);
        ui->spnImageCropLeft->setValue(0);
        ui->spnImageCropRight->setValue(width);
    }
    CropRect = QRect(0, 0, width, height);
    CropRectShown = true;
    RenderImageView();
}

void TImagePage::spnImageCropChange() {
    if (!CropRectShown) return;
    const int pictureWidth = picture_.isNull() ? 0 : picture_.width();
    const int pictureHeight = picture_.isNull() ? 0 : picture_.height();
    int top = std::max(0, ui->spnImageCropTop->value());
    int left = std::max(0, ui->spnImageCropLeft->value());
    const int bottom = std::min(pictureHeight, ui->spnImageCropBottom->value());
    const int right = std::min(pictureWidth, ui->spnImageCropRight->value());
    if (bottom < top) top = bottom;
    if (right < left) left = right;
    {
        const QSignalBlocker blockTop(ui->spnImageCropTop), blockBottom(ui->spnImageCropBottom),
            blockLeft(ui->spnImageCropLeft), blockRight(ui->spnImageCropRight);
        ui->spnImageCropTop->setValue(top);
        ui->spnImageCropBottom->setValue(bottom);
        ui->spnImageCropLeft->setValue(left);
        ui->spnImageCropRight->setValue(right);
    }
    CropRect = QRect(left, top, right - left, bottom - top);
    RenderImageView();
}

void TImagePage::btnImageCropClick() {
    if (!core::CurrentFeed) return;
    RemoveCropRect();
    const QImage cropped = ui::Crop(picture_, CropRect);
    if (cropped.isNull()) {
        main_->dlgMessage->Execute(TMsgKind::Error, TMsgButtons::Ok, "The image could not be cropped.");
    } else {
        StoreTransformed(cropped);
        const QSignalBlocker top(ui->spnImageCropTop), bottom(ui->spnImageCropBottom),
            left(ui->spnImageCropLeft), right(ui->spnImageCropRight);
        ui->spnImageCropTop->setValue(0);
        ui->spnImageCropBottom->setValue(cropped.height());
        ui->spnImageCropLeft->setValue(0);
        ui->spnImageCropRight->setValue(cropped.width());
        CropRect = cropped.rect();
    }
    CropRectShown = true;
    RenderImageView();
}

// --- Wiring -----------------------------------------------------------------------------

TImagePage::TImagePage(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TImagePage>()) { ui->setupUi(this); }

TImagePage::~TImagePage() = default;

void TImagePage::Attach(TfrmMain* main) {
    main_ = main;
    imageDownloads_ = std::make_shared<ImageDownloads>();
    imageDownloads_->Window = this;

    auto image = []() -> feed::TFeedImage* {
        return core::CurrentFeed ? core::CurrentFeed->Channel->Image.get() : nullptr;
    };
    auto bindText = [this, image](TRichField* edit, std::string feed::TFeedImage::*field, bool wholeNumber) {
        connect(edit, &TRichField::Exited, this, [this, image, edit, field, wholeNumber] {
            const std::string text = TakeField(edit, wholeNumber);
            if (feed::TFeedImage* shown = image()) StoreImageField(shown->*field, text);
        });
    };
    bindText(ui->edtImageTitle, &feed::TFeedImage::Title, false);
    bindText(ui->edtImageLink, &feed::TFeedImage::Link, false);
    bindText(ui->edtImageDescription, &feed::TFeedImage::Description, false);
    bindText(ui->edtImageWidth, &feed::TFeedImage::Width, true);
    bindText(ui->edtImageHeight, &feed::TFeedImage::Height, true);
    connect(ui->edtImageUrl, &TRichField::Exited, this, &TImagePage::edtImageUrlExit);

    for (TRichField* edit : {ui->edtNewImageWidth, ui->edtNewImageHeight})
        connect(edit, &TRichField::Exited, this, [this, edit] {
            ui->radImageResizeManual->setChecked(true);
            edit->SetText(AbsWholeNumberText(edit->Text()));
        });
    connect(ui->edtImageRotateDegrees, &TRichField::Exited, this, [this] {
        ui->edtImageRotateDegrees->SetText(AbsWholeNumberText(ui->edtImageRotateDegrees->Text()));
    });

    connect(ui->btnImageResize, &QPushButton::clicked, this, &TImagePage::btnImageResizeClick);
    connect(ui->btnImageRotate, &QPushButton::clicked, this, &TImagePage::btnImageRotateClick);
    connect(ui->btnImageFlip, &QPushButton::clicked, this, &TImagePage::btnImageFlipClick);
    connect(ui->btnImageCrop, &QPushButton::clicked, this, &TImagePage::btnImageCropClick);
    connect(ui->pgcImage, &QTabWidget::currentChanged, this, &TImagePage::pgcImageChange);
    connect(ui->pgcImageEditor, &QTabWidget::currentChanged, this, &TImagePage::pgcImageEditorChange);
    for (QSpinBox* spin : {ui->spnImageCropTop, ui->spnImageCropBottom, ui->spnImageCropLeft, ui->spnImageCropRight})
        connect(spin, &QSpinBox::valueChanged, this, &TImagePage::spnImageCropChange);

    // The panel is placed by hand: in its large size it lies over the editor pages.
    ui->layImageLeft->removeWidget(ui->pnlImage);
    auto* hook = new editor::TEventHook(this, [this](QObject* watched, QEvent* event) {
        if (watched == this && (event->type() == QEvent::Resize || event->type() == QEvent::Show ||
                                         event->type() == QEvent::LayoutRequest)) {
            LayoutImageView();
        } else if (watched == ui->mcmImage && event->type() == QEvent::Resize) {
            RenderImageView();
        } else if (watched == ui->mcmImage && event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton && ui->mcmImage->rect().contains(mouse->position().toPoint()))
                ToggleImageViewSize();
        }
        return false;
    });
    hook->Watch(this);
    hook->Watch(ui->mcmImage);
}
