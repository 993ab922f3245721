// Data-type conversions, crop and flips on images made in code.
#include "core/Conversions.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace qv {
namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

const char* Name(TImageKind kind) {
    switch (kind) {
    case TImageKind::RGB24:
        return "RGB24";
    case TImageKind::RGB48:
        return "RGB48";
    case TImageKind::Grey16:
        return "Grey16";
    case TImageKind::Grey32:
        return "Grey32";
    default:
        return "other";
    }
}

// Grey kinds have one channel, so loops over c run once for them.
int Channels(TImageKind kind) {
    return kind == TImageKind::RGB24 || kind == TImageKind::RGB48 ? 3 : 1;
}

// Channel c of pixel (x, y): red, green, blue for colour images, the sample for grey ones.
double Sample(const TFImage& image, int x, int y, int c) {
    switch (image.Kind()) {
    case TImageKind::RGB24: {
        const TBGR p = image.GetPixel24(x, y);
        return c == 0 ? p.Red : c == 1 ? p.Green : p.Blue;
    }
    case TImageKind::RGB48: {
        const TRGB16 p = image.GetPixel48(x, y);
        return c == 0 ? p.Red : c == 1 ? p.Green : p.Blue;
    }
    default:
        return image.GetValue(x, y);
    }
}

// Changes one channel and keeps the other two, by reading the whole pixel, replacing the part and
// writing it back.
void SetSample(TFImage& image, int x, int y, int c, double v) {
    switch (image.Kind()) {
    case TImageKind::RGB24: {
        const TBGR p = image.GetPixel24(x, y);
        std::uint32_t rgb = (p.Red << 16) | (p.Green << 8) | p.Blue;
        // Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: c = 1 gives a shift of
        // 8.
        const int shift = 16 - 8 * c;
        // The old byte is cleared before the new one is put in. v must lie in 0 … 255, since a
        // larger value would spill into the next channel.
        rgb = (rgb & ~(0xFFu << shift)) | (static_cast<std::uint32_t>(v) << shift);
        image.SetPixel24(x, y, rgb);
        break;
    }
    case TImageKind::RGB48: {
        TRGB16 p = image.GetPixel48(x, y);
        (c == 0 ? p.Red : c == 1 ? p.Green : p.Blue) = static_cast<std::uint16_t>(v);
        image.SetPixel48(x, y, p);
        break;
    }
    case TImageKind::Grey16:
        image.SetGrey16(x, y, static_cast<std::int64_t>(v));
        break;
    default:
        image.SetGrey32(x, y, static_cast<float>(v));
        break;
    }
}

// A value that differs from pixel to pixel and channel to channel; Grey32 holds negative and
// fractional samples too, which a round trip through clamped planes would lose.
double Pattern(TImageKind kind, int x, int y, int c) {
    // Being a pure function of kind and position, it lets a test work out what a moved pixel must
    // hold without keeping a copy of the image. The float samples are multiples of 0.25, which a
    // float holds exactly, so they can be compared for equality: (0, 1) gives -7 x 0.75 - 5.5 =
    // -10.75.
    switch (kind) {
    case TImageKind::RGB24:
        return (x * 37 + y * 11 + c * 89) & 0xFF;
    case TImageKind::Grey32:
        return (x * 13 - y * 7 + c) * 0.75 - 5.5;
    default:
        return (x * 7919 + y * 104729 + c * 30011) & 0xFFFF;
    }
}

// The two resolutions differ on purpose: a swap of x and y shows up, and so does a conversion that
// copies 3780 instead of setting its own. A failed assertion here leaves only this helper, so the
// calling test would carry on.
void Allocate(TFImage& image, TImageKind kind, int width, int height) {
    const bool grey = kind == TImageKind::Grey16 || kind == TImageKind::Grey32;
    const int bpp = kind == TImageKind::RGB24    ? 24
                    : kind == TImageKind::RGB48  ? 48
                    : kind == TImageKind::Grey16 ? 16
                                                 : 32;
    ASSERT_EQ(grey ? image.AllocateGrey(width, height, 3780, 2835, bpp)
                   : image.AllocateRGB(width, height, 3780, 2835, bpp),
              0);
}

void FillPattern(TFImage& image) {
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x)
            for (int c = 0; c < Channels(image.Kind()); ++c)
                SetSample(image, x, y, c, Pattern(image.Kind(), x, y, c));
}

