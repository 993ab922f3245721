/*
 * Sends images through the application's clipboard and checks what arrives on the other side. Most
 * tests fill a TFImage or a QImage with computed pixels, offer it, then read it back with Paste,
 * which takes a DIB from the clipboard and loads it into a new image. The offer is also examined
 * directly, as "image/bmp" bytes and as a QImage, since other programs may take either. The
 * clipboard is state shared by all these tests, so the fixture empties it after each one.
 */
#include "app/ClipboardBridge.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// A small picture whose every pixel differs, so a swapped channel or a flipped row shows. The
// odd width makes the rows padded.
void FillRGB24(TFImage& image, int width, int height) {
    // A row of 7 pixels takes 21 bytes, which a DIB pads to 24.
    ASSERT_EQ(image.AllocateRGB(width, height, 72, 72, 24), 0);
    // At 7 x 5 the largest values are 6 * 40 + 3 = 243 for red, 4 * 50 + 7 = 207 for green and 6 *
    // 4 * 9 + 11 = 227 for blue. Each fits its byte; a larger picture could carry into the next
    // channel.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.SetPixel24(x, y, (x * 40u + 3) << 16 | (y * 50u + 7) << 8 | (x * y * 9u + 11));
    image.UpdateBitmap();
}

void FillPalettised(TFImage& image, int width, int height) {
    ASSERT_EQ(image.AllocatePalettised(false, width, height, 8, 0, 0, 0), 0);
    image.ReadInfo();
    RGBQUAD* palette = image.GetPalette();
    // Red rises with the index while blue falls, so no entry has the two equal and exchanging them
    // shows.
    for (int i = 0; i < 256; ++i)
        palette[i] =
            RGBQUAD{static_cast<BYTE>(255 - i), static_cast<BYTE>(i / 2), static_cast<BYTE>(i), 0};
    // The highest index at 7 x 5 is 6 * 17 + 4 * 5 = 122, and no two pixels share one.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.Row(y)[x] = static_cast<std::uint8_t>(x * 17 + y * 5);
    image.UpdateBitmap();
}

// Pastes what is on the clipboard into a new image.
bool Paste(TFImage& target) {
    const std::vector<std::uint8_t> dib = DIBFromClipboard();
    // An empty vector means the clipboard had no picture; it gives false without a load being
    // tried.
    return !dib.empty() && target.LoadFromDIB(dib.data(), dib.size()) == 0;
}

// Compares only the bytes that carry pixels, rounded up to whole bytes, as the padding after them
// has no defined content. The sizes are asserted first because the loop would otherwise read rows
// the second image lacks.
void ExpectSamePixels(const TFImage& a, const TFImage& b) {
    ASSERT_EQ(a.Width, b.Width);
    ASSERT_EQ(a.Height, b.Height);
    ASSERT_EQ(a.BPP, b.BPP);
    const int bytes = (a.Width * a.BPP + 7) / 8;
    for (int y = 0; y < a.Height; ++y)
        ASSERT_TRUE(std::equal(a.Row(y), a.Row(y) + bytes, b.Row(y))) << "row " << y;
}

class ClipboardTest : public ::testing::Test {
protected:
    // Lives in the fixture so that it outlasts the images made in a test body, which are
    // constructed with it.
    TRecordingSink Messages;
    void TearDown() override { ClearClipboardContents(); }
};

} // namespace

