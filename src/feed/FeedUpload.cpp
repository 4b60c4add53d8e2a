// The feed's two uploads: its text and its channel image.

#include "feed/FeedModel.h"

namespace feed {

// BuildXml stamps LastBuildDate, so each call also changes the model.
std::string TFeed::UploadText() {
    BuildXml();
    std::string text;
    XmlDoc->Write(XmlLayout::Compact, [&](std::string_view piece) { text.append(piece); });
    return text;
}

// A failure while the text is built becomes a result with only Error set, so nothing is sent and
// no exception leaves this call.
FtpUploadResult TFeed::UploadFeed(const FtpUploadOptions& options) {
    std::string text;
    try {
        text = UploadText();
    } catch (...) {
        FtpUploadResult failed;
        failed.Error = "the feed text could not be built";
        return failed;
    }
    return FeedInfo->FeedFtp.Upload(text, options);
}

FtpUploadResult TFeed::UploadImage(const FtpUploadOptions& options) {
    static const std::string kNoImage;
    // A channel without an image sends zero bytes through the same Upload.
    const std::string& bytes = Channel->Image ? Channel->Image->ImageData : kNoImage;
    return FeedInfo->ImageFtp.Upload(bytes, options);
}

}  // namespace feed