// One row of samples; colour images get the same value in every channel.
void FillRow(TFImage& image, const std::vector<double>& samples) {
    for (int x = 0; x < image.Width; ++x)
        for (int c = 0; c < Channels(image.Kind()); ++c)
            SetSample(image, x, 0, c, samples[x]);
}

// Flattens the image row by row, then by pixel and channel. Two equal lists mean equal samples but
// say nothing about width and height, which need their own checks.
std::vector<double> Samples(const TFImage& image) {
    std::vector<double> all;
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x)
            for (int c = 0; c < Channels(image.Kind()); ++c)
                all.push_back(Sample(image, x, y, c));
    return all;
}

// What every conversion result shares: a fresh document that can be shown at once.
void ExpectNewDocument(const TFImage& result, TImageKind kind, int width, int height) {
    EXPECT_EQ(result.Kind(), kind);
    EXPECT_EQ(result.Width, width);
    EXPECT_EQ(result.Height, height);
    // A conversion takes over neither header nor name, even when its source has both.
    EXPECT_TRUE(result.Header.empty());
    EXPECT_TRUE(result.FileName.empty());
    // 72 dots per inch, which the bitmap and the saved file hold as dots per metre.
    EXPECT_EQ(result.ResolutionX, 2835);
    EXPECT_EQ(result.ResolutionY, 2835);
    EXPECT_EQ(FreeImage_GetDotsPerMeterX(result.Dib), 2835u);
    // The screen bitmap must already have the image's size, without a further call by the test.
    EXPECT_EQ(result.ScreenBitmap.Width(), width);
    EXPECT_EQ(result.ScreenBitmap.Height(), height);
}

// GoogleTest builds a new fixture for each test, so texts recorded in one test cannot turn up in
// another's sink.
class Conversions : public ::testing::Test {
protected:
    TRecordingSink Sink;
};

TEST_F(Conversions, ColourBecomesTheMeanOfItsChannelsAsFloatGrey) {
    struct TCase {
        TImageKind Kind;
        TRGB16 Pixel;
        float Expected;
    };
    // The mean keeps its fraction: (1, 0, 0) gives a third, not 0. The 48-bit white pixel adds up
    // to 196605, more than 16 bits hold, so the sum needs a wider type.
    const TCase cases[] = {
        {TImageKind::RGB24, {30, 60, 90}, 60},
        {TImageKind::RGB24, {1, 0, 0}, 1.0f / 3.0f},
        {TImageKind::RGB24, {255, 255, 254}, 764.0f / 3.0f},
        {TImageKind::RGB48, {0, 0, 0}, 0},
        {TImageKind::RGB48, {65535, 65535, 65535}, 65535},
        {TImageKind::RGB48, {65535, 0, 1}, 65536.0f / 3.0f},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << Name(c.Kind) << " " << c.Pixel.Red << ","
                                        << c.Pixel.Green << "," << c.Pixel.Blue);
        TFImage colour(Sink);
        Allocate(colour, c.Kind, 3, 2);
        FillPattern(colour);
        // Overwrites the last pixel of the pattern with the case's colour; the other five still
        // test the mean on mixed values.
        SetSample(colour, 2, 1, 0, c.Pixel.Red);
        SetSample(colour, 2, 1, 1, c.Pixel.Green);
        SetSample(colour, 2, 1, 2, c.Pixel.Blue);
        const std::vector<double> before = Samples(colour);

        const auto grey = ConvertToGrey32(colour);
        ASSERT_TRUE(grey);
        ExpectNewDocument(*grey, TImageKind::Grey32, 3, 2);
        EXPECT_EQ(grey->GetGrey32(2, 1), c.Expected);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                const double sum =
                    Sample(colour, x, y, 0) + Sample(colour, x, y, 1) + Sample(colour, x, y, 2);
                // The division is done in double and narrowed to float once, and the result must
                // match that exactly.
                EXPECT_EQ(grey->GetGrey32(x, y), static_cast<float>(sum / 3)) << x << "," << y;
            }
        EXPECT_EQ(Samples(colour), before); // the source is left alone
    }
}

