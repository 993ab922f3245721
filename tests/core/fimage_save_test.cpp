// Saving the image document: every processing kind through the formats that take it, refusals
// that leave the old file alone, EXIF carried into a saved JPEG, FITS headers kept.
#include "core/fileio.h"
#include "core/fimage.h"
#include "support/FitsVerify.h"
#include "support/ImageFixtures.h"
#include "support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace qv {
namespace {

// The general text shown when a save is refused; the tests compare it word for word, so a change
// of wording in the program must be repeated here.
const std::string SaveError = "An error occurred saving this file.";

// Fills an image of a processing kind with samples that differ everywhere and reach the ends of
// the kind's range.
void FillPattern(TFImage& image) {
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x) {
            // The pixel's number in row order, from which its sample is worked out. In the 7 x 5
            // round-trip images it runs from 0 to 34.
            const int i = y * image.Width + x;
            switch (image.Kind()) {
            case TImageKind::RGB24:
                // The first pixel is white, the top of the range. For the 35 round-trip pixels no
                // channel overflows: 34 * 7 = 238 is the largest.
                image.SetPixel24(x, y,
                                 i == 0 ? 0xFFFFFF : static_cast<std::uint32_t>(i * 0x030507));
                break;
            case TImageKind::RGB48:
                // The cast keeps the low 16 bits, so red wraps: pixel 16 gives 65584 and stores
                // 48. Green starts at 65535 and falls, so a swap of channels shows up.
                image.SetPixel48(x, y,
                                 TRGB16{static_cast<std::uint16_t>(i * 4099),
                                        static_cast<std::uint16_t>(65535 - i),
                                        static_cast<std::uint16_t>(i * 31)});
                break;
            case TImageKind::Grey16:
                // Pixel 0 is 0 and pixel 1 is 65535, both ends of the range. The others stay
                // inside it: 34 * 1237 = 42058.
                image.SetGrey16(x, y, i == 1 ? 65535 : i * 1237);
                break;
            default:
                // Pixels 0 to 4 are negative, pixel 5 is exactly 0, and pixel 2 is a tiny negative
                // value that rounding or clamping on the way to the file would lose.
                image.SetGrey32(x, y, i == 2 ? -1.5e-7f : (i - 5) * 1234.5678f);
            }
        }
}

// Every pixel of both images as the kind reads it.
void ExpectSamePixels(const TFImage& a, const TFImage& b) {
    // Kind and size are settled first, since the loops use the size of one image to read both. A
    // failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_EQ(a.Kind(), b.Kind());
    ASSERT_EQ(a.Width, b.Width);
    ASSERT_EQ(a.Height, b.Height);
    for (int y = 0; y < a.Height; ++y)
        for (int x = 0; x < a.Width; ++x) {
            TRGB16 ca, cb;
            // Both views are compared because GetRGB gives 16-bit channels, which cannot tell all
            // float samples apart.
            a.GetRGB(x, y, ca);
            b.GetRGB(x, y, cb);
            ASSERT_EQ(ca, cb) << x << "," << y;
            ASSERT_EQ(a.GetValue(x, y), b.GetValue(x, y)) << x << "," << y;
        }
}

// One kind of image and one file format. Taken says whether the save must succeed, and so which
// half of the test runs.
struct TRoundTrip {
    const char* Label;
    int Bpp;
    bool Grey;
    const char* File;
    bool Taken;
};

class FImageRoundTrip : public ::testing::TestWithParam<TRoundTrip> {};

TEST_P(FImageRoundTrip, PixelsComeBackOrTheSaveIsRefused) {
    const TRoundTrip& c = GetParam();
    test::TTempDir dir;
    TRecordingSink sink;
    TFImage image(sink);
    ASSERT_EQ(c.Grey ? image.AllocateGrey(7, 5, 2835, 2835, c.Bpp)
                     : image.AllocateRGB(7, 5, 2835, 2835, c.Bpp),
              0);
    FillPattern(image);
    const std::string name = dir.File(c.File);
    const std::string ext = UpperExtension(name);
    // FITS files have a save method of their own; the other formats are chosen by SaveToFile from
    // the extension. The extension comes back in upper case, hence the comparison with ".FIT".
    const int status = ext == ".FIT" ? image.SaveFITS(name) : image.SaveToFile(name);
    // A refused save must leave no trace: the document gets no file name, the target does not
    // appear, and the folder, new for this test, stays empty.
    if (!c.Taken) {
        EXPECT_EQ(status, -1);
        EXPECT_EQ(image.FileName, "");
        EXPECT_FALSE(std::filesystem::exists(name));
        EXPECT_EQ(sink.Texts().back(), SaveError);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 0)
            << "no temporary file is left behind";
        return;
    }
    ASSERT_EQ(status, 0);
    EXPECT_EQ(image.FileName, name);
    // An independent check that the file is valid FITS, as a reader of our own could accept its
    // own mistakes.
    if (ext == ".FIT") {
        EXPECT_TRUE(test::PassesFitsVerify(name));
    }
    // Loaded into a second image, so that the comparison is with what the file holds and not with
    // what the first image still has in memory.
    TFImage loaded(sink);
    ASSERT_GE(loaded.LoadFromFile(name), 0);
    ExpectSamePixels(image, loaded);
    EXPECT_TRUE(sink.Texts().empty());
}

