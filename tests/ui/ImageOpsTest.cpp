// The picture work of the image page: sizes of the scale-down, decoding by
// format code, the encoders (GIF through giflib) and the transforms.
#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

#include "feed/FeedModel.h"
#include "feed/TestSupport.h"
#include "ui/ImageOps.h"
#include "../support/CaseNames.h"

namespace {
using test_support::operator<<;

using feed::test::CaseName;

// A picture whose every pixel differs from its neighbours, so a moved or
// lost pixel shows.
QImage Gradient(int width, int height) {
    // Every pixel is opaque, and each channel stays within 0..255 because x < width and y <
    // height; on a 20x10 picture the red channel at x = 19 is 19*255/20 = 242.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, (x + y) % 256));
    return image;
}

// A picture of a few colours in a pattern, as a logo is.
QImage FewColours(int width, int height) {
    // The colour is picked by (x*3 + y*7) % 5, so pixel (1,1) gives 10 % 5 = 0, which is red. Five
    // colours fit any GIF palette, which is why these pictures can round-trip pixel for pixel.
    static const QRgb kColours[] = {qRgb(255, 0, 0), qRgb(0, 128, 0), qRgb(0, 0, 255), qRgb(250, 250, 250),
                                    qRgb(17, 34, 51)};
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, kColours[(x * 3 + y * 7) % 5]);
    return image;
}

// Pixel by pixel in 32-bit colour; the first difference is reported.
testing::AssertionResult SamePixels(const QImage& actual, const QImage& expected) {
    // The sizes are checked first because the pixel loop below would read past the smaller
    // picture.
    if (actual.size() != expected.size())
        return testing::AssertionFailure() << "size " << actual.width() << "x" << actual.height() << ", expected "
                                           << expected.width() << "x" << expected.height();
    // Both pictures are brought to ARGB32 so that an RGB32 or Indexed8 source compares equal to a
    // decoded picture in another format; RGB32 pixels carry alpha 0xFF, as opaque ARGB32 pixels
    // do.
    const QImage a = actual.convertToFormat(QImage::Format_ARGB32);
    const QImage e = expected.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != e.pixel(x, y))
                return testing::AssertionFailure() << "pixel " << x << "," << y << " is " << std::hex << a.pixel(x, y)
                                                   << ", expected " << e.pixel(x, y);
    return testing::AssertionSuccess();
}

struct ScaleCase {
    const char* name;
    int width, height, maxWidth, maxHeight;
    QSize expected;
};

class ScaleDownSizeTest : public testing::TestWithParam<ScaleCase> {};

TEST_P(ScaleDownSizeTest, KeepsTheAspectRatioWithinTheLimit) {
    const ScaleCase& c = GetParam();
    EXPECT_EQ(ui::ScaleDownSize(c.width, c.height, c.maxWidth, c.maxHeight), c.expected);
}

// The tighter limit sets the scale. For 200x100 into 144x400 the width gives 144/200, so the
// result is 144x72. For 100x800 the height gives 400/800, so 50x400. For 200x100 into 88x31 it is
// 31/100, so 62x31. A picture already at the limit stays as it is.
INSTANTIATE_TEST_SUITE_P(
    Image, ScaleDownSizeTest,
    testing::Values(ScaleCase{"WideToMaximum", 200, 100, 144, 400, {144, 72}},
                    ScaleCase{"TallToMaximum", 100, 800, 144, 400, {50, 400}},
                    ScaleCase{"WideToRecommended", 200, 100, 88, 31, {62, 31}},
                    ScaleCase{"SquareToMaximum", 300, 300, 144, 400, {144, 144}},
                    ScaleCase{"ExactlyTheMaximumStays", 144, 400, 144, 400, {144, 400}},
                    ScaleCase{"ExactlyTheRecommendedStays", 88, 31, 88, 31, {88, 31}},
                    ScaleCase{"NoWidthGivesNoSize", 0, 100, 144, 400, QSize()}),
    CaseName<ScaleCase>);