TEST_F(Conversions, GreyIsStretchedFromItsOwnRangeToTheColourRange) {
    struct TCase {
        const char* Label;
        TImageKind From;
        bool To48;
        std::vector<double> Samples;
        std::vector<int> Levels;
    };
    // A level is (v - min) x top / (max - min), rounded with ties to even. For 300 in 100 … 1100
    // that is 200 x 255 / 1000 = 51; for 0 in -10 … 10 it is 32767.5, which goes up to the even
    // 32768. Equal samples leave a range of zero to divide by, and they come out as level 0.
    const TCase cases[] = {
        // 255 / 1000 * 300 = 76.5 rounds to the even 76.
        {"grey16 100..1100", TImageKind::Grey16, false, {100, 300, 1100, 400}, {0, 51, 255, 76}},
        // 65535 / 20 * 6 = 19660.5 rounds to the even 19660.
        {"grey32 -10..10", TImageKind::Grey32, true, {-10, 10, 0, -4}, {0, 65535, 32768, 19660}},
        // The maximum starts at 0, so all-negative data stretches up to 0.
        {"grey32 negative", TImageKind::Grey32, false, {-4, -2, -4}, {0, 128, 0}},
        // NaN moves neither bound and comes out black.
        {"grey32 NaN", TImageKind::Grey32, true, {NaN, 2, 4, 3}, {0, 0, 65535, 32768}},
        {"grey16 all equal", TImageKind::Grey16, false, {500, 500, 500}, {0, 0, 0}},
        {"grey32 all equal", TImageKind::Grey32, true, {7.25, 7.25}, {0, 0}},
        {"grey32 all zero", TImageKind::Grey32, false, {0, 0}, {0, 0}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        const int width = static_cast<int>(c.Samples.size());
        TFImage grey(Sink);
        Allocate(grey, c.From, width, 1);
        FillRow(grey, c.Samples);
        // The source gets a header and a name so that the check for empty ones in the result has
        // something to catch.
        grey.Header = MakeFITSHeader(16, width, 1, 1, 32768, "/data/m31.fit");
        grey.FileName = "/data/m31.fit";

        const auto colour = c.To48 ? ConvertToRGB48(grey) : ConvertToRGB24(grey);
        ASSERT_TRUE(colour);
        ExpectNewDocument(*colour, c.To48 ? TImageKind::RGB48 : TImageKind::RGB24, width, 1);
        for (int x = 0; x < width; ++x)
            for (int ch = 0; ch < 3; ++ch)
                EXPECT_EQ(Sample(*colour, x, 0, ch), c.Levels[x]) << "pixel " << x << " " << ch;
        EXPECT_EQ(grey.Kind(), c.From);
        EXPECT_EQ(grey.FileName, "/data/m31.fit");
    }
}

// A 16-bit image uses every level of a large range; each must match the per-value arithmetic.
TEST_F(Conversions, EverySixteenBitLevelMapsAsItsOwnValue) {
    TFImage grey(Sink);
    Allocate(grey, TImageKind::Grey16, 256, 256);
    // The 65536 pixels hold each 16-bit value once. The range is then 0 … 65535, the 48-bit scale
    // is 1 and every value must come back as itself.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            grey.SetGrey16(x, y, y * 256 + x);
    const auto colour = ConvertToRGB48(grey);
    ASSERT_TRUE(colour);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            ASSERT_EQ(colour->GetPixel48(x, y).Green, y * 256 + x) << x << "," << y;
    const auto bytes = ConvertToRGB24(grey);
    ASSERT_TRUE(bytes);
    // 255 / 65535 * v: 128 gives 0.498, 129 gives 0.502, 32767 gives 127.498, 32768 gives 127.502.
    const std::pair<int, int> levels[] = {{0, 0},       {128, 0},     {129, 1},    {257, 1},
                                          {32767, 127}, {32768, 128}, {65535, 255}};
    // The remainder and quotient by 256 find the pixel that was filled with v above.
    for (const auto& [v, level] : levels)
        EXPECT_EQ(bytes->GetPixel24(v % 256, v / 256).Red, level) << v;
}

// 8-bit grey goes through its palette: the usual ramp, a reversed one (white at index 0, as some
// TIFF files store grey) and a palette shorter than 256 entries, whose missing indices read as 0.
TEST_F(Conversions, EightBitGreyBecomesSixteenBitThroughItsPalette) {
    struct TCase {
        const char* Palette;
        std::vector<std::pair<int, int>> IndexToSample;
        float DataMax;
    };
    // A palette level becomes 16 bits by multiplying with 257, which takes 255 to exactly 65535
    // and 128 to 32896. In the reversed palette index 100 holds level 155, hence 155 x 257. With
    // sixteen entries the largest usable level is 15, so the data maximum falls to 3855.
    const TCase cases[] = {
        {"ramp", {{0, 0}, {1, 257}, {128, 32896}, {255, 65535}}, 65535},
        {"reversed", {{0, 65535}, {255, 0}, {100, 155 * 257}}, 65535},
        {"sixteen entries", {{15, 15 * 257}, {16, 0}, {255, 0}}, 15 * 257},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Palette);
        TFImage image(Sink);
        ASSERT_EQ(image.AllocatePalettised(true, 16, 16, 8, 0, 0, 0), 0);
        RGBQUAD* palette = image.GetPalette();
        const std::string kind = c.Palette;
        // All 256 entries are written even for the short palette. Index 16 therefore holds level
        // 16 in memory, and reading 0 for it proves that the count of used entries is respected.
        for (int i = 0; i < 256; ++i) {
            const auto level = static_cast<BYTE>(kind == "reversed" ? 255 - i : i);
            palette[i] = RGBQUAD{level, level, level, 0};
        }
        if (kind == "sixteen entries") {
            // FreeImage keeps 256 entries for 8 bits; the header's count says how many are used.
            FreeImage_GetInfoHeader(image.Dib)->biClrUsed = 16;
            ASSERT_EQ(image.GetColorsUsed(), 16u);
        }
        // Puts index i at column i % 16 of row i / 16, so every index occurs once and can be
        // looked up by the same formula.
        for (int i = 0; i < 256; ++i)
            image.Row(i / 16)[i % 16] = static_cast<std::uint8_t>(i);
        ASSERT_TRUE(HasGreyPalette(image));
        const auto grey = ConvertToGrey16(image);
        ASSERT_TRUE(grey);
        ExpectNewDocument(*grey, TImageKind::Grey16, 16, 16);
        for (const auto& [index, sample] : c.IndexToSample)
            EXPECT_EQ(grey->GetGrey16(index % 16, index / 16), sample) << index;
        EXPECT_EQ(grey->DataMax, c.DataMax);
    }
}