// FITS takes the grey kinds only, BMP only 24-bit colour, PNG everything but floats, TIFF all
// four. There is no row for 24-bit colour as JPEG: that save is allowed, but JPEG is lossy and the
// pixels would not come back equal.
INSTANTIATE_TEST_SUITE_P(Kinds, FImageRoundTrip,
                         ::testing::Values(TRoundTrip{"RGB24_FITS", 24, false, "a.fit", false},
                                           TRoundTrip{"RGB24_TIFF", 24, false, "a.tif", true},
                                           TRoundTrip{"RGB24_PNG", 24, false, "a.png", true},
                                           TRoundTrip{"RGB24_BMP", 24, false, "a.bmp", true},
                                           TRoundTrip{"RGB48_FITS", 48, false, "a.fit", false},
                                           TRoundTrip{"RGB48_TIFF", 48, false, "a.tif", true},
                                           TRoundTrip{"RGB48_PNG", 48, false, "a.png", true},
                                           TRoundTrip{"RGB48_BMP", 48, false, "a.bmp", false},
                                           TRoundTrip{"Grey16_FITS", 16, true, "a.fit", true},
                                           TRoundTrip{"Grey16_TIFF", 16, true, "a.tif", true},
                                           TRoundTrip{"Grey16_PNG", 16, true, "a.png", true},
                                           TRoundTrip{"Grey16_JPEG", 16, true, "a.jpg", false},
                                           TRoundTrip{"Grey32_FITS", 32, true, "a.fit", true},
                                           TRoundTrip{"Grey32_TIFF", 32, true, "a.tif", true},
                                           TRoundTrip{"Grey32_PNG", 32, true, "a.png", false}),
                         [](const ::testing::TestParamInfo<TRoundTrip>& info) {
                             // The label becomes part of the test's name, so it must be unique and
                             // made of letters, digits and underscores.
                             return info.param.Label;
                         });

// The order of the members matters: Image is built with a reference to Sink and is destroyed
// before it, and the folder outlives both.
class FImageSaveTest : public ::testing::Test {
protected:
    test::TTempDir Dir;
    TRecordingSink Sink;
    TFImage Image{Sink};
};

TEST_F(FImageSaveTest, AnExtensionWithoutASaveFormatFails) {
    ASSERT_EQ(Image.AllocateRGB(4, 4, 2835, 2835, 24), 0);
    // A name set by hand, so that the check below can tell an untouched name from one that was
    // cleared or replaced.
    Image.FileName = "before.png";
    EXPECT_EQ(Image.SaveToFile(Dir.File("x.hdr")), -1);
    EXPECT_EQ(Sink.Texts(), std::vector<std::string>{SaveError});
    EXPECT_EQ(Sink.Messages()[0].Icon, TMsgIcon::Error);
    EXPECT_EQ(Image.FileName, "before.png");
    EXPECT_FALSE(std::filesystem::exists(Dir.File("x.hdr")));
}

TEST_F(FImageSaveTest, AFailedSaveLeavesTheOldFileByteIdentical) {
    const std::string png = Dir.File("old.png"), fit = Dir.File("old.fit");
    // The contents are plain text, not pictures: the test asks only whether the bytes survive, and
    // any writing at all would change them.
    test::WriteAll(png, "the old picture");
    test::WriteAll(fit, "the old FITS file");
    ASSERT_EQ(Image.AllocateGrey(4, 4, 2835, 2835, 32), 0);
    FillPattern(Image);
    EXPECT_EQ(Image.SaveToFile(png), -1); // PNG takes no float data
    // The folder does not exist, so this save fails for lack of a place to write and not because
    // of the kind, and its message names the file and the system's reason.
    const std::string lost = Dir.File("missing-folder/x.tif");
    EXPECT_EQ(Image.SaveTIFF(lost, 1), -1);
    TFImage colour(Sink);
    ASSERT_EQ(colour.AllocateRGB(4, 4, 2835, 2835, 24), 0);
    EXPECT_EQ(colour.SaveFITS(fit), -1);
    // One message for each failed save, in the order of the calls: the PNG, the TIFF in the
    // missing folder, the colour FITS.
    EXPECT_EQ(Sink.Texts(),
              (std::vector<std::string>{SaveError,
                                        lost + " cannot be saved: No such file or directory.",
                                        SaveError}));
    EXPECT_EQ(test::ReadAll(png), "the old picture");
    EXPECT_EQ(test::ReadAll(fit), "the old FITS file");
    // Only the two old files are there, so no failed save left a temporary one behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir.Path()), {}), 2);
}