TEST(ImageDecodeTest, TheFormatCodeChoosesTheDecoder) {
    const QImage picture = Gradient(20, 10);
    const std::string png = ui::EncodeImage(picture, ui::ImageFileType::Png);
    const std::string jpeg = ui::EncodeImage(picture, ui::ImageFileType::Jpeg);
    // GIF is given the few-colour picture, so reducing it to a palette changes nothing and an
    // exact comparison can hold.
    const std::string gif = ui::EncodeImage(FewColours(20, 10), ui::ImageFileType::Gif);
    ASSERT_FALSE(png.empty());
    ASSERT_FALSE(jpeg.empty());
    ASSERT_FALSE(gif.empty());

    EXPECT_TRUE(SamePixels(ui::DecodeImage(png, feed::kImageFormatPng), picture));
    // JPEG loses detail, so only the size is compared.
    EXPECT_EQ(ui::DecodeImage(jpeg, feed::kImageFormatJpeg).size(), QSize(20, 10));
    EXPECT_TRUE(SamePixels(ui::DecodeImage(gif, feed::kImageFormatOther), FewColours(20, 10)));
    // Code 0 and the code of nothing loaded both mean GIF: other bytes do not decode.
    EXPECT_TRUE(ui::DecodeImage(jpeg, feed::kImageFormatOther).isNull());
    EXPECT_TRUE(ui::DecodeImage(png, feed::kImageFormatNone).isNull());
    // A format code that does not match the bytes gives a null picture; the decoder does not fall
    // back to another format.
    EXPECT_TRUE(ui::DecodeImage(png, feed::kImageFormatJpeg).isNull());
    // Empty or garbage bytes also give a null picture.
    EXPECT_TRUE(ui::DecodeImage("", feed::kImageFormatPng).isNull());
    EXPECT_TRUE(ui::DecodeImage("not a picture", feed::kImageFormatPng).isNull());
}

TEST(ImageEncodeTest, GifKeepsEveryPixelOfAPalettePicture) {
    const QImage picture = FewColours(37, 23);  // odd sizes: rows are not padded in the file
    const std::string bytes = ui::EncodeGif(picture);
    // Every GIF file starts with the signature "GIF".
    ASSERT_EQ(bytes.substr(0, 3), "GIF");
    EXPECT_EQ(static_cast<unsigned char>(bytes.back()), 0x3B);  // the trailer
    EXPECT_TRUE(SamePixels(ui::DecodeImage(bytes, feed::kImageFormatOther), picture));
}

TEST(ImageEncodeTest, GifKeepsAnIndexedPictureAndTransparency) {
    // The picture is opaque blue, with a fully transparent pixel at (1,1) and yellow at (3,2).
    QImage picture(4, 3, QImage::Format_ARGB32);
    picture.fill(qRgba(0, 0, 255, 255));
    picture.setPixel(1, 1, qRgba(0, 0, 0, 0));
    picture.setPixel(3, 2, qRgba(255, 255, 0, 255));
    const QImage decoded = ui::DecodeImage(ui::EncodeGif(picture), feed::kImageFormatOther);
    ASSERT_EQ(decoded.size(), picture.size());
    // Only the alpha is checked here, so any colour kept behind the transparent pixel passes.
    EXPECT_EQ(qAlpha(decoded.pixel(1, 1)), 0);
    EXPECT_EQ(decoded.pixel(0, 0), qRgba(0, 0, 255, 255));
    EXPECT_EQ(decoded.pixel(3, 2), qRgba(255, 255, 0, 255));

    // An Indexed8 input already has its own palette, and its pixels must come back unchanged.
    const QImage indexed = FewColours(9, 9).convertToFormat(QImage::Format_Indexed8);
    EXPECT_TRUE(SamePixels(ui::DecodeImage(ui::EncodeGif(indexed), feed::kImageFormatOther), indexed));
}

TEST(ImageEncodeTest, GifOfManyColoursIsDitheredToAPalette) {
    // With 64 steps of red and 64 of green the picture has 4096 distinct colours, more than a GIF
    // palette holds, so the encoder has to reduce them.
    const QImage picture = Gradient(64, 64);
    const QImage decoded = ui::DecodeImage(ui::EncodeGif(picture), feed::kImageFormatOther);
    ASSERT_EQ(decoded.size(), picture.size());
    // Dithered colours stay near the original.
    const QColor before = picture.pixelColor(40, 20), after = decoded.pixelColor(40, 20);
    // The tolerance is 64 of 255 per channel; blue is not checked.
    EXPECT_NEAR(after.red(), before.red(), 64);
    EXPECT_NEAR(after.green(), before.green(), 64);
}

TEST(ImageEncodeTest, BitmapAndPngReadBackExactly) {
    const QImage picture = Gradient(13, 7);
    for (auto type : {ui::ImageFileType::Bmp, ui::ImageFileType::Png}) {
        const std::string bytes = ui::EncodeImage(picture, type);
        QImage decoded;
        // The bytes are read back by Qt's own loader, not by DecodeImage, so they must be standard
        // files. Both formats are lossless, so the check is exact.
        ASSERT_TRUE(decoded.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size())));
        EXPECT_TRUE(SamePixels(decoded, picture));
    }
    // Bitmap files start with "BM".
    EXPECT_EQ(ui::EncodeImage(picture, ui::ImageFileType::Bmp).substr(0, 2), "BM");
}

