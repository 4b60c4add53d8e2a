// The main window's publishing commands: the feed and image uploads and the
// session log.

#include <QApplication>
#include <QListWidget>

#include "TfrmFtp.h"
#include "TfrmFtpLog.h"
#include "MainPages.h"
#include "core/Globals.h"
#include "core/ProgramSettings.h"
#include "feed/FeedModel.h"
#include "ui/ImageOps.h"

// Creates the upload window on first use and keeps it in frmFtp_. The two callbacks are set only
// at that creation, and later calls reuse them.
TfrmFtp* TfrmMain::FtpWindow() {
    if (!frmFtp_) {
        frmFtp_ = new TfrmFtp(this);
        // The picture shown on the Images page, in the format the remote name asks for.
        frmFtp_->EncodeShownImage = [this](const std::string& filename) {
            feed::TFeedImage* image = core::CurrentFeed->Channel->Image.get();
            // Fails when the channel has no image or the Images page shows no picture, and also
            // when encoding gives no bytes; the image's stored data is then left as it was.
            if (!image || Image().Picture().isNull()) return false;
            const ui::ImageFileType type = ui::FileTypeOfFormat(feed::ImageFormatOf(filename));
            std::string bytes = ui::EncodeImage(Image().Picture(), type);
            if (bytes.empty()) return false;
            image->ImageData = std::move(bytes);
            return true;
        };
        // The entry at the feed list's current row. It is null when no row is current (row -1) or
        // when the row lies past the end of the settings' feed list.
        frmFtp_->SelectedEntry = [this]() -> feed::TFeedInfo* {
            const int row = Feeds().Form().lstFeeds->currentRow();
            auto& entries = core::Settings->Feeds;
            return row >= 0 && row < static_cast<int>(entries.size()) ? entries[row].get() : nullptr;
        };
    }
    return frmFtp_;
}

void TfrmMain::UploadFeed() {
    QApplication::processEvents();
    Commit();
    // Only the feed upload stops on a failed validation; the image upload skips this check.
    if (!Feeds().ValidateFeed()) return;
    FtpWindow()->FtpImageMode = false;
    FtpWindow()->ShowModal();
    QApplication::processEvents();
}

void TfrmMain::UploadImage() {
    QApplication::processEvents();
    Commit();
    FtpWindow()->FtpImageMode = true;
    FtpWindow()->ShowModal();
    QApplication::processEvents();
}

void TfrmMain::ShowFtpLog() {
    FtpWindow()->LogWindow()->ShowModal();
}
