// The image document: what a file opens as, the display range of grey data, the accessors, and
// the files it refuses.
#include "core/fimage.h"
#include "support/ImageFixtures.h"
#include "support/TempDir.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace qv {
namespace {

using test::MakeDib;
using test::SaveDib;

// Saves small pictures to a temporary folder or allocates them in memory, then checks the kind,
// samples, display range and messages the document reports. A load that succeeds returns zero or
// more and one that is refused returns -1, leaving Kind() Empty where that is checked. Documents
// made inside a test report to the fixture's Sink too, so its text list covers the whole test and
// an exact comparison also proves that nothing else was said. Sink stands before Image because
// members are built in declaration order and Image is constructed from it.
class FImageTest : public ::testing::Test {
protected:
    test::TTempDir Dir;
    TRecordingSink Sink;
    TFImage Image{Sink};
};

TEST_F(FImageTest, SixteenBitGreyFilesOpenAsGrey16WithTheirExactRange) {
    for (const FREE_IMAGE_FORMAT format : {FIF_TIFF, FIF_PNG}) {
        SCOPED_TRACE(FreeImage_GetFormatFromFIF(format));
        const std::string name =
            Dir.File(std::string("grey.") + FreeImage_GetFormatFromFIF(format));
        // The ramp starts at 1000 in the top left corner, and the last sample, which would be
        // 1043, is 65000 instead. Each end of the range therefore rests on a single corner pixel,
        // and a scan that skipped either would fail.
        auto dib = MakeDib<std::uint16_t>(FIT_UINT16, 5, 4, 1, [](int x, int y, int) {
            return x == 4 && y == 3 ? 65000 : 1000 + 10 * x + y;
        });
        ASSERT_TRUE(SaveDib(dib.get(), format, name));
        TFImage image(Sink);
        ASSERT_GE(image.LoadFromFile(name), 0);
        EXPECT_EQ(image.Kind(), TImageKind::Grey16);
        EXPECT_TRUE(image.IsGrey);
        EXPECT_EQ(image.FileName, name);
        EXPECT_EQ(image.FileFormat, format);
        EXPECT_EQ(image.DisplayMin, 1000);
        EXPECT_EQ(image.DataMin, 1000);
        EXPECT_EQ(image.DisplayMax, 65000);
        EXPECT_EQ(image.DataMax, 65000);
        // 1000 + 10 * 2 + 1 = 1021. Counting the four rows from the bottom would reach y = 2 and
        // give 1022.
        EXPECT_EQ(image.GetGrey16(2, 1), 1021); // rows from the top
        // Loading also prepares the screen bitmap; no separate call is made for it here.
        EXPECT_EQ(image.ScreenBitmap.Width(), 5);
    }
    EXPECT_TRUE(Sink.Texts().empty());
}

// Kinds FreeImage delivers that the document holds in another form, or not at all.
TEST_F(FImageTest, UnmodelledFreeImageTypesLoadAsTheNearestKindOrAreRefused) {
    // One path serves all the cases, each save replacing the file before it.
    const std::string name = Dir.File("typed.tif");
    struct TCase {
        const char* Label;
        test::TDibPtr Dib;
        TImageKind Kind;
        double Sample; // GetValue(1, 0) for grey, red of GetPixel48/96 for colour
    };
    // Integers of 32 bits and doubles come back as single floats, so the expected samples are
    // rounded the same way: 4000000001 becomes 4000000000, as floats of that size are 256 apart,
    // and 0.1 becomes 0.1f. The four-channel types end up as three-channel kinds, with red from
    // channel 0: 60000 + 0 + 1 = 60001.
    TCase cases[] = {
        {"int16", MakeDib<std::int16_t>(FIT_INT16, 3, 2, 1, [](int x, int, int) { return -x; }),
         TImageKind::Colour16, 0},
        {"uint32",
         MakeDib<std::uint32_t>(FIT_UINT32, 3, 2, 1,
                                [](int x, int, int) { return 4000000000u + x; }),
         TImageKind::Grey32, static_cast<double>(4000000001.0f)},
        {"int32", MakeDib<std::int32_t>(FIT_INT32, 3, 2, 1, [](int x, int, int) { return -7 * x; }),
         TImageKind::Grey32, -7},
        {"double", MakeDib<double>(FIT_DOUBLE, 3, 2, 1, [](int x, int, int) { return x * 0.1; }),
         TImageKind::Grey32, static_cast<double>(0.1f)},
        {"rgba16",
         MakeDib<std::uint16_t>(FIT_RGBA16, 3, 2, 4,
                                [](int x, int, int c) { return 60000 + 100 * c + x; }),
         TImageKind::RGB48, 60001},
        {"rgbaf",
         MakeDib<float>(FIT_RGBAF, 3, 2, 4, [](int x, int, int c) { return 0.25f * c + x; }),
         TImageKind::RGBF96, 1},
    };
    for (TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        ASSERT_TRUE(SaveDib(c.Dib.get(), FIF_TIFF, name));
        TFImage image(Sink);
        ASSERT_GE(image.LoadFromFile(name), 0);
        EXPECT_EQ(image.Kind(), c.Kind);
        // Stays 0 for a kind that none of the branches below reads, which is why the int16 row
        // expects 0.
        double sample = 0;
        if (c.Kind == TImageKind::Grey32) sample = image.GetValue(1, 0);
        if (c.Kind == TImageKind::RGB48) sample = image.GetPixel48(1, 0).Red;
        if (c.Kind == TImageKind::RGBF96) sample = image.GetPixel96(1, 0).Red;
        EXPECT_EQ(sample, c.Sample);
        EXPECT_EQ(image.IsGrey, c.Kind == TImageKind::Grey32);
    }
    EXPECT_TRUE(Sink.Texts().empty());

    // Two doubles per pixel, the real and the imaginary part, have no matching kind, so this load
    // is refused.
    auto complex = MakeDib<double>(FIT_COMPLEX, 3, 2, 2, [](int x, int, int) { return x; });
    ASSERT_TRUE(SaveDib(complex.get(), FIF_TIFF, name));
    EXPECT_EQ(Image.LoadFromFile(name), -1);
    EXPECT_EQ(Image.Kind(), TImageKind::Empty);
    EXPECT_EQ(Sink.Texts(), std::vector<std::string>{
                                name + " cannot be opened because it contains an unrecognized "
                                       "data format."});
}

TEST_F(FImageTest, DisplayRangeOfGreyData) {
    struct TCase {
        int Bpp;
        // Floats hold every 16-bit value exactly, so one table can serve both depths.
        std::vector<float> Samples;
        float Min, Max;
    };
    // The lower end does not fall below 0: -5 to 10 gives 0 to 10. Where no sample is above 0 the
    // range becomes 0 to 1, so it never has zero width in these cases. NaN samples are passed over
    // wherever they stand, the first one included, and an image of nothing else also gets 0 to 1.
    const TCase cases[] = {
        {16, {0, 0, 0, 0}, 0, 1},
        {16, {7, 65535, 300, 7}, 7, 65535},
        {32, {-3, -0.5f, -2, -9}, 0, 1},
        {32, {-5, 10, 2, 0}, 0, 10},
        {32, {0, 0, 0, 0}, 0, 1},
        {32, {0.25f, 3e32f, 0.5f, 1}, 0.25f, 3e32f},
        {32, {2.5f, std::nanf(""), 4, 3}, 2.5f, 4},
        {32, {std::nanf(""), 6, std::nanf(""), 0.5f}, 0.5f, 6},
        {32, {std::nanf(""), std::nanf(""), std::nanf(""), std::nanf("")}, 0, 1}, // blanks only
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Bpp << " bits, max " << c.Max);
        TFImage image(Sink);
        ASSERT_EQ(image.AllocateGrey(2, 2, 2835, 2835, c.Bpp), 0);
        // Index i runs along the rows of the 2 x 2 image, so sample 2 lands at (0, 1).
        for (int i = 0; i < 4; ++i) {
            if (c.Bpp == 16)
                image.SetGrey16(i % 2, i / 2, static_cast<std::int64_t>(c.Samples[i]));
            else
                image.SetGrey32(i % 2, i / 2, c.Samples[i]);
        }
        EXPECT_EQ(image.ComputeDisplayRange(), 0);
        EXPECT_EQ(image.DisplayMin, c.Min);
        EXPECT_EQ(image.DataMin, c.Min);
        EXPECT_EQ(image.DisplayMax, c.Max);
        EXPECT_EQ(image.DataMax, c.Max);
    }
}

