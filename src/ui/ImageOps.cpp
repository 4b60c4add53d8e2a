/*
 * Does the image page's picture work on QImage. Decoding picks Qt's reader from the feed format
 * code. Encoding uses Qt's writers except for GIF, which giflib builds into an in-memory string
 * through the GifWrite callback. The transforms return a new picture and give a null result for a
 * null input, while DrawInvertingRect changes the picture it is given in place.
 */
#include "ui/ImageOps.h"

#include <QBuffer>
#include <QByteArray>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include <gif_lib.h>

#include "feed/FeedModel.h"
#include "feed/FileIo.h"

namespace ui {

namespace {

const char* QtFormatName(ImageFileType type) {
    switch (type) {
        case ImageFileType::Jpeg: return "JPEG";
        case ImageFileType::Png: return "PNG";
        case ImageFileType::Bmp: return "BMP";
        // Gif, and any value not listed, ends up as "GIF" after the switch.
        case ImageFileType::Gif: break;
    }
    return "GIF";
}

std::string LowerExtension(const std::string& fileName) {
    std::string extension = std::filesystem::path(fileName).extension().string();
    // path::extension keeps the leading dot ("photo.JPG" gives ".JPG"); the dot is dropped and the
    // rest lowered, giving "jpg".
    if (!extension.empty()) extension.erase(0, 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

int GifWrite(GifFileType* gif, const GifByteType* data, int length) {
    // UserData is the std::string handed to EGifOpen in EncodeGif; each block giflib emits is
    // appended, and returning the full length reports the write as complete.
    auto* out = static_cast<std::string*>(gif->UserData);
    out->append(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
    return length;
}

// The smallest power of two of at least `count` colours that giflib accepts.
int GifMapSize(int count) {
    // Starts at 2, so a single colour still gets a 2-entry map; 3 colours give 4, and 200 give
    // 256.
    int size = 2;
    while (size < count) size *= 2;
    return size;
}

}  // namespace

QImage DecodeImage(const std::string& bytes, uint8_t formatCode) {
    if (bytes.empty()) return {};
    QImage image;
    const auto* data = reinterpret_cast<const uchar*>(bytes.data());
    // The format name is passed to the reader, so bytes of a format other than the code names fail
    // and yield a null picture.
    if (!image.loadFromData(data, static_cast<int>(bytes.size()), QtFormatName(FileTypeOfFormat(formatCode))))
        return {};
    return image;
}

ImageFileType FileTypeOfFormat(uint8_t formatCode) {
    if (formatCode == feed::kImageFormatJpeg) return ImageFileType::Jpeg;
    if (formatCode == feed::kImageFormatPng) return ImageFileType::Png;
    return ImageFileType::Gif;
}

std::optional<ImageFileType> FileTypeOfName(const std::string& fileName) {
    const std::string extension = LowerExtension(fileName);
    if (extension == "gif") return ImageFileType::Gif;
    if (extension == "jpg" || extension == "jpeg") return ImageFileType::Jpeg;
    if (extension == "png") return ImageFileType::Png;
    if (extension == "bmp") return ImageFileType::Bmp;
    return std::nullopt;
}

std::string EncodeImage(const QImage& image, ImageFileType type) {
    if (image.isNull()) return {};
    if (type == ImageFileType::Gif) return EncodeGif(image);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, QtFormatName(type))) return {};
    return bytes.toStdString();
}

std::string EncodeGif(const QImage& image) {
    // GIF stores each side in 16 bits, so larger pictures are refused.
    if (image.isNull() || image.width() > 0xFFFF || image.height() > 0xFFFF) return {};
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);

    // Qt builds an exact palette only from an opaque picture of up to 256
    // colours; transparency is put back afterwards as one palette entry.
    const QImage opaque = argb.convertToFormat(QImage::Format_RGB32);
    QImage indexed = opaque.convertToFormat(QImage::Format_Indexed8);
    if (indexed.isNull()) return {};
    QList<QRgb> colours = indexed.colorTable();
    // An empty colour table would make an empty map, so one white entry is added.
    if (colours.isEmpty()) colours.push_back(qRgb(255, 255, 255));

    int transparent = -1;
    bool anyTransparent = false;
    // The outer loop stops at the first pixel whose alpha is below 128; all that matters is
    // whether any such pixel exists.
    for (int y = 0; y < argb.height() && !anyTransparent; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(line[x]) < 128) {
                anyTransparent = true;
                break;
            }
    }
    // The transparent index goes one past the last colour. For example, 40 colours make index 40
    // and a 41-entry list, padded to a 64-entry map. A full 256-colour palette leaves no room, so
    // the picture is written opaque.
    if (anyTransparent && colours.size() < 256) {
        transparent = static_cast<int>(colours.size());
        colours.push_back(qRgb(255, 255, 255));
    }

    // Map entries past the used colours keep their value-initialised zero bytes.
    std::vector<GifColorType> map(static_cast<size_t>(GifMapSize(static_cast<int>(colours.size()))));
    for (size_t i = 0; i < static_cast<size_t>(colours.size()); ++i)
        map[i] = {static_cast<GifByteType>(qRed(colours[i])), static_cast<GifByteType>(qGreen(colours[i])),
                  static_cast<GifByteType>(qBlue(colours[i]))};