TEST(ImageEncodeTest, NothingToEncodeGivesNoBytes) {
    // A null picture gives an empty string for every type, GIF included.
    for (auto type : {ui::ImageFileType::Gif, ui::ImageFileType::Jpeg, ui::ImageFileType::Png, ui::ImageFileType::Bmp})
        EXPECT_TRUE(ui::EncodeImage(QImage(), type).empty());
}

struct NameCase {
    const char* name;
    const char* file;
    // nullopt means the name has no supported extension.
    std::optional<ui::ImageFileType> expected;
};

class FileTypeOfNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(FileTypeOfNameTest, ComesFromTheExtension) {
    // Case is ignored ("LOGO.GIF"), and only the last path part counts: "/tmp/a.png/logo" has no
    // type.
    EXPECT_EQ(ui::FileTypeOfName(GetParam().file), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Image, FileTypeOfNameTest,
                         testing::Values(NameCase{"Gif", "/tmp/logo.gif", ui::ImageFileType::Gif},
                                         NameCase{"UpperCase", "/tmp/LOGO.GIF", ui::ImageFileType::Gif},
                                         NameCase{"Jpg", "logo.jpg", ui::ImageFileType::Jpeg},
                                         NameCase{"Jpeg", "logo.jpeg", ui::ImageFileType::Jpeg},
                                         NameCase{"Png", "logo.png", ui::ImageFileType::Png},
                                         NameCase{"Bitmap", "logo.bmp", ui::ImageFileType::Bmp},
                                         NameCase{"Text", "logo.txt", std::nullopt},
                                         NameCase{"NoExtension", "/tmp/logo", std::nullopt},
                                         NameCase{"DotInFolder", "/tmp/a.png/logo", std::nullopt}),
                         CaseName<NameCase>);

TEST(LoadImageFileTest, ReadsTheBytesAndTheFormatFromTheName) {
    feed::test::TempDir dir;
    // The upper-case extension checks that the format code is read from the name regardless of
    // case.
    feed::test::WriteAll(dir.File("logo.PNG"), "bytes of a picture");
    feed::TFeedImage image;
    // On success the file's bytes go into ImageData and a format code into ImageFormat.
    EXPECT_EQ(ui::LoadImageFile(image, dir.File("logo.PNG")), feed::kLoaded);
    EXPECT_EQ(image.ImageData, "bytes of a picture");
    EXPECT_EQ(image.ImageFormat, feed::kImageFormatPng);

    // FileTypeOfName maps ".jpeg" to Jpeg, yet the format code stored here for that name is Other.
    feed::test::WriteAll(dir.File("logo.jpeg"), "other bytes");
    EXPECT_EQ(ui::LoadImageFile(image, dir.File("logo.jpeg")), feed::kLoaded);
    EXPECT_EQ(image.ImageFormat, feed::kImageFormatOther);  // only three letters count
}

TEST(LoadImageFileTest, FailuresClearTheData) {
    feed::test::TempDir dir;
    feed::TFeedImage image;
    image.ImageData = "old";
    // A missing file gives kNotRead, and the earlier data is still cleared.
    EXPECT_EQ(ui::LoadImageFile(image, dir.File("missing.gif")), feed::kNotRead);
    EXPECT_TRUE(image.ImageData.empty());
    image.ImageData = "old";
    // A directory opens as a path but cannot be read as a file, so the result is kUnexpected.
    EXPECT_EQ(ui::LoadImageFile(image, dir.Path().string()), feed::kUnexpected);  // a folder
    EXPECT_TRUE(image.ImageData.empty());
}

TEST(ImageTransformTest, ResampleGivesTheAskedSize) {
    // 200x100 becomes exactly 144x72. A zero width or a null source gives a null picture.
    EXPECT_EQ(ui::Resample(Gradient(200, 100), 144, 72).size(), QSize(144, 72));
    EXPECT_TRUE(ui::Resample(Gradient(20, 10), 0, 5).isNull());
    EXPECT_TRUE(ui::Resample(QImage(), 5, 5).isNull());
}

TEST(ImageTransformTest, QuarterTurnsAreExactAndClockwise) {
    const QImage picture = Gradient(6, 4);
    // A quarter turn swaps the sides, so 6x4 becomes 4x6.
    const QImage turned = ui::Rotate(picture, 90);
    ASSERT_EQ(turned.size(), QSize(4, 6));
    // Clockwise: the top-left pixel goes to the top right, the bottom-left one to the top left.
    EXPECT_EQ(turned.pixel(3, 0), picture.pixel(0, 0));
    EXPECT_EQ(turned.pixel(0, 0), picture.pixel(0, 3));
    // A half turn is the same as mirroring on both axes.
    EXPECT_TRUE(SamePixels(ui::Rotate(picture, 180), picture.mirrored(true, true)));
    EXPECT_TRUE(SamePixels(ui::Rotate(ui::Rotate(picture, 270), 90), picture));
    // 450 degrees acts as 450 - 360 = 90.
    EXPECT_TRUE(SamePixels(ui::Rotate(picture, 450), turned));
    EXPECT_TRUE(ui::Rotate(QImage(), 90).isNull());
}

TEST(ImageTransformTest, FreeRotationGrowsThePictureOnWhite) {
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(qRgb(200, 0, 0));
    const QImage turned = ui::Rotate(picture, 45);
    // At 45 degrees a 40x20 box needs about (40+20)*0.707 = 42.4 pixels each way, so both sides
    // grow.
    EXPECT_GT(turned.width(), 40);
    EXPECT_GT(turned.height(), 20);
    // The corners lie outside the turned rectangle, so they hold the white fill.
    for (const QPoint corner : {QPoint(0, 0), QPoint(turned.width() - 1, 0), QPoint(0, turned.height() - 1),
                                QPoint(turned.width() - 1, turned.height() - 1)})
        EXPECT_EQ(turned.pixel(corner), qRgb(255, 255, 255)) << corner.x() << "," << corner.y();
    EXPECT_EQ(turned.pixel(turned.width() / 2, turned.height() / 2), qRgb(200, 0, 0));
}

TEST(ImageTransformTest, FlipAndMirror) {
    const QImage picture = Gradient(5, 3);
    const QImage flipped = ui::Flip(picture);
    const QImage mirrored = ui::Mirror(picture);
    // Flip turns the picture upside down: in a 3-row picture row 0 receives row 2. Mirror swaps
    // sides: in a 5-column picture column 0 receives column 4.
    EXPECT_EQ(flipped.pixel(1, 0), picture.pixel(1, 2));
    EXPECT_EQ(mirrored.pixel(0, 1), picture.pixel(4, 1));
    EXPECT_TRUE(ui::Flip(QImage()).isNull());
    EXPECT_TRUE(ui::Mirror(QImage()).isNull());
}

TEST(ImageTransformTest, CropCopiesTheExactRectangle) {
    const QImage picture = Gradient(30, 20);
    // QRect(5,4,10,6) covers x 5..14 and y 4..9, so the crop's (9,5) is the source's (14,9).
    const QImage part = ui::Crop(picture, QRect(5, 4, 10, 6));
    ASSERT_EQ(part.size(), QSize(10, 6));
    EXPECT_TRUE(SamePixels(part, picture.copy(5, 4, 10, 6)));
    EXPECT_EQ(part.pixel(0, 0), picture.pixel(5, 4));
    EXPECT_EQ(part.pixel(9, 5), picture.pixel(14, 9));
    // Only what lies inside the picture is taken; nothing inside is a failure.
    EXPECT_EQ(ui::Crop(picture, QRect(25, 15, 20, 20)).size(), QSize(5, 5));
    // A zero height, or a rectangle starting at x 40 past the 30-pixel width, leaves nothing
    // inside.
    EXPECT_TRUE(ui::Crop(picture, QRect(0, 20, 30, 0)).isNull());
    EXPECT_TRUE(ui::Crop(picture, QRect(40, 0, 5, 5)).isNull());
}

TEST(ImageTransformTest, TheCropMarkInvertsTheEdgeOnceAndGoesAgain) {
    const QImage picture = Gradient(12, 10);
    QImage marked = picture;
    // The rectangle's edge runs over x 2..7 and y 3..6. Where two edges meet at a corner, the
    // pixel must still be inverted only once; inverting it twice would restore it.
    ui::DrawInvertingRect(marked, QRect(2, 3, 6, 4));
    // XOR with 0x00FFFFFF inverts red, green and blue and leaves alpha as it is.
    auto inverted = [&](int x, int y) { return marked.pixel(x, y) == (picture.pixel(x, y) ^ 0x00FFFFFFu); };
    EXPECT_TRUE(inverted(2, 3));   // top-left corner, once
    EXPECT_TRUE(inverted(7, 6));   // bottom-right corner
    EXPECT_TRUE(inverted(5, 3));   // top edge
    EXPECT_TRUE(inverted(2, 5));   // left edge
    EXPECT_EQ(marked.pixel(4, 4), picture.pixel(4, 4));  // inside
    EXPECT_EQ(marked.pixel(8, 3), picture.pixel(8, 3));  // outside
    // XOR undoes itself, so drawing the same rectangle again restores the picture.
    ui::DrawInvertingRect(marked, QRect(2, 3, 6, 4));
    EXPECT_TRUE(SamePixels(marked, picture));

    QImage unmarked = picture;
    ui::DrawInvertingRect(unmarked, QRect(0, 10, 12, 0));  // no height
    // An empty rectangle changes no pixel.
    EXPECT_TRUE(SamePixels(unmarked, picture));
}

}  // namespace