// 16-bit rows are scanned on whole vectors: the least and greatest found wherever they sit (first
// and last samples, an odd tail), for every row.
TEST_F(FImageTest, DisplayRangeOfWideWordRows) {
    // An odd width is no multiple of any vector length: with 8 words to a vector, 301 leaves 5
    // over in each row.
    constexpr int w = 301, h = 3;
    ASSERT_EQ(Image.AllocateGrey(w, h, 2835, 2835, 16), 0);
    // Positions count through the image row by row. The pairs cover the first and last samples
    // both ways round, the end of row 0 next to the start of row 1 (300 and 301), and the inside
    // of rows 2 and 0 (752 is x = 150, y = 2).
    const struct {
        int LowAt, HighAt;
    } cases[] = {{0, w * h - 1}, {w * h - 1, 0}, {w - 1, w}, {2 * w + 150, 17}};
    for (const auto& c : cases) {
        // The background stays within 1000 to 5999, so only the two planted samples can be the
        // extremes. Refilling for each case wipes out those of the case before.
        for (int i = 0; i < w * h; ++i) Image.SetGrey16(i % w, i / w, 1000 + (i * 37) % 5000);
        Image.SetGrey16(c.LowAt % w, c.LowAt / w, 7);
        Image.SetGrey16(c.HighAt % w, c.HighAt / w, 65535);
        EXPECT_EQ(Image.ComputeDisplayRange(), 0);
        EXPECT_EQ(Image.DataMin, 7) << c.LowAt;
        EXPECT_EQ(Image.DataMax, 65535) << c.HighAt;
    }
}

