#pragma once
// The "Images" page: the channel image's fields, the picture with its
// background download, and the image editor (resize, rotate, flip, crop).

#include <QImage>
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>

namespace Ui {
class TImagePage;
}
class TfrmMain;

class TImagePage : public QWidget {
    Q_OBJECT
public:
    explicit TImagePage(QWidget* parent = nullptr);
    ~TImagePage() override;
    void Attach(TfrmMain* main);
    Ui::TImagePage& Form() const { return *ui; }

    void FillImagePage();
    void OpenImageFile();
    void SaveImageFile();
    void ReDownloadImage();
    // The scale-down offer; true when a resize was attempted and succeeded.
    bool OfferScaleDown();
    void RemoveCropRect();
    // Waits for background image downloads to end; the window calls it before it goes.
    void FinishImageDownloads();
    // The picture of the view as it is, without the crop mark (null when none is shown).
    QImage Picture() const { return picture_; }
    // The picture as the view shows it at scale 1.0, the crop mark included.
    QImage ShownImage() const { return shownImage_; }
    // The shown picture in a feed image format code (0 GIF, 7 JPEG, 14 PNG),
    // or an empty text when nothing is shown or it cannot be encoded.
    std::string EncodeShownImage(uint8_t formatCode) const;
    // Background image downloads started and not yet ended.
    int ImageDownloadsRunning() const;
    bool ImageViewLarge = false;
    // The crop area of the picture and whether its mark is drawn on the view.
    QRect CropRect;
    bool CropRectShown = false;

private:
    struct ImageDownloads;
    // Fetches the current image address on a worker thread, one download at a time.
    static void DownloadFeedImage(std::shared_ptr<ImageDownloads> downloads);
    void StartImageDownload();
    void ImageArrived(const std::string& bytes, const std::string& url);
    void ImageDownloadDone();
    void ShowPicture(const QImage& picture);
    void RenderImageView();
    void LayoutImageView();
    void ToggleImageViewSize();
    void ShowImageSize(int width, int height);
    void StoreTransformed(const QImage& picture);
    // A field's text into the model when it differs: FeedChanged, the automatic date, then the text.
    void StoreImageField(std::string& stored, const std::string& text);
    void edtImageUrlExit();
    void pgcImageChange();
    void pgcImageEditorChange();
    void spnImageCropChange();
    void btnImageResizeClick();
    void btnImageRotateClick();
    void btnImageFlipClick();
    void btnImageCropClick();

    std::unique_ptr<Ui::TImagePage> ui;
    TfrmMain* main_ = nullptr;
    QImage picture_;
    QImage shownImage_;
    std::shared_ptr<ImageDownloads> imageDownloads_;
    int imageDownloadsWaited_ = 0;  // downloads whose end the view's hourglass waits for
};