// Three ways to fail the palette test: a single coloured entry, 4 bits per pixel instead of 8, and
// an image that is not palettised. The conversion must agree with HasGreyPalette and return
// nothing.
TEST_F(Conversions, OnlyAGreyPaletteConvertsToSixteenBitGrey) {
    TFImage colourPalette(Sink), fourBit(Sink), rgb(Sink);
    ASSERT_EQ(colourPalette.AllocatePalettised(true, 4, 4, 8, 0, 0, 0), 0);
    colourPalette.GetPalette()[7].rgbRed = 8; // one coloured entry is enough
    ASSERT_EQ(fourBit.AllocatePalettised(true, 4, 4, 4, 0, 0, 0), 0);
    Allocate(rgb, TImageKind::RGB24, 4, 4);
    for (const TFImage* image : {&colourPalette, &fourBit, &rgb}) {
        EXPECT_FALSE(HasGreyPalette(*image));
        EXPECT_FALSE(ConvertToGrey16(*image));
    }
}

TEST_F(Conversions, OperationsRefuseKindsTheyDoNotTake) {
    TFImage rgb(Sink), grey(Sink), palettised(Sink);
    Allocate(rgb, TImageKind::RGB24, 4, 4);
    Allocate(grey, TImageKind::Grey16, 4, 4);
    ASSERT_EQ(palettised.AllocatePalettised(true, 4, 4, 8, 0, 0, 0), 0);
    // Conversions refuse by returning an empty pointer, while the operations that work in place
    // return -1.
    EXPECT_FALSE(ConvertToGrey32(grey));
    EXPECT_FALSE(ConvertToGrey32(palettised));
    EXPECT_FALSE(ConvertToRGB24(rgb));
    EXPECT_FALSE(ConvertToRGB48(palettised));

    TDataContainerUndo undo;
    EXPECT_EQ(CropImage(palettised, 0, 0, 2, 2), -1);
    EXPECT_EQ(FlipVertical(palettised, undo), -1);
    EXPECT_EQ(FlipHorizontal(palettised, undo), -1);
    EXPECT_EQ(palettised.Width, 4);
    // A refused flip must not leave an undo step behind, as there is no change to take back.
    EXPECT_FALSE(undo.Enabled);
}

