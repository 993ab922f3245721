// Packed device-independent bitmaps (the clipboard) and bitmaps handed over by the scanner.
#include "core/fimage.h"

#include <cstring>
#include <gtest/gtest.h>

namespace qv {
namespace {

// A packed DIB written field by field, as another program would put it on the clipboard.
struct TDibBlock {
    // Value-initialised, so the fields the constructor leaves out are 0: no compression, and a
    // colour count of 0, which stands for the full palette of the depth.
    BITMAPINFOHEADER Header{};
    std::vector<std::uint8_t> Extra; // masks and palette
    std::vector<std::uint8_t> Bits;

    // A negative height marks rows stored from the top down; a positive one, rows stored from the
    // bottom up.
    TDibBlock(int width, int height, int depth) {
        Header.biSize = 40;
        Header.biWidth = width;
        Header.biHeight = height;
        Header.biPlanes = 1;
        Header.biBitCount = static_cast<WORD>(depth);
        Header.biXPelsPerMeter = 3780;
        Header.biYPelsPerMeter = 3780;
    }
    // Bytes in a row, rounded up to a multiple of 4. Four pixels of 24 bits: (96 + 31) / 32 * 4 =
    // 12; three such pixels also take 12, three of them padding.
    std::size_t Pitch() const { return (Header.biWidth * Header.biBitCount + 31) / 32 * 4; }
    // The order is fixed by the DIB format: header, then masks or palette, then pixels. Nothing is
    // checked here, so a test can build a block whose parts contradict its header.
    std::vector<std::uint8_t> Bytes() const {
        std::vector<std::uint8_t> block(sizeof Header);
        std::memcpy(block.data(), &Header, sizeof Header);
        block.insert(block.end(), Extra.begin(), Extra.end());
        block.insert(block.end(), Bits.begin(), Bits.end());
        return block;
    }
};

// Image is built with a reference to Sink, so Sink must stay declared before it: members are
// constructed in this order and destroyed in reverse.
class FImageDIBTest : public ::testing::Test {
protected:
    TRecordingSink Sink;
    TFImage Image{Sink};
};

TEST_F(FImageDIBTest, AnEightBitBlockWithoutAColourCountCarries256Colours) {
    TDibBlock dib(3, 2, 8);
    // A palette entry is stored blue, green, red, reserved. Entry 255 is therefore blue 255, green
    // 7, red 0, which the checks below read back in both forms.
    for (int i = 0; i < 256; ++i)
        dib.Extra.insert(dib.Extra.end(),
                         {static_cast<std::uint8_t>(i), 7, static_cast<std::uint8_t>(255 - i), 0});
    // Three one-byte indexes and a padding byte make a row of 4. The first row given is the bottom
    // one, so 255 ends up at (2, 1) and 1 at (0, 0).
    dib.Bits = {10, 20, 255, 0, /* top row: */ 1, 2, 3, 0}; // bottom-up rows
    const auto block = dib.Bytes();
    ASSERT_EQ(Image.LoadFromDIB(block.data(), block.size()), 0);
    EXPECT_EQ(Image.Kind(), TImageKind::Palettised);
    EXPECT_EQ(Image.GetColorsUsed(), 256u);
    EXPECT_EQ(Image.GetPalette()[255].rgbRed, 0);
    EXPECT_EQ(Image.GetPalette()[255].rgbBlue, 255);
    EXPECT_EQ(Image.GetIndex(0, 0), 1);
    EXPECT_EQ(Image.GetIndex(2, 1), 255);
    EXPECT_EQ(Image.GetPaletteRGB(2, 1), (TBGR{255, 7, 0}));
    EXPECT_EQ(Image.ResolutionX, 3780);
    EXPECT_EQ(Image.ScreenBitmap.Width(), 3);
}

TEST_F(FImageDIBTest, ATopDownBlockLoadsWithItsRowsInPlace) {
    TDibBlock dib(2, -2, 24);
    // Two pixels take 6 bytes and 2 of padding. With the height negative the first row stays the
    // top one, and the image reports the height as plain 2.
    dib.Bits = {1, 2, 3, 4, 5, 6, 0, 0, /* second row from the top: */ 7, 8, 9, 10, 11, 12, 0, 0};
    const auto block = dib.Bytes();
    ASSERT_EQ(Image.LoadFromDIB(block.data(), block.size()), 0);
    EXPECT_EQ(Image.Height, 2);
    EXPECT_EQ(Image.GetPixel24(1, 0), (TBGR{4, 5, 6}));
    EXPECT_EQ(Image.GetPixel24(0, 1), (TBGR{7, 8, 9}));
}

TEST_F(FImageDIBTest, BitFieldMasksAreSkippedAndKept) {
    TDibBlock dib(2, 1, 16);
    // Compression 3 means bit fields: three 32-bit masks, 12 bytes, stand between the header and
    // the pixels, and a loader that forgot them would start the pixels 12 bytes early.
    dib.Header.biCompression = 3;
    // Each mask goes in low byte first, so 0xF800 becomes 00 F8 00 00.
    for (const std::uint32_t mask : {0xF800u, 0x07E0u, 0x001Fu})
        for (int b = 0; b < 4; ++b)
            dib.Extra.push_back(static_cast<std::uint8_t>(mask >> (8 * b)));
    dib.Bits = {0x00, 0xF8, 0x1F, 0x00}; // pure red, pure blue in 5-6-5
    const auto block = dib.Bytes();
    ASSERT_EQ(Image.LoadFromDIB(block.data(), block.size()), 0);
    EXPECT_EQ(Image.Kind(), TImageKind::Colour16);
    EXPECT_EQ(FreeImage_GetGreenMask(Image.Dib), 0x07E0u);
    EXPECT_EQ(Image.Row(0)[1], 0xF8);
    // The screen shows red and blue.
    const std::uint8_t* screen = Image.ScreenBitmap.Row(0);
    // The screen row holds blue, green, red per pixel: byte 2 is the red of the first pixel, bytes
    // 3 and 5 the blue and red of the second. The bounds leave room for how 5 bits are widened to
    // 8.
    EXPECT_GT(screen[2], 200);
    EXPECT_LT(screen[0], 10);
    EXPECT_GT(screen[3], 200);
    EXPECT_LT(screen[5], 10);
}

TEST_F(FImageDIBTest, MalformedBlocksAreRefusedWithoutReadingPastThem) {
    // A good block of 40 header bytes and 4 rows of 12, 88 in all. Each case starts from a new
    // one, so one spoiling cannot leak into the next.
    const auto valid = [] {
        TDibBlock dib(4, 4, 24);
        dib.Bits.assign(dib.Pitch() * 4, 0x55);
        return dib;
    };
    struct TCase {
        const char* Label;
        void (*Spoil)(TDibBlock&);
        std::size_t Cut; // bytes removed from the end
    };
    // Several cases aim at the arithmetic rather than the format. The absurd height is the lowest
    // 32-bit value, which has no positive counterpart, and 0x40000000 palette entries of 4 bytes
    // come to 2^32, which is 0 in 32 bits.
    const TCase cases[] = {
        {"short header", [](TDibBlock& d) { d.Bits.clear(); }, 30},
        {"pixels short by a byte", [](TDibBlock&) {}, 1},
        {"zero width", [](TDibBlock& d) { d.Header.biWidth = 0; }, 0},
        {"negative width", [](TDibBlock& d) { d.Header.biWidth = -4; }, 0},
        {"zero height", [](TDibBlock& d) { d.Header.biHeight = 0; }, 0},
        {"absurd width", [](TDibBlock& d) { d.Header.biWidth = 0x7FFFFFFF; }, 0},
        {"absurd height", [](TDibBlock& d) { d.Header.biHeight = -0x7FFFFFFF - 1; }, 0},
        {"depth 7", [](TDibBlock& d) { d.Header.biBitCount = 7; }, 0},
        {"depth 64", [](TDibBlock& d) { d.Header.biBitCount = 64; }, 0},
        {"run-length coded", [](TDibBlock& d) { d.Header.biCompression = 1; }, 0},
        {"bit fields on 24 bits", [](TDibBlock& d) { d.Header.biCompression = 3; }, 0},
        {"header size beyond block", [](TDibBlock& d) { d.Header.biSize = 100000; }, 0},
        {"header size below 40", [](TDibBlock& d) { d.Header.biSize = 12; }, 0},
        {"palette beyond block", [](TDibBlock& d) { d.Header.biClrUsed = 0x40000000; }, 0},
        {"8 bits, 300 colours",
         [](TDibBlock& d) {
             d.Header.biBitCount = 8;
             d.Header.biClrUsed = 300;
             // All 300 entries are present, 1200 bytes, so the refusal must come from the count
             // exceeding the 256 that 8 bits can index, not from a short block.
             d.Extra.assign(1200, 0);
         },
         0},
        {"8 bits, palette missing", [](TDibBlock& d) { d.Header.biBitCount = 8; }, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        TDibBlock dib = valid();
        c.Spoil(dib);
        auto bytes = dib.Bytes();
        bytes.resize(bytes.size() - c.Cut);
        // An exact-size heap copy, so a read past its end is caught by the sanitizers.
        std::vector<std::uint8_t> block(bytes.begin(), bytes.end());
        // A new image each time, so an Empty kind shows that the refused load left nothing half
        // built.
        TFImage image(Sink);
        EXPECT_EQ(image.LoadFromDIB(block.data(), block.size()), -1);
        EXPECT_EQ(image.Kind(), TImageKind::Empty);
    }
    EXPECT_EQ(Image.LoadFromDIB(nullptr, 100), -1);
    const auto fine = valid().Bytes();
    // The unspoiled block loads, which ties each refusal above to its own spoiling. Refusals show
    // no message; the status alone tells the caller.
    EXPECT_EQ(Image.LoadFromDIB(fine.data(), fine.size()), 0);
    EXPECT_TRUE(Sink.Texts().empty());
}

TEST_F(FImageDIBTest, SaveToDIBAndBackKeepsEveryClipboardKind) {
    struct TCase {
        int Depth;
        unsigned Red, Green, Blue;
    };
    for (const TCase c : {TCase{8, 0, 0, 0}, TCase{24, 0, 0, 0}, TCase{32, 0, 0, 0},
                          TCase{16, FI16_565_RED_MASK, FI16_565_GREEN_MASK, FI16_565_BLUE_MASK},
                          TCase{4, 0, 0, 0}, TCase{1, 0, 0, 0}}) {
        SCOPED_TRACE(c.Depth);
        TFImage image(Sink);
        // A width of 13 gives padded rows at every depth here but 32: at 1 bit a row has 2 bytes
        // of pixels in 4, at 24 bits 39 in 40.
        ASSERT_EQ(image.AllocatePalettised(true, 13, 5, c.Depth, c.Red, c.Green, c.Blue), 0);
        const unsigned pitch = FreeImage_GetPitch(image.Dib);
        // The widest row is 52 bytes, so the largest value is 4 * 50 + 51 = 251 and no byte wraps
        // round.
        for (int line = 0; line < 5; ++line)
            for (unsigned b = 0; b < pitch; ++b)
                image.GetScanLine(line)[b] = static_cast<std::uint8_t>(line * 50 + b);
        if (c.Depth <= 8) image.GetPalette()[1] = RGBQUAD{9, 8, 7, 0};
        const std::vector<std::uint8_t> block = image.SaveToDIB();
        ASSERT_FALSE(block.empty());
        // Header, masks for 16 bits only, 4 bytes per palette entry, then padded rows. At 8 bits:
        // 40 + 4 * 256 + 16 * 5 = 1144.
        EXPECT_EQ(block.size(),
                  40 + (c.Depth == 16 ? 12 : 0) + 4 * image.GetColorsUsed() + pitch * 5);

        TFImage pasted(Sink);
        ASSERT_EQ(pasted.LoadFromDIB(block.data(), block.size()), 0);
        EXPECT_EQ(pasted.BPP, c.Depth);
        EXPECT_EQ(pasted.GetColorsUsed(), image.GetColorsUsed());
        EXPECT_EQ(FreeImage_GetRedMask(pasted.Dib), FreeImage_GetRedMask(image.Dib));
        if (c.Depth <= 8) {
            EXPECT_EQ(pasted.GetPalette()[1].rgbGreen, 8);
        }
        // Compares the bytes that hold pixels and leaves out the padding, whose content carries no
        // meaning.
        const std::size_t bytes = FreeImage_GetLine(image.Dib);
        for (int line = 0; line < 5; ++line)
            EXPECT_EQ(std::memcmp(pasted.GetScanLine(line), image.GetScanLine(line), bytes), 0);
    }
    TFImage empty(Sink);
    EXPECT_TRUE(empty.SaveToDIB().empty());
}

// Processing kinds hold their pixels in a block of our own; the clipboard block must not notice.
TEST_F(FImageDIBTest, AnAllocatedRGB24ImageCopiesAndPastesUnchanged) {
    ASSERT_EQ(Image.AllocateRGB(3, 2, 3000, 3000, 24), 0);
    // Red is in the high byte and blue in the low one. The last pixel is 6 times 0x010203, so blue
    // 18, green 12, red 6, with no carry between the channels.
    for (int i = 0; i < 6; ++i)
        Image.SetPixel24(i % 3, i / 3, 0x010203u * (i + 1));
    const std::vector<std::uint8_t> block = Image.SaveToDIB();
    // Three pixels take 9 bytes, padded to 12, in two rows.
    ASSERT_EQ(block.size(), 40u + 12 * 2);
    BITMAPINFOHEADER header;
    std::memcpy(&header, block.data(), sizeof header);
    EXPECT_EQ(header.biCompression, 0u);
    EXPECT_EQ(header.biHeight, 2);
    TFImage pasted(Sink);
    ASSERT_EQ(pasted.LoadFromDIB(block.data(), block.size()), 0);
    EXPECT_EQ(pasted.ResolutionX, 3000);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(pasted.GetPixel24(i % 3, i / 3), Image.GetPixel24(i % 3, i / 3));
    // With the source cleared, the pasted image can only answer from pixels of its own.
    Image.Clear();
    EXPECT_EQ(Image.Kind(), TImageKind::Empty);
    EXPECT_EQ(pasted.GetPixel24(2, 1), (TBGR{6 * 3, 6 * 2, 6}));
}

TEST_F(FImageDIBTest, AScannedBitmapArrivesTopDown) {
    // The padding is filled with 0xEE so that a loader ignoring the stride would show it as colour
    // in the second row.
    const std::vector<std::uint8_t> rows = {1, 2, 3, 4,  5,  6,  0xEE, 0xEE, // top row, padding
                                            7, 8, 9, 10, 11, 12, 0xEE, 0xEE};
    TBitmapDesc desc;
    desc.Width = 2;
    desc.Height = 2;
    desc.Depth = 24;
    desc.Stride = 8;
    desc.Bits = rows.data();
    ASSERT_EQ(Image.LoadFromBitmap(desc), 0);
    EXPECT_EQ(Image.Kind(), TImageKind::RGB24);
    EXPECT_EQ(Image.GetPixel24(1, 0), (TBGR{4, 5, 6}));
    EXPECT_EQ(Image.GetPixel24(0, 1), (TBGR{7, 8, 9}));
    EXPECT_EQ(Image.FileName, "");
    EXPECT_EQ(Image.ScreenBitmap.Row(1)[0], 7);

    const std::vector<std::uint8_t> indexes = {0, 1, 2, 0, /* */ 2, 1, 0, 0};
    // Width, height, depth, stride, bits, then a palette of only three entries in blue, green, red
    // order.
    TBitmapDesc palettised{
        3, 2, 8, 4, indexes.data(), {{0, 0, 0, 0}, {10, 20, 30, 0}, {255, 255, 255, 0}}};
    ASSERT_EQ(Image.LoadFromBitmap(palettised), 0);
    EXPECT_EQ(Image.Kind(), TImageKind::Palettised);
    EXPECT_EQ(Image.GetIndex(1, 0), 1);
    EXPECT_EQ(Image.GetPaletteRGB(1, 0), (TBGR{10, 20, 30}));
    EXPECT_EQ(Image.GetPalette()[200].rgbRed, 200) << "the entries not given keep the grey ramp";
    EXPECT_EQ(Image.GetIndex(0, 1), 2);

    // Two pixels of 24 bits need 6 bytes, so a stride of 5 would make rows overlap.
    desc.Stride = 5; // shorter than a row
    EXPECT_EQ(Image.LoadFromBitmap(desc), -1);
}

} // namespace
} // namespace qv