TEST_F(FImageTest, DisplayRangeLeavesColourImagesAlone) {
    ASSERT_EQ(Image.AllocateRGB(2, 2, 2835, 2835, 24), 0);
    // Arbitrary marks that a recomputed range would overwrite; the call still reports success with
    // 0.
    Image.DisplayMin = 3;
    Image.DisplayMax = 4;
    EXPECT_EQ(Image.ComputeDisplayRange(), 0);
    EXPECT_EQ(Image.DisplayMin, 3);
    EXPECT_EQ(Image.DisplayMax, 4);
}

TEST_F(FImageTest, AccessorsAddressRowsFromTheTop) {
    ASSERT_EQ(Image.AllocateRGB(3, 2, 100, 200, 24), 0);
    EXPECT_EQ(Image.Kind(), TImageKind::RGB24);
    EXPECT_EQ(Image.ResolutionX, 100);
    EXPECT_EQ(Image.ResolutionY, 200);
    Image.SetPixel24(2, 0, 0x00112233);
    const std::uint8_t* top = FreeImage_GetScanLine(Image.Dib, 1);
    // Pixel 2 starts at byte 2 * 3 = 6, with blue first, although the colour passed in has red in
    // its high byte.
    EXPECT_EQ(top[6], 0x33);
    EXPECT_EQ(top[7], 0x22);
    EXPECT_EQ(top[8], 0x11);
    EXPECT_EQ(Image.GetPixel24(2, 0), (TBGR{0x33, 0x22, 0x11}));
    TRGB16 rgb;
    // Channels of 8 bits are handed over unscaled: 0x11 stays 0x11 and is not widened to 16 bits.
    Image.GetRGB(2, 0, rgb);
    EXPECT_EQ(rgb, (TRGB16{0x11, 0x22, 0x33}));
    // A colour image has no single grey value, and GetValue answers 0.
    EXPECT_EQ(Image.GetValue(2, 0), 0);

    TFImage grey(Sink);
    ASSERT_EQ(grey.AllocateGrey(2, 2, 0, 0, 16), 0);
    // Values beyond 16 bits wrap and are not clamped: 70000 - 65536 = 4464.
    grey.SetGrey16(1, 1, 70000);
    EXPECT_EQ(grey.GetGrey16(1, 1), 4464);
    EXPECT_EQ(reinterpret_cast<std::uint16_t*>(FreeImage_GetScanLine(grey.Dib, 0))[1], 4464);
    EXPECT_EQ(grey.GetValue(1, 1), 4464);
    // On a grey image GetRGB leaves its output argument as it was, so callers must check the kind
    // first or preset the result.
    TRGB16 untouched{1, 2, 3};
    grey.GetRGB(1, 1, untouched);
    EXPECT_EQ(untouched, (TRGB16{1, 2, 3}));

    TFImage rgb48(Sink);
    ASSERT_EQ(rgb48.AllocateRGB(2, 2, 0, 0, 48), 0);
    rgb48.SetPixel48(0, 1, TRGB16{65535, 1, 40000});
    rgb48.GetRGB(0, 1, rgb);
    EXPECT_EQ(rgb, (TRGB16{65535, 1, 40000}));
    EXPECT_EQ(reinterpret_cast<std::uint16_t*>(FreeImage_GetScanLine(rgb48.Dib, 0))[0], 65535);
}