TEST_F(FImageSaveTest, SavingOverAnExistingFileReplacesIt) {
    const std::string name = Dir.File("over.tif");
    test::WriteAll(name, "old");
    ASSERT_EQ(Image.AllocateRGB(4, 3, 2835, 2835, 48), 0);
    FillPattern(Image);
    // The first round writes over the text "old", each later one over the TIFF of the round
    // before. Whatever the compression value, the save must succeed and the pixels come back
    // exactly.
    for (int compression : {0, 1, 2, 3, 99}) {
        SCOPED_TRACE(compression);
        ASSERT_EQ(Image.SaveTIFF(name, compression), 0);
        TFImage loaded(Sink);
        ASSERT_GE(loaded.LoadFromFile(name), 0);
        ExpectSamePixels(Image, loaded);
    }
    EXPECT_TRUE(Sink.Texts().empty());
}

// A JPEG opened with an EXIF block and saved again, at its size and after a change of size.
TEST_F(FImageSaveTest, JPEGKeepsItsExifBlockAndStatesTheNewSize) {
    const std::string source = Dir.File("camera.jpg");
    // 32 x 24 pixels with three channels, a smooth pattern made for this test and written as JPEG
    // before the EXIF block is added to the finished file.
    auto dib = test::MakeDib<std::uint8_t>(
        FIT_BITMAP, 32, 24, 3, [](int x, int y, int c) { return x * 7 + y * 3 + c * 40; }, 24);
    ASSERT_TRUE(test::SaveDib(dib.get(), FIF_JPEG, source, 90));
    test::AddExif(source, 32, 24);
    ASSERT_GE(Image.LoadFromFile(source), 0);
    // Without a block read from the source, the checks below would have nothing to carry over, so
    // the test stops here.
    ASSERT_TRUE(Image.Exif.HasExif());

    const std::string same = Dir.File("same.jpg");
    ASSERT_EQ(Image.SaveJPEG(same, 85), 0);
    EXPECT_EQ(Image.FileName, same);
    EXPECT_EQ(test::ReadExifTag(same, "Exif.Image.Make"), "Tallowmere Optics");
    EXPECT_EQ(test::ReadExifTag(same, "Exif.Photo.PixelXDimension"), "32");
    EXPECT_EQ(test::ReadExifTag(same, "Exif.Photo.PixelYDimension"), "24");

    // What a resize does to the document: a new bitmap of another size.
    Image.Clear();
    // The EXIF block must outlive Clear and this allocation, as the next save still has to write
    // the camera's tags.
    ASSERT_EQ(Image.AllocateRGB(16, 12, 2835, 2835, 24), 0);
    FillPattern(Image);
    const std::string smaller = Dir.File("smaller.jpeg");
    ASSERT_EQ(Image.SaveJPEG(smaller, 85), 0);
    EXPECT_EQ(test::ReadExifTag(smaller, "Exif.Image.Model"), "TestCam 1");
    // The size tags must follow the bitmap being saved, 16 x 12, and not the 32 x 24 that the
    // block was read with, while the camera's model stays as it was.
    EXPECT_EQ(test::ReadExifTag(smaller, "Exif.Photo.PixelXDimension"), "16");
    EXPECT_EQ(test::ReadExifTag(smaller, "Exif.Photo.PixelYDimension"), "12");
    EXPECT_EQ(test::ReadExifTag(smaller, "Exif.Image.ImageWidth"), "16");
    EXPECT_EQ(test::ReadExifTag(smaller, "Exif.Image.ImageLength"), "12");
    TFImage loaded(Sink);
    ASSERT_GE(loaded.LoadFromFile(smaller), 0);
    EXPECT_EQ(loaded.Width, 16);
    EXPECT_EQ(loaded.Height, 12);
    EXPECT_TRUE(Sink.Texts().empty());
}