TEST_F(Conversions, CropKeepsTheRectangleWithoutItsLastRowAndColumnAndRewritesNAXIS) {
    TFImage image(Sink);
    Allocate(image, TImageKind::Grey16, 100, 80);
    FillPattern(image);
    image.SetGrey16(0, 0, 0); // outside the crop: the new range must not see it
    image.Header = MakeFITSHeader(16, 100, 80, 1, 32768, "/data/m31.fit");
    image.FileName = "/data/m31.fit";
    // The crop works in place, so a second image with the same pattern stands in for the lost
    // source.
    TFImage original(Sink);
    Allocate(original, TImageKind::Grey16, 100, 80);
    FillPattern(original);

    // The size is right - left by bottom - top, 40 x 20. Columns 10 to 49 and rows 10 to 29 stay;
    // column 50 and row 30 do not.
    ASSERT_EQ(CropImage(image, 10, 10, 50, 30), 0);
    EXPECT_EQ(image.Kind(), TImageKind::Grey16);
    EXPECT_EQ(image.Width, 40);
    EXPECT_EQ(image.Height, 20);
    // Unlike a conversion, a crop keeps the document's own resolution and name.
    EXPECT_EQ(image.ResolutionX, 3780);
    EXPECT_EQ(image.ResolutionY, 2835);
    EXPECT_EQ(image.FileName, "/data/m31.fit");
    EXPECT_EQ(GetIntKeyword(Sink, image.Header, "NAXIS1"), 40);
    EXPECT_EQ(GetIntKeyword(Sink, image.Header, "NAXIS2"), 20);
    EXPECT_EQ(GetFloatKeyword(Sink, image.Header, "BZERO"), 32768); // other cards kept
    // The bounds start at the opposite ends of the 16-bit range, so the samples of the crop alone
    // decide them.
    double low = 65535, high = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            ASSERT_EQ(image.GetGrey16(x, y), original.GetGrey16(x + 10, y + 10)) << x << "," << y;
            low = std::min<double>(low, image.GetGrey16(x, y));
            high = std::max<double>(high, image.GetGrey16(x, y));
        }
    EXPECT_EQ(image.DataMin, low);
    EXPECT_EQ(image.DataMax, high);
    EXPECT_EQ(image.ScreenBitmap.Width(), 40);
    EXPECT_EQ(image.ScreenBitmap.Height(), 20);
    // Neither the crop nor the keyword lookups may have reported anything.
    EXPECT_TRUE(Sink.Texts().empty());
}

TEST_F(Conversions, CropLimitsTheRectangleToTheImageForEveryKind) {
    struct TCase {
        TImageKind Kind;
        int Left, Top, Right, Bottom;
        // X0 and Y0 name the source pixel that must end up at (0, 0) of the result.
        int Width, Height, X0, Y0;
    };
    // A 12 x 9 image: right is limited to 11 and bottom to 8, so the last column and row go.
    const TCase cases[] = {
        {TImageKind::Grey16, 2, 3, 7, 8, 5, 5, 2, 3},
        {TImageKind::Grey32, -5, -3, 1000, 1000, 11, 8, 0, 0},
        {TImageKind::RGB24, 1, 1, 12, 9, 10, 7, 1, 1},
        {TImageKind::RGB24, 3, 2, 9, 5, 6, 3, 3, 2},
        {TImageKind::RGB48, 4, -1, 6, 2, 2, 2, 4, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << Name(c.Kind) << " (" << c.Left << ", " << c.Top << ")-("
                                        << c.Right << ", " << c.Bottom << ")");
        TFImage image(Sink);
        Allocate(image, c.Kind, 12, 9);
        FillPattern(image);
        ASSERT_EQ(CropImage(image, c.Left, c.Top, c.Right, c.Bottom), 0);
        EXPECT_EQ(image.Kind(), c.Kind);
        ASSERT_EQ(image.Width, c.Width);
        ASSERT_EQ(image.Height, c.Height);
        for (int y = 0; y < c.Height; ++y)
            for (int x = 0; x < c.Width; ++x)
                for (int ch = 0; ch < Channels(c.Kind); ++ch)
                    ASSERT_EQ(Sample(image, x, y, ch), Pattern(c.Kind, x + c.X0, y + c.Y0, ch))
                        << x << "," << y << " channel " << ch;
    }
}