TEST_F(FImageTest, FilesFreeImageDoesNotKnow) {
    const std::string junk = "this is no picture at all, not even close";
    const std::string tga = Dir.File("x.tga"), abc = Dir.File("x.abc");
    test::WriteAll(tga, junk);
    test::WriteAll(abc, junk);
    EXPECT_EQ(Image.LoadFromFile(tga), -1);
    // The .tga load fails without a message; only the unknown extension below is reported.
    EXPECT_TRUE(Sink.Texts().empty());
    EXPECT_EQ(Image.LoadFromFile(abc), -1);
    EXPECT_EQ(Sink.Texts(), std::vector<std::string>{
                                abc + " cannot be opened because it is in an unrecognized file "
                                      "format."});
    EXPECT_EQ(Sink.Messages()[0].Icon, TMsgIcon::Warning);
}

TEST_F(FImageTest, FITSIsFoundByExtensionOrBySignature) {
    const std::vector<std::string> cards = {
        test::FITSCard("SIMPLE", "T"),  test::FITSCard("BITPIX", "16"),
        test::FITSCard("NAXIS", "2"),   test::FITSCard("NAXIS1", "2"),
        test::FITSCard("NAXIS2", "2"),  test::FITSCard("BZERO", "32768"),
        test::FITSCard("EXPTIME", "30")};
    // BZERO is added to each stored value: -32768 becomes 0, 0 becomes 32768 and 32767 becomes
    // 65535. The first pair of values is row y = 0.
    const auto data = test::BigEndian16({-32768, 0, 100, 32767});
    // The first name is known by its extension, the second only by the SIMPLE card at the start of
    // the file.
    for (const char* file : {"star.fts", "star.dat"}) {
        SCOPED_TRACE(file);
        const std::string name = Dir.File(file);
        test::WriteFITSFile(name, cards, data);
        TFImage image(Sink);
        ASSERT_EQ(image.LoadFromFile(name), 0);
        EXPECT_EQ(image.Kind(), TImageKind::Grey16);
        EXPECT_EQ(image.GetGrey16(0, 0), 0);
        EXPECT_EQ(image.GetGrey16(1, 0), 32768);
        EXPECT_EQ(image.GetGrey16(1, 1), 65535);
        EXPECT_EQ(image.DisplayMax, 65535);
        EXPECT_EQ(image.FileName, name);
        // Seven cards are listed above; a FITS header also closes with an END card.
        EXPECT_EQ(image.Header.size(), 8u);
        EXPECT_EQ(image.ScreenBitmap.Height(), 2);
    }
    EXPECT_TRUE(Sink.Texts().empty());

    // A FITS file that no reader can show is named, with the reason.
    const std::string broken = Dir.File("broken.fit");
    // NAXIS 0 declares no axes, so the header is well formed but has no pixels behind it.
    test::WriteFITSFile(broken,
                        {test::FITSCard("SIMPLE", "T"), test::FITSCard("BITPIX", "16"),
                         test::FITSCard("NAXIS", "0")},
                        {});
    EXPECT_EQ(Image.LoadFromFile(broken), -1);
    EXPECT_EQ(Image.Kind(), TImageKind::Empty);
    EXPECT_EQ(Sink.Texts(),
              std::vector<std::string>{broken + " cannot be opened: it has no image data."});
}