TEST_F(FImageSaveTest, ACroppedFITSImageKeepsItsOtherCards) {
    const std::string source = Dir.File("field.fits"), cropped = Dir.File("cropped.fits");
    // 16-bit FITS data is signed, so unsigned samples are stored with 32768 taken off and BZERO
    // gives it back. A card is 80 characters long: the last two are padded by hand, 31 + 49 and 23
    // + 57.
    const std::vector<std::string> cards = {test::FITSCard("SIMPLE", "T"),
                                            test::FITSCard("BITPIX", "16"),
                                            test::FITSCard("NAXIS", "2"),
                                            test::FITSCard("NAXIS1", "4"),
                                            test::FITSCard("NAXIS2", "3"),
                                            test::FITSCard("BZERO", "32768"),
                                            test::FITSCard("BSCALE", "1"),
                                            test::FITSCard("EXPTIME", "120.5"),
                                            "DATE-OBS= '2021-03-04T05:06:07'" + std::string(49, ' '),
                                            "HISTORY dark subtracted" + std::string(57, ' ')};
    std::vector<std::int16_t> raw;
    // Stored values run from -30000 to 25000, which read back as 2768 to 57768 once BZERO is
    // added, so both signs are covered.
    for (int i = 0; i < 12; ++i)
        raw.push_back(static_cast<std::int16_t>(i * 5000 - 30000));
    test::WriteFITSFile(source, cards, test::BigEndian16(raw));
    ASSERT_EQ(Image.LoadFromFile(source), 0);
    // A copy, because the image's own header is edited below and the comparison needs the cards as
    // they were loaded.
    const TFITSHeader original = Image.Header;

    // The caller crops to the 2 x 2 block at (1, 1).
    std::vector<std::uint16_t> kept;
    // The pixels must be read out before Clear, which drops them. In rows of four the kept ones
    // are numbers 5, 6, 9 and 10.
    for (int y = 1; y < 3; ++y)
        for (int x = 1; x < 3; ++x)
            kept.push_back(Image.GetGrey16(x, y));
    Image.Clear();
    ASSERT_EQ(Image.AllocateGrey(2, 2, 2835, 2835, 16), 0);
    for (int i = 0; i < 4; ++i)
        Image.SetGrey16(i % 2, i / 2, kept[i]);
    // The header survives Clear and the new allocation, so the old size is still in it and is
    // corrected here before the save.
    SetIntKeyword(Image.Header, "NAXIS1", 2);
    SetIntKeyword(Image.Header, "NAXIS2", 2);
    ASSERT_EQ(Image.SaveFITS(cropped), 0);
    EXPECT_TRUE(test::PassesFitsVerify(cropped));

    TFImage loaded(Sink);
    ASSERT_EQ(loaded.LoadFromFile(cropped), 0);
    // Equal counts show that saving neither added nor dropped a card, which lets the loop compare
    // them by position.
    ASSERT_EQ(loaded.Header.size(), original.size());
    for (std::size_t i = 0; i < original.size(); ++i) {
        // The prefix also skips the NAXIS card itself; the two size cards are checked by value
        // after the loop.
        if (original[i].rfind("NAXIS", 0) != 0) {
            EXPECT_EQ(loaded.Header[i], original[i]);
        }
    }
    EXPECT_EQ(GetIntKeyword(Sink, loaded.Header, "NAXIS1"), 2);
    EXPECT_EQ(GetIntKeyword(Sink, loaded.Header, "NAXIS2"), 2);
    ExpectSamePixels(Image, loaded);
    // The top left pixel of the crop was number 5 of the source: 25000 - 30000 + 32768 = 27768.
    EXPECT_EQ(loaded.GetGrey16(0, 0), static_cast<std::uint16_t>(5 * 5000 - 30000 + 32768));
    EXPECT_TRUE(Sink.Texts().empty());
}