TEST_F(Conversions, AnEmptyCropRectangleChangesNothing) {
    struct TCase {
        int Left, Top, Right, Bottom;
    };
    // For the third case right is limited to 11 while left stays 40, a width of -29. For the last
    // one bottom becomes 8, equal to top, so the height is 0.
    const TCase cases[] = {
        {5, 2, 5, 6},    // w = 0
        {2, 6, 8, 3},    // h < 0
        {40, 0, 60, 5},  // wholly right of the image: right is limited below left
        {0, 8, 11, 100}, // the last row alone: bottom is limited to it
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.Left << ", " << c.Top << ")-(" << c.Right
                                        << ", " << c.Bottom << ")");
        TFImage image(Sink);
        Allocate(image, TImageKind::Grey32, 12, 9);
        FillPattern(image);
        image.Header = MakeFITSHeader(-32, 12, 9, 1, 0, "");
        const std::vector<double> before = Samples(image);
        // An empty rectangle is not an error: the call returns 0, and size, samples and header
        // cards must all be as before.
        EXPECT_EQ(CropImage(image, c.Left, c.Top, c.Right, c.Bottom), 0);
        EXPECT_EQ(image.Width, 12);
        EXPECT_EQ(image.Height, 9);
        EXPECT_EQ(Samples(image), before);
        EXPECT_EQ(GetIntKeyword(Sink, image.Header, "NAXIS1"), 12);
        EXPECT_EQ(GetIntKeyword(Sink, image.Header, "NAXIS2"), 9);
    }
}

// Odd sizes, so the middle row and column must stay where they are.
TEST_F(Conversions, FlipsMirrorEveryPixelUndoAndRestoreOnASecondFlip) {
    using TFlip = int (*)(TFImage&, TDataContainerUndo&);
    struct TDirection {
        const char* Name;
        TFlip Flip;
        bool Horizontal;
    };
    const TDirection directions[] = {{"horizontal", FlipHorizontal, true},
                                     {"vertical", FlipVertical, false}};
    for (const TImageKind kind :
         {TImageKind::RGB24, TImageKind::RGB48, TImageKind::Grey16, TImageKind::Grey32})
        for (const TDirection& d : directions) {
            SCOPED_TRACE(testing::Message() << Name(kind) << " " << d.Name);
            const int w = 7, h = 5;
            TFImage image(Sink);
            Allocate(image, kind, w, h);
            FillPattern(image);
            // These limits do not come from the pattern, so a flip that worked out the display
            // range again would change them.
            image.DisplayMin = -3; // set by hand in the display-mode window
            image.DisplayMax = 12;
            const std::vector<double> original = Samples(image);
            TDataContainerUndo undo;

            ASSERT_EQ(d.Flip(image, undo), 0);
            EXPECT_TRUE(undo.Enabled);
            EXPECT_EQ(image.DisplayMin, -3);
            EXPECT_EQ(image.DisplayMax, 12);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    for (int c = 0; c < Channels(kind); ++c) {
                        // Column x must hold what was in column w - 1 - x: with w = 7, column 0
                        // gets column 6 and the middle column 3 gets itself. Rows work the same
                        // way with h = 5.
                        const int sx = d.Horizontal ? w - 1 - x : x;
                        const int sy = d.Horizontal ? y : h - 1 - y;
                        ASSERT_EQ(Sample(image, x, y, c), Pattern(kind, sx, sy, c))
                            << x << "," << y << " channel " << c;
                    }

            // Mirroring twice along the same axis must give the first image back.
            ASSERT_EQ(d.Flip(image, undo), 0);
            EXPECT_EQ(Samples(image), original);

            // The third flip starts from the original again, so its undo step must hold the
            // original. A step left over from the second flip would bring back the mirrored image
            // instead.
            ASSERT_EQ(d.Flip(image, undo), 0);
            ASSERT_EQ(RestoreUndo(image, undo), 0);
            EXPECT_EQ(Samples(image), original);
            // Restoring uses the step up, so it cannot be applied twice.
            EXPECT_FALSE(undo.Enabled);
        }
}

} // namespace
} // namespace qv