TEST_F(ClipboardTest, CopyAndPasteKeepThePixels) {
    struct TCase {
        const char* Name;
        void (*Fill)(TFImage&, int, int);
    };
    for (const TCase& c : {TCase{"RGB24", FillRGB24}, TCase{"8-bit palettised", FillPalettised}}) {
        SCOPED_TRACE(c.Name);
        TFImage source(Messages);
        c.Fill(source, 7, 5);
        ASSERT_TRUE(PutImageOnClipboard(source));
        EXPECT_TRUE(ClipboardHasImage());

        // The "image/bmp" offer is a whole BMP file: file header, then the packed DIB.
        const QByteArray bmp = QGuiApplication::clipboard()->mimeData()->data("image/bmp");
        const std::vector<std::uint8_t> dib = source.SaveToDIB();
        // 14 bytes is the size of a BMP file header, so the rest must equal the source's own DIB
        // byte for byte.
        ASSERT_EQ(static_cast<std::size_t>(bmp.size()), 14 + dib.size());
        EXPECT_EQ(bmp.left(2), "BM");
        EXPECT_EQ(bmp.mid(14), QByteArray(reinterpret_cast<const char*>(dib.data()),
                                          static_cast<qsizetype>(dib.size())));

        TFImage pasted(Messages);
        ASSERT_TRUE(Paste(pasted));
        ExpectSamePixels(source, pasted);
        // Equal indices prove nothing about colours, so the palette is compared as well; the
        // fourth, reserved byte of an entry is left out.
        if (source.BPP == 8) {
            EXPECT_TRUE(std::equal(source.GetPalette(), source.GetPalette() + 256,
                                   pasted.GetPalette(), [](const RGBQUAD& p, const RGBQUAD& q) {
                                       return p.rgbRed == q.rgbRed && p.rgbGreen == q.rgbGreen &&
                                              p.rgbBlue == q.rgbBlue;
                                   }));
        }
    }
}

// Other programs take the QImage: it must show the same colours as the image.
TEST_F(ClipboardTest, CopyOffersAQImageOfThePixels) {
    TFImage rgb(Messages);
    FillRGB24(rgb, 7, 5);
    ASSERT_TRUE(PutImageOnClipboard(rgb));
    QImage picture = QGuiApplication::clipboard()->image();
    ASSERT_EQ(picture.size(), QSize(7, 5));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            const TBGR p = rgb.GetPixel24(x, y);
            ASSERT_EQ(picture.pixel(x, y), qRgb(p.Red, p.Green, p.Blue)) << x << "," << y;
        }

    TFImage indexed(Messages);
    FillPalettised(indexed, 7, 5);
    ASSERT_TRUE(PutImageOnClipboard(indexed));
    picture = QGuiApplication::clipboard()->image();
    // FillPalettised gives pixel (3, 2) the index 3 * 17 + 2 * 5 = 61, so its colour is red 61,
    // green 30, blue 194. The QImage must show that colour, not the index.
    const TBGR p = indexed.GetPaletteRGB(3, 2);
    EXPECT_EQ(picture.pixel(3, 2), qRgb(p.Red, p.Green, p.Blue));
}

// A DIB cannot hold 16-bit grey: the clipboard gets the picture on screen, and pasting it back
// gives that picture as RGB24 rather than misread samples.
TEST_F(ClipboardTest, KindsADIBCannotDescribeGoOutAsTheScreenPicture) {
    TFImage grey(Messages);
    ASSERT_EQ(grey.AllocateGrey(6, 4, 72, 72, 16), 0);
    // The largest sample is 5 * 10000 + 3 * 1000 = 53000, which still fits 16 bits.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            grey.SetGrey16(x, y, x * 10000 + y * 1000);
    grey.ComputeDisplayRange();
    ASSERT_EQ(grey.UpdateBitmap(), 0);
    ASSERT_TRUE(PutImageOnClipboard(grey));

    TFImage pasted(Messages);
    ASSERT_TRUE(Paste(pasted));
    ASSERT_EQ(pasted.Kind(), TImageKind::RGB24);
    ASSERT_EQ(pasted.Width, 6);
    ASSERT_EQ(pasted.Height, 4);
    const QImage picture = QGuiApplication::clipboard()->image();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            // A screen row holds three bytes per pixel, blue first. TBGR takes them in that order,
            // while qRgb wants red first and so gets them reversed.
            const std::uint8_t* screen = grey.ScreenBitmap.Row(y) + 3 * x;
            EXPECT_EQ(pasted.GetPixel24(x, y), (TBGR{screen[0], screen[1], screen[2]}));
            EXPECT_EQ(picture.pixel(x, y), qRgb(screen[2], screen[1], screen[0]));
        }
}