TEST_F(FImageTest, FilesThatCannotBeReadAreNamedWithTheSystemsReason) {
    const std::string missing = Dir.File("missing.png");
    EXPECT_EQ(Image.LoadFromFile(missing), -1);
    EXPECT_EQ(Image.LoadFromFile(Dir.Path().string()), -1);
    // The missing file's reason is the C library's text, so it is built with strerror here; the
    // folder has a wording of its own.
    EXPECT_EQ(Sink.Texts(),
              (std::vector<std::string>{
                  missing + " cannot be opened: " + std::strerror(ENOENT) + ".",
                  Dir.Path().string() + " cannot be opened: it is a folder."}));
    EXPECT_EQ(Image.Kind(), TImageKind::Empty);
}

TEST_F(FImageTest, ARasterFileLoadsByItsSignatureWhateverItsName) {
    const std::string name = Dir.File("really-a-png.jpg");
    auto dib = MakeDib<std::uint8_t>(
        FIT_BITMAP, 4, 3, 3, [](int x, int y, int c) { return 10 * x + 50 * y + c; }, 24);
    ASSERT_TRUE(SaveDib(dib.get(), FIF_PNG, name));
    ASSERT_GE(Image.LoadFromFile(name), 0);
    EXPECT_EQ(Image.FileFormat, FIF_PNG);
    EXPECT_EQ(Image.Kind(), TImageKind::RGB24);
    // 10 * 3 + 50 * 2 = 130, plus 0, 1 and 2 for blue, green and red.
    EXPECT_EQ(Image.GetPixel24(3, 2), (TBGR{130, 131, 132}));
    EXPECT_TRUE(Sink.Texts().empty());
}

TEST_F(FImageTest, ATruncatedRasterFileIsRefused) {
    const std::string whole = Dir.File("whole.png"), cut = Dir.File("cut.png");
    auto dib = MakeDib<std::uint16_t>(FIT_UINT16, 64, 64, 1,
                                      [](int x, int y, int) { return x * 977 + y * 31; });
    ASSERT_TRUE(SaveDib(dib.get(), FIF_PNG, whole));
    const std::string bytes = test::ReadAll(whole);
    // The first half keeps the PNG signature and header, so the file is still taken for a PNG and
    // fails only when its pixel data runs out.
    test::WriteAll(cut, bytes.substr(0, bytes.size() / 2));
    EXPECT_EQ(Image.LoadFromFile(cut), -1);
    EXPECT_EQ(Image.Kind(), TImageKind::Empty);
    // libpng's own words say what is wrong.
    EXPECT_EQ(Sink.Texts(), std::vector<std::string>{cut + " cannot be opened: Read error: invalid "
                                                           "or corrupted PNG file."});
}

} // namespace
} // namespace qv
