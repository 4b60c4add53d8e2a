#pragma once
// The picture work of the image page: decoding the bytes of a feed's image,
// encoding a picture as GIF, JPEG, PNG or BMP, and the transforms the editor
// offers (resample, rotate, flip, mirror, crop, the crop mark).

#include <QImage>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <optional>
#include <string>

#include "feed/LoadResult.h"

namespace feed {
struct TFeedImage;
}

namespace ui {

enum class ImageFileType { Gif, Jpeg, Png, Bmp };

// Decodes picture bytes by a feed image format code: 7 JPEG, 14 PNG, anything
// else GIF. A null picture when the bytes are not a picture of that format.
QImage DecodeImage(const std::string& bytes, uint8_t formatCode);

// The file type of a feed image format code (7 JPEG, 14 PNG, else GIF).
ImageFileType FileTypeOfFormat(uint8_t formatCode);

// The file type that a file name's extension names (gif, jpg, jpeg, png, bmp,
// any letter case), or nothing for any other name.
std::optional<ImageFileType> FileTypeOfName(const std::string& fileName);

// The file bytes of the picture in a file type, or an empty text for a null
// picture or a failure.
std::string EncodeImage(const QImage& image, ImageFileType type);

// GIF bytes written with giflib: a picture of up to 256 colours keeps them
// exactly, a richer one is dithered to a palette; pixels of alpha below half
// become the transparent colour when the palette has room for it. Empty on
// failure.
std::string EncodeGif(const QImage& image);

// Loads a picture file into the image's ImageData and sets its format from
// the file name: kLoaded, kNotRead for a missing file, kUnexpected when the
// file cannot be read. The data is cleared first.
feed::LoadStatus LoadImageFile(feed::TFeedImage& image, const std::string& path);

// The size that fits width x height into maxWidth x maxHeight keeping the
// aspect ratio: factor f = max(width / maxWidth, height / maxHeight) in
// single precision, each side trunc(side / f + 0.5). An empty size when a
// side is not positive.
QSize ScaleDownSize(int width, int height, int maxWidth, int maxHeight);

// The picture resampled to width x height; null for a null picture or a
// size that is not positive.
QImage Resample(const QImage& image, int width, int height);

// The picture turned clockwise by degrees; quarter turns are exact, other
// angles grow the picture and fill the corners with white. Null for a null
// picture.
QImage Rotate(const QImage& image, int degrees);

// Top to bottom.
QImage Flip(const QImage& image);
// Left to right.
QImage Mirror(const QImage& image);

// The part of the picture inside the rectangle (clipped to the picture), or a
// null picture when nothing of it lies inside.
QImage Crop(const QImage& image, const QRect& rect);

// Inverts the pixels along the rectangle's edge (clipped to the picture), each
// once, so the same call again restores them; a picture of another format is
// first turned into 32 bits. Nothing is drawn for an empty rectangle.
void DrawInvertingRect(QImage& image, const QRect& rect);

}  // namespace ui