TEST_F(ClipboardTest, PastesAPictureOfAnotherProgram) {
    QImage picture(5, 3, QImage::Format_ARGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            picture.setPixel(x, y, qRgb(x * 50, y * 100, 7));
    // Only a QImage is offered here, so the DIB has to be built from it.
    QGuiApplication::clipboard()->setImage(picture);
    ASSERT_TRUE(ClipboardHasImage());

    TFImage pasted(Messages);
    ASSERT_TRUE(Paste(pasted));
    EXPECT_EQ(pasted.Kind(), TImageKind::RGB24);
    ASSERT_EQ(pasted.Width, 5);
    ASSERT_EQ(pasted.Height, 3);
    EXPECT_EQ(pasted.GetPixel24(0, 0), (TBGR{7, 0, 0}));
    // TBGR lists blue first: pixel (4, 2) was set to red 200, green 200, blue 7.
    EXPECT_EQ(pasted.GetPixel24(4, 2), (TBGR{7, 200, 200}));
}

// A BMP file with top-down rows, as some programs write: handed to Qt's reader.
TEST_F(ClipboardTest, PastesABMPThatIsNotAPlainDIB) {
    QImage picture(4, 2, QImage::Format_RGB32);
    picture.fill(qRgb(10, 20, 30));
    picture.setPixel(3, 0, qRgb(200, 100, 50));
    const std::vector<std::uint8_t> dib = DIBFromQImage(picture);
    // Rewrite the 24-bit DIB as top-down: negative height, rows reversed.
    std::vector<std::uint8_t> topDown = dib;
    // A negative height in a BMP header marks rows stored from the top down. The field lies 8
    // bytes in, after the header's size and the width.
    const std::int32_t height = -2;
    std::memcpy(topDown.data() + 8, &height, 4);
    // Four pixels of 3 bytes make 12, already a multiple of 4, so the rows have no padding.
    const std::size_t pitch = 12;
    // The rows start after the 40-byte info header. Reading from dib and writing to its copy swaps
    // the two without a temporary.
    std::copy_n(dib.begin() + 40, pitch, topDown.begin() + 40 + pitch);
    std::copy_n(dib.begin() + 40 + pitch, pitch, topDown.begin() + 40);
    QByteArray bmp("BM", 2);
    // These 12 bytes complete the 14-byte file header: file size at 2, reserved fields at 6,
    // offset of the pixels at 10. That offset is 14 + 40 = 54.
    bmp.append(QByteArray(12, '\0'));
    bmp.append(reinterpret_cast<const char*>(topDown.data()), topDown.size());
    const std::uint32_t fileSize = bmp.size(), offset = 54;
    std::memcpy(bmp.data() + 2, &fileSize, 4);
    std::memcpy(bmp.data() + 10, &offset, 4);
    auto* data = new QMimeData;
    data->setData("image/bmp", bmp);
    // The clipboard takes ownership of data, so the test must not delete it.
    QGuiApplication::clipboard()->setMimeData(data);

    TFImage pasted(Messages);
    ASSERT_TRUE(Paste(pasted));
    ASSERT_EQ(pasted.Width, 4);
    ASSERT_EQ(pasted.Height, 2);
    // The marked pixel was set in the top row; a reader that ignored the sign of the height would
    // put it in row 1.
    EXPECT_EQ(pasted.GetPixel24(3, 0), (TBGR{50, 100, 200}));
    EXPECT_EQ(pasted.GetPixel24(3, 1), (TBGR{30, 20, 10}));
}

TEST_F(ClipboardTest, TextOnlyOffersNoImage) {
    QGuiApplication::clipboard()->setText("just words");
    EXPECT_FALSE(ClipboardHasImage());
    EXPECT_TRUE(DIBFromClipboard().empty());

    // An image with nothing allocated has no pixels to offer, so the copy reports false.
    TFImage empty(Messages);
    EXPECT_FALSE(PutImageOnClipboard(empty));
    ClearClipboardContents();
    EXPECT_FALSE(ClipboardHasImage());
}