    std::string out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, GifWrite, &error);
    if (!gif) return {};
    ColorMapObject* colourMap = GifMakeMapObject(static_cast<int>(map.size()), map.data());
    bool ok = colourMap != nullptr;
    // Passing true selects GIF89a, which the graphics control extension written below requires.
    EGifSetGifVersion(gif, transparent >= 0);
    // The screen descriptor carries the only colour map, because the image descriptor below passes
    // none.
    ok = ok && EGifPutScreenDesc(gif, image.width(), image.height(), 8, 0, colourMap) == GIF_OK;
    if (ok && transparent >= 0) {
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSAL_UNSPECIFIED;
        control.UserInputFlag = false;
        control.DelayTime = 0;
        control.TransparentColor = transparent;
        GifByteType extension[4];
        const size_t length = EGifGCBToExtension(&control, extension);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) == GIF_OK;
    }
    ok = ok && EGifPutImageDesc(gif, 0, 0, image.width(), image.height(), false, nullptr) == GIF_OK;
    std::vector<GifPixelType> row(static_cast<size_t>(image.width()));
    for (int y = 0; ok && y < image.height(); ++y) {
        const uchar* indices = indexed.constScanLine(y);
        const auto* pixels = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[static_cast<size_t>(x)] =
                transparent >= 0 && qAlpha(pixels[x]) < 128 ? static_cast<GifPixelType>(transparent) : indices[x];
        ok = EGifPutLine(gif, row.data(), image.width()) == GIF_OK;
    }
    if (colourMap) GifFreeMapObject(colourMap);
    // Closing writes the trailer and frees the writer, also after a failure.
    if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
    return ok ? out : std::string();
}

feed::LoadStatus LoadImageFile(feed::TFeedImage& image, const std::string& path) {
    image.ImageData.clear();
    std::error_code ec;
    // A missing file, or one whose existence cannot be checked, gives kNotRead and leaves
    // ImageData empty.
    if (!std::filesystem::exists(path, ec)) return feed::kNotRead;
    std::optional<std::string> bytes = feed::ReadFileBytes(path);
    if (!bytes) return feed::kUnexpected;
    image.ImageData = std::move(*bytes);
    // The format is taken from the file's name, not from its bytes.
    image.ImageFormat = feed::ImageFormatOf(path);
    return feed::kLoaded;
}

QSize ScaleDownSize(int width, int height, int maxWidth, int maxHeight) {
    if (width <= 0 || height <= 0 || maxWidth <= 0 || maxHeight <= 0) return {};
    // The factor is kept in single precision, so sizes come out as they
    // always have.
    const float factor = std::max(static_cast<float>(width) / static_cast<float>(maxWidth),
                                  static_cast<float>(height) / static_cast<float>(maxHeight));
    // Example: 800x600 into 400x400 gives factor max(2, 1.5) = 2 and a size of 400x300. A picture
    // smaller than the box gets a factor below 1 and is enlarged: 100x50 into 400x400 gives
    // 400x200.
    auto side = [factor](int length) {
        return static_cast<int>(std::trunc(static_cast<double>(length) / static_cast<double>(factor) + 0.5));
    };
    return {side(width), side(height)};
}

QImage Resample(const QImage& image, int width, int height) {
    if (image.isNull() || width <= 0 || height <= 0) return {};
    return image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage Rotate(const QImage& image, int degrees) {
    if (image.isNull()) return {};
    // Brings any angle into 0 to 359: -90 gives 270, and 450 gives 90.
    const int angle = ((degrees % 360) + 360) % 360;
    QTransform turn;
    turn.rotate(angle);
    // For other angles, the picture is turned in premultiplied ARGB with smoothing, then drawn
    // onto white, so the corners the turn uncovers come out white rather than transparent.
    if (angle % 90 == 0) return image.transformed(turn);
    const QImage turned =
        image.convertToFormat(QImage::Format_ARGB32_Premultiplied).transformed(turn, Qt::SmoothTransformation);
    if (turned.isNull()) return {};
    QImage onWhite(turned.size(), QImage::Format_RGB32);
    onWhite.fill(Qt::white);
    QPainter painter(&onWhite);
    painter.drawImage(0, 0, turned);
    painter.end();
    return onWhite;
}

QImage Flip(const QImage& image) { return image.isNull() ? QImage() : image.mirrored(false, true); }

QImage Mirror(const QImage& image) { return image.isNull() ? QImage() : image.mirrored(true, false); }

QImage Crop(const QImage& image, const QRect& rect) {
    // The rectangle is clipped first, so a rectangle partly outside the picture keeps only its
    // inside part.
    const QRect inside = rect.intersected(image.rect());
    if (image.isNull() || inside.isEmpty()) return {};
    return image.copy(inside);
}

void DrawInvertingRect(QImage& image, const QRect& rect) {
    const QRect edge = rect.intersected(image.rect());
    if (image.isNull() || edge.isEmpty()) return;
    // The pixel writes below treat each scan line as 32-bit QRgb values, so other formats are
    // converted first, keeping alpha when the picture has it.
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    auto invert = [&image](int x, int y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // XOR with 0x00FFFFFF inverts red, green and blue and leaves alpha as it is.
        line[x] ^= 0x00FFFFFFu;
    };
    // Every pixel of the edge exactly once, so a second call undoes the first.
    for (int x = edge.left(); x <= edge.right(); ++x) {
        invert(x, edge.top());
        // For a one-row edge, the bottom is the top, and inverting it twice would cancel out.
        if (edge.bottom() != edge.top()) invert(x, edge.bottom());
    }
    // Starts below the top row and stops above the bottom row, because the first loop already
    // inverted the corners.
    for (int y = edge.top() + 1; y < edge.bottom(); ++y) {
        invert(edge.left(), y);
        if (edge.right() != edge.left()) invert(edge.right(), y);
    }
}

}  // namespace ui