// SaveRefusal answers before any saving is tried: an empty string when the format takes the kind,
// otherwise a sentence with the file's name and the reason.
TEST_F(FImageSaveTest, AFormatThatCannotHoldTheKindIsRefusedWithTheNameAndWhy) {
    const struct {
        int Bpp;
        bool Grey;
        const char* File;
        std::string Reason; // empty: the format takes the kind
    } cases[] = {
        {48, false, "x.jpg", "JPEG files cannot hold 48-bit colour images"},
        {16, true, "x.jpeg", "JPEG files cannot hold 16-bit grey images"},
        {32, true, "x.png", "PNG files cannot hold 32-bit float grey images"},
        {24, false, "x.fits", "FITS files hold 16-bit and float grey images, not 24-bit colour"},
        {24, false, "x.hdr", "no format that can be saved has the extension .HDR"},
        {24, false, "noext", "the name has no extension to choose a format by"},
        {0, false, "x.png", "there is no image"},
        {24, false, "x.jpg", ""},
        {16, true, "x.TIF", ""},
        {32, true, "x.fts", ""},
        {48, false, "x.tiff", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        TFImage image(Sink);
        // A depth of 0 stands for a document without an image: nothing is allocated and the
        // refusal must say so.
        if (c.Bpp != 0) {
            ASSERT_EQ(c.Grey ? image.AllocateGrey(2, 2, 2835, 2835, c.Bpp)
                             : image.AllocateRGB(2, 2, 2835, 2835, c.Bpp),
                      0);
        }
        const std::string name = Dir.File(c.File);
        EXPECT_EQ(image.SaveRefusal(name),
                  c.Reason.empty() ? "" : name + " cannot be saved: " + c.Reason + ".");
        // Asking must not create the file, and the quiet sink below shows that the reason is only
        // returned, leaving it to the caller to show it.
        EXPECT_FALSE(std::filesystem::exists(name));
    }
    EXPECT_TRUE(Sink.Texts().empty());
}

TEST_F(FImageSaveTest, AHeaderThatNoLongerDescribesTheImageIsMadeToFitIt) {
    // Cards of a one-axis float file with scaling, on a 16-bit image of another size.
    ASSERT_EQ(Image.AllocateGrey(3, 2, 2835, 2835, 16), 0);
    FillPattern(Image);
    // Nearly every card is wrong for this image: BITPIX says float, there is one axis of length 5,
    // NAXIS2 and BZERO are absent, and the scale would halve the samples. OBJECT alone says
    // nothing about the layout.
    Image.Header = {test::FITSCard("SIMPLE", "T"),
                    test::FITSCard("BITPIX", "-32"),
                    test::FITSCard("NAXIS", "1"),
                    test::FITSCard("NAXIS1", "5"),
                    test::FITSCard("BSCALE", "0.5"),
                    test::FITSCard("OBJECT", "'M 31'"),
                    KeywordCard("END")};
    const std::string name = Dir.File("fitted.fits");
    ASSERT_EQ(Image.SaveFITS(name), 0);
    EXPECT_TRUE(Sink.Texts().empty());
    EXPECT_TRUE(test::PassesFitsVerify(name));

    TFImage loaded(Sink);
    ASSERT_EQ(loaded.LoadFromFile(name), 0);
    ExpectSamePixels(Image, loaded);
    // The layout cards now describe the 3 x 2 image of 16 bits, and the second axis, which had no
    // card, has one.
    EXPECT_EQ(GetIntKeyword(Sink, loaded.Header, "BITPIX"), 16);
    EXPECT_EQ(GetIntKeyword(Sink, loaded.Header, "NAXIS"), 2);
    EXPECT_EQ(GetIntKeyword(Sink, loaded.Header, "NAXIS1"), 3);
    EXPECT_EQ(GetIntKeyword(Sink, loaded.Header, "NAXIS2"), 2);
    // The pair that unsigned 16-bit samples need: 65535 is stored as 32767 and comes back through
    // 32767 * 1 + 32768. Keeping the old scale of 0.5 would change every sample.
    EXPECT_EQ(GetFloatKeyword(Sink, loaded.Header, "BZERO"), 32768.0L);
    EXPECT_EQ(GetFloatKeyword(Sink, loaded.Header, "BSCALE"), 1.0L);
    EXPECT_TRUE(HasKeyword(Sink, loaded.Header, "OBJECT"));
    EXPECT_EQ(loaded.Header, Image.Header); // the header kept is the one written
}

TEST_F(FImageSaveTest, AnImageWithoutAHeaderGetsAMinimalOne) {
    const std::string name = Dir.File("new.fit");
    ASSERT_EQ(Image.AllocateGrey(3, 2, 2835, 2835, 32), 0);
    FillPattern(Image);
    ASSERT_EQ(Image.SaveFITS(name), 0);
    // The save itself fills in the missing header, and the document keeps it. In FITS a BITPIX of
    // -32 means 32-bit floats.
    EXPECT_EQ(Image.Header, MakeFITSHeader(-32, 3, 2, 1, 0, name));
    EXPECT_TRUE(test::PassesFitsVerify(name));
    const std::string bytes = test::ReadAll(name);
    // FITS files grow in blocks of 2880 bytes: one holds the header, the other the 3 * 2 * 4 = 24
    // bytes of samples and their padding.
    EXPECT_EQ(bytes.size(), 2u * 2880);
    // The standard requires SIMPLE to be the first card, and a card is 80 characters.
    EXPECT_EQ(bytes.substr(0, 80), LogicalCard("SIMPLE", true).substr(0, 80));
}

} // namespace
} // namespace qv
