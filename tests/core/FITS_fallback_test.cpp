// FITS files the basic reader refuses, opened as the document opens them: through cfitsio, with
// files written by cfitsio itself. And what a save of a FITS image writes, read back by cfitsio.
#include "core/fimage.h"
#include "support/CfitsioCheck.h"
#include "support/FitsVerify.h"
#include "support/TempDir.h"

#include <fitsio.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>

using namespace qv;
using qv::test::ReadAll;
using qv::test::TTempDir;

namespace {


// NaN compares unequal to itself, so lists that may hold it go through ExpectSameValues and not
// EXPECT_EQ.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// How a test file is made: an image of the type and axes, holding the values (physical values,
// which cfitsio scales into the data), optionally behind an empty primary HDU or tile-compressed.
struct TImageRecipe {
    // Axes are in FITS order, the row length first, and the values run along the first axis
    // fastest: {3, 2} is two rows of three.
    TImageRecipe(int imageType, std::vector<long> axes, std::vector<double> values)
        : ImageType(imageType), Axes(std::move(axes)), Values(std::move(values)) {}
    // The setters return the recipe itself so that they can be chained in a table row; the
    // finished recipe is copied into the table before the temporary ends.
    TImageRecipe& BehindEmptyPrimary() {
        EmptyPrimary = true;
        return *this;
    }
    TImageRecipe& Compressed(int compression) {
        Compression = compression;
        return *this;
    }
    TImageRecipe& Scaled(double bscale, double bzero) {
        BScale = bscale, BZero = bzero;
        return *this;
    }
    TImageRecipe& WithBlank(long long blank) {
        Blank = blank;
        return *this;
    }

    // A cfitsio image type: positive for integers and negative for floats, a sign that WriteImage
    // relies on.
    int ImageType;
    std::vector<long> Axes;
    std::vector<double> Values;
    bool EmptyPrimary = false;
    int Compression = 0;            // RICE_1, GZIP_1 ...
    // BScale alone decides whether scaling is written; with 0 the BZero beside it is ignored.
    double BScale = 0, BZero = 0;   // 0: cfitsio's own cards for the type
    std::optional<long long> Blank; // BLANK card; the values equal to it are written raw
};

// Writes the recipe to disk in the order cfitsio needs: the optional empty primary, the
// compression setting, the image, its cards, and the samples last. The file is closed on return,
// so a reader can open it by name at once.
void WriteImage(const std::string& name, const TImageRecipe& recipe) {
    fitsfile* file = nullptr;
    // fits_create_diskfile refuses a name that exists and takes "!" as part of the name, so an
    // earlier file is removed first.
    std::filesystem::remove(name);
    FITS_OK(fits_create_diskfile(&file, name.c_str(), &status_));
    // An image with no axes makes a primary HDU without data, and the real image then becomes the
    // first extension.
    if (recipe.EmptyPrimary) FITS_OK(fits_create_img(file, BYTE_IMG, 0, nullptr, &status_));
    // The compression type applies to images created after it is set, so it has to come before
    // fits_create_img.
    if (recipe.Compression) FITS_OK(fits_set_compression_type(file, recipe.Compression, &status_));
    std::vector<long> axes = recipe.Axes;
    FITS_OK(fits_create_img(file, recipe.ImageType, static_cast<int>(axes.size()), axes.data(),
                            &status_));
    char object[] = "NGC 7000";
    FITS_OK(fits_write_key(file, TSTRING, "OBJECT", object, "target", &status_));
    // Scaled values are written raw: cfitsio's compressor scales no integers itself.
    std::vector<double> raw = recipe.Values;
    if (recipe.BScale != 0) {
        double scale = recipe.BScale, zero = recipe.BZero;
        FITS_OK(fits_write_key(file, TDOUBLE, "BSCALE", &scale, nullptr, &status_));
        FITS_OK(fits_write_key(file, TDOUBLE, "BZERO", &zero, nullptr, &status_));
        // Scaling 1 and 0 makes cfitsio store the numbers below unchanged. They are already
        // divided by hand, and scaling them again would spoil them.
        FITS_OK(fits_set_bscale(file, 1, 0, &status_));
        // Inverts value = zero + scale * raw: with BSCALE 2, 40000 becomes 20000, which fits a
        // short although 40000 does not. Integer types are rounded here because the later
        // conversion to short or int would cut a quotient such as 2.9999 down to 2. Float types
        // keep their fraction.
        for (double& v : raw)
            v = recipe.ImageType > 0 ? std::nearbyint((v - zero) / scale) : (v - zero) / scale;
    }
    if (recipe.Blank) {
        long long blank = *recipe.Blank;
        FITS_OK(fits_write_key(file, TLONGLONG, "BLANK", &blank, nullptr, &status_));
    }
    // The first pixel to write, counted from 1 along each axis, so the vector needs one entry per
    // axis.
    std::vector<long> first(axes.size(), 1);
    const auto count = static_cast<LONGLONG>(raw.size());
    // The tile compressor takes each integer type only as itself.
    if (recipe.ImageType == USHORT_IMG) {
        // The values stay unsigned here; cfitsio takes off the BZERO 32768 that belongs to this
        // image type.
        std::vector<unsigned short> values(raw.begin(), raw.end());
        FITS_OK(fits_write_pix(file, TUSHORT, first.data(), count, values.data(), &status_));
    } else if (recipe.ImageType == SHORT_IMG) {
        std::vector<short> values(raw.begin(), raw.end());
        FITS_OK(fits_write_pix(file, TSHORT, first.data(), count, values.data(), &status_));
    } else if (recipe.ImageType > 0) {
        // Bytes and 32-bit integers go through int, which holds 16777217 exactly where a float
        // would not.
        std::vector<int> values(raw.begin(), raw.end());
        FITS_OK(fits_write_pix(file, TINT, first.data(), count, values.data(), &status_));
    } else {
        FITS_OK(fits_write_pix(file, TDOUBLE, first.data(), count, raw.data(), &status_));
    }
    FITS_OK(fits_close_file(file, &status_));
}

// Every sample of the image, row by row: words or floats, as doubles.
std::vector<double> Samples(const TFImage& image) {
    std::vector<double> samples;
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x)
            samples.push_back(image.GetValue(x, y));
    return samples;
}

// Same values, NaN matching NaN.
void ExpectSameValues(const std::vector<double>& actual, const std::vector<double>& expected) {
    // Stops before the loop when the lengths differ, since the loop indexes both lists by the size
    // of the first.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        if (std::isnan(expected[i]))
            EXPECT_TRUE(std::isnan(actual[i])) << i;
        else
            EXPECT_EQ(actual[i], expected[i]) << i;
    }
}

// Fixture with a fresh folder and message list per test. The cfitsio handles are opened and closed
// inside the helpers and tests, so it has none to clean up.
struct TFallback : ::testing::Test {
    TTempDir Dir;
    TRecordingSink Sink;
};

} // namespace

TEST_F(TFallback, FilesTheBasicReaderRefusesOpenThroughCfitsio) {
    const double big = 16777217; // 2^24 + 1: no float holds it
    // One row per reason for the basic reader to refuse a file. Some expected values differ from
    // the recipe: a 16-bit sample keeps its low 16 bits, so -4 is shown as 65532, and halves round
    // to even, so 0.5 gives 0 and 1.5 gives 2. The value 16777217 becomes 16777216 as a float.
    const struct {
        const char* what;
        TImageRecipe recipe;
        TImageKind kind;
        int width, height;
        // Compared exactly, as doubles. That is why the 64-bit case expects 0.1f and not 0.1: the
        // float nearest to 0.1 is a different number once widened.
        std::vector<double> shown; // the first plane, as the image holds it
        // The exact LoadNote, empty when nothing was lost or left out. It depends on the values
        // and not just the type: 32-bit integers that floats hold give no note.
        std::string note;
    } cases[] = {
        {"an image extension behind an empty primary",
         TImageRecipe(USHORT_IMG, {3, 2}, {0, 1, 2, 40000, 65535, 7}).BehindEmptyPrimary(),
         TImageKind::Grey16,
         3,
         2,
         {0, 1, 2, 40000, 65535, 7},
         ""},
        {"a tile-compressed 16-bit image",
         TImageRecipe(USHORT_IMG, {3, 2}, {0, 1, 2, 40000, 65535, 7}).Compressed(RICE_1),
         TImageKind::Grey16,
         3,
         2,
         {0, 1, 2, 40000, 65535, 7},
         ""},
        {"a tile-compressed 16-bit image with BSCALE 2",
         TImageRecipe(SHORT_IMG, {2, 2}, {-4, 0, 2, 40000}).Compressed(RICE_1).Scaled(2, 0),
         TImageKind::Grey16,
         2,
         2,
         {65532, 0, 2, 40000},
         ""},
        {"BITPIX 8",
         TImageRecipe(BYTE_IMG, {2, 2}, {0, 1, 128, 255}),
         TImageKind::Grey16,
         2,
         2,
         {0, 1, 128, 255},
         ""},
        {"BITPIX 8 scaled to halves",
         TImageRecipe(BYTE_IMG, {4, 1}, {0.5, 1, 1.5, 2}).Scaled(0.5, 0),
         TImageKind::Grey16,
         4,
         1,
         {0, 1, 2, 2}, // ties to even
         "Precision lost: scaled 8-bit samples are rounded to whole numbers."},
        {"BITPIX 32 that floats hold",
         TImageRecipe(LONG_IMG, {2, 1}, {-70000, 16777216}),
         TImageKind::Grey32,
         2,
         1,
         {-70000, 16777216},
         ""},
        {"BITPIX 32 beyond a float",
         TImageRecipe(LONG_IMG, {2, 1}, {big, 5}),
         TImageKind::Grey32,
         2,
         1,
         {static_cast<float>(big), 5},
         "Precision lost: 32-bit integer samples are held as 32-bit floats."},
        {"BITPIX 32 with BLANK",
         TImageRecipe(LONG_IMG, {3, 1}, {-99, 4, 5}).WithBlank(-99),
         TImageKind::Grey32,
         3,
         1,
         {NaN, 4, 5},
         ""},
        {"BITPIX -64",
         TImageRecipe(DOUBLE_IMG, {3, 1}, {0.5, 0.1, NaN}),
         TImageKind::Grey32,
         3,
         1,
         {0.5, 0.1f, NaN},
         "Precision lost: 64-bit float samples are held as 32-bit floats."},
        {"a cube of three planes",
         TImageRecipe(FLOAT_IMG, {2, 2, 3}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}),
         TImageKind::Grey32,
         2,
         2,
         {1, 2, 3, 4},
         "Plane 1 of 3 shown."},
        {"a one-axis image in an extension",
         TImageRecipe(FLOAT_IMG, {4}, {1, -2, 3, 0.25}).BehindEmptyPrimary(),
         TImageKind::Grey32,
         4,
         1,
         {1, -2, 3, 0.25},
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The description doubles as the file name, so the cases do not overwrite one another.
        const std::string name = Dir.File(std::string(c.what) + ".fits");
        WriteImage(name, c.recipe);
        TFImage image(Sink);
        ASSERT_GE(image.LoadFromFile(name), 0) << ::testing::PrintToString(Sink.Texts());
        EXPECT_TRUE(Sink.Texts().empty());
        EXPECT_EQ(image.Kind(), c.kind);
        ASSERT_EQ(image.Width, c.width);
        ASSERT_EQ(image.Height, c.height);
        ExpectSameValues(Samples(image), c.shown);
        EXPECT_EQ(image.LoadNote, c.note);
        EXPECT_EQ(image.ScreenBitmap.Width(), c.width);

        // The header kept describes what is held, and keeps the source's own cards.
        TRecordingSink quiet;
        // The kept header has two axes whatever the source had: a cube loses NAXIS3, and a
        // one-axis image gains NAXIS2 = 1. Lookups report to quiet, apart from the messages of
        // loading that Sink gathers.
        EXPECT_EQ(GetIntKeyword(quiet, image.Header, "NAXIS"), 2);
        EXPECT_EQ(GetIntKeyword(quiet, image.Header, "NAXIS2"), c.height);
        EXPECT_EQ(GetIntKeyword(quiet, image.Header, "BITPIX"),
                  c.kind == TImageKind::Grey16 ? 16 : -32);
        EXPECT_TRUE(HasKeyword(quiet, image.Header, "OBJECT"));
        // Cards that describe the container and not the picture must be gone: XTENSION marks an
        // extension, ZIMAGE a compressed image and NAXIS3 a cube.
        EXPECT_FALSE(HasKeyword(quiet, image.Header, "XTENSION"));
        EXPECT_FALSE(HasKeyword(quiet, image.Header, "ZIMAGE"));
        EXPECT_FALSE(HasKeyword(quiet, image.Header, "NAXIS3"));
        Sink.Clear();
    }
}

TEST_F(TFallback, WhatWasOpenedThroughCfitsioSavesAsAPlainFileOfTheSameValues) {
    const std::string name = Dir.File("cube.fits"), copy = Dir.File("copy.fits");
    // The first plane is -5, 100000, 7, 16777217. The last of these is already rounded to 16777216
    // when the image is loaded, so the copy is compared with the loaded image and not with this
    // list.
    WriteImage(name, TImageRecipe(LONG_IMG, {2, 2, 2}, {-5, 100000, 7, 16777217, 1, 2, 3, 4})
                         .BehindEmptyPrimary());
    TFImage image(Sink);
    ASSERT_GE(image.LoadFromFile(name), 0);
    ASSERT_EQ(image.SaveFITS(copy), 0);
    EXPECT_TRUE(Sink.Texts().empty());
    EXPECT_TRUE(qv::test::PassesFitsVerify(copy));

    TFImage back(Sink);
    ASSERT_GE(back.LoadFromFile(copy), 0);
    EXPECT_EQ(back.LoadNote, ""); // the basic reader's plain file now
    EXPECT_EQ(back.Kind(), TImageKind::Grey32);
    ExpectSameValues(Samples(back), Samples(image));
    // A missing keyword reads as 0, so the 1 proves that the saved file has a BSCALE card.
    EXPECT_EQ(GetFloatKeyword(Sink, back.Header, "BSCALE"), 1.0L);
    EXPECT_EQ(GetFloatKeyword(Sink, back.Header, "BZERO"), 0.0L);
}

TEST_F(TFallback, AFileNeitherReaderCanReadIsNamedWithTheReason) {
    const std::string empty = Dir.File("empty.fits");
    {
        fitsfile* file = nullptr;
        FITS_OK(fits_create_diskfile(&file, empty.c_str(), &status_));
        FITS_OK(fits_create_img(file, BYTE_IMG, 0, nullptr, &status_));
        char ttype[] = "FLUX", tform[] = "1E";
        char* types[] = {ttype};
        char* forms[] = {tform};
        // A binary table of three rows and one column: a valid HDU after the empty primary, but
        // not an image, so a search for one finds nothing.
        FITS_OK(fits_create_tbl(file, BINARY_TBL, 3, 1, types, forms, nullptr, "TABLE", &status_));
        FITS_OK(fits_close_file(file, &status_));
    }
    const std::string whole = Dir.File("whole.fits"), cut = Dir.File("cut.fits");
    // Three axes make the basic reader refuse the file, which leaves cfitsio to find it short. The
    // samples take 100 * 100 * 2 * 4 = 80000 bytes, while the cut file keeps five records, 14400
    // bytes in total.
    WriteImage(whole, TImageRecipe(FLOAT_IMG, {100, 100, 2}, std::vector<double>(20000, 1.0)));
    qv::test::WriteAll(cut, ReadAll(whole).substr(0, 2880 * 5));
    const std::string text = Dir.File("text.fits");
    qv::test::WriteAll(text, std::string(3000, 'x'));

    const struct {
        std::string name, reason;
    } cases[] = {{empty, "it has no image data"},
                 {cut, "it is shorter than its header says"},
                 {text, "it is not a FITS file"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TFImage image(Sink);
        // A failed load must leave the image empty, with neither pixels nor a header, and give
        // exactly one message that names the file.
        EXPECT_EQ(image.LoadFITS(c.name), -1);
        EXPECT_EQ(image.Kind(), TImageKind::Empty);
        EXPECT_TRUE(image.Header.empty());
        EXPECT_EQ(Sink.Texts(),
                  std::vector<std::string>{c.name + " cannot be opened: " + c.reason + "."});
        Sink.Clear();
    }
}

TEST_F(TFallback, NamesAreOpenedAsTheyAreWithoutCfitsiosSyntax) {
    // "a.fits[1]" is a file of that name, not the first extension of a.fits.
    WriteImage(Dir.File("a.fits"), TImageRecipe(FLOAT_IMG, {1, 1}, {111}).BehindEmptyPrimary());
    // Read as cfitsio syntax, the first name would open the extension of a.fits and show 111; the
    // file really named so holds 222. The empty primary makes the basic reader refuse the files,
    // so the names do reach cfitsio.
    for (const std::string odd : {"a.fits[1]", "+b(1)!.fits", "c.fits[compress]"}) {
        SCOPED_TRACE(odd);
        // Made under a plain name and then renamed, so the odd name plays no part in writing.
        // WriteImage makes plain.fits anew in each pass, after the rename has taken it away.
        WriteImage(Dir.File("plain.fits"),
                   TImageRecipe(FLOAT_IMG, {1, 1}, {222}).BehindEmptyPrimary());
        std::filesystem::rename(Dir.File("plain.fits"), Dir.File(odd));
        TFImage image(Sink);
        ASSERT_GE(image.LoadFromFile(Dir.File(odd)), 0);
        EXPECT_EQ(image.GetGrey32(0, 0), 222.0f);
    }
    EXPECT_TRUE(Sink.Texts().empty());
}

// ---- saving -------------------------------------------------------------------------------------

namespace {

// cfitsio's physical values of a file: the data scaled by its own cards, in double.
std::vector<double> CfitsioValues(const std::string& name) {
    // cfitsio calls return at once when status is already set, so the single check at the end
    // covers the whole chain. The axes start at 0, so a file that does not open gives an empty
    // list. Two axes are needed: with one, the product would be 0.
    fitsfile* file = nullptr;
    int status = 0, anyNull = 0;
    long axes[2] = {0, 0};
    int bitpix = 0, naxis = 0;
    fits_open_diskfile(&file, name.c_str(), READONLY, &status);
    fits_get_img_param(file, 2, &bitpix, &naxis, axes, &status);
    std::vector<double> values(static_cast<std::size_t>(axes[0] * axes[1]));
    // Passing a null value turns on cfitsio's check for undefined pixels, which then come back as
    // NaN.
    double nullValue = std::numeric_limits<double>::quiet_NaN();
    fits_read_img(file, TDOUBLE, 1, static_cast<LONGLONG>(values.size()), &nullValue, values.data(),
                  &anyNull, &status);
    fits_close_file(file, &status);
    EXPECT_EQ(status, 0) << name;
    return values;
}

} // namespace

TEST_F(TFallback, AScaledSixteenBitFileSavesBackTheValuesShownExactly) {
    const struct {
        const char* what;
        double bscale, bzero;
        std::vector<double> values; // physical, as cfitsio writes them
        // True where the words shown are exactly the file's values. Otherwise the save stores what
        // was shown: 1.5 and 2.5 are both shown as 2, and -8 as 65528, so the samples differ from
        // the source.
        bool sameBytes;             // an unedited save writes the very file again
    } cases[] = {
        {"BSCALE 2", 2, 0, {0, 2, 40000, 65534, 100}, true},
        {"BSCALE 2 with BZERO", 2, 32768, {0, 32768, 65534, 2}, true},
        {"BSCALE 0.5: halves round to the even word", 0.5, 0, {1.5, 2.5, 3, 100.5}, false},
        {"BSCALE 4 with a negative value, shown wrapped", 4, 0, {-8, 4, 8}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = Dir.File("scaled.fits"), copy = Dir.File("copy.fits"),
                          again = Dir.File("again.fits");
        WriteImage(name, TImageRecipe(SHORT_IMG, {static_cast<long>(c.values.size()), 1}, c.values)
                             .Scaled(c.bscale, c.bzero));
        TFImage image(Sink);
        ASSERT_GE(image.LoadFromFile(name), 0);
        ASSERT_EQ(image.Kind(), TImageKind::Grey16);
        const std::vector<double> shown = Samples(image);
        ASSERT_EQ(image.SaveFITS(copy), 0);
        EXPECT_TRUE(qv::test::PassesFitsVerify(copy));

        // The file holds what was shown, in cfitsio's reading too, and reopens as it.
        EXPECT_EQ(CfitsioValues(copy), shown);
        TFImage reopened(Sink);
        ASSERT_GE(reopened.LoadFromFile(copy), 0);
        EXPECT_EQ(Samples(reopened), shown);
        ASSERT_EQ(reopened.SaveFITS(again), 0);
        // A second round trip must change nothing: once the file holds the values shown, saving it
        // again gives the same bytes.
        EXPECT_EQ(ReadAll(again), ReadAll(copy));
        if (c.sameBytes) {
            EXPECT_EQ(ReadAll(copy), ReadAll(name));
        }
        EXPECT_TRUE(Sink.Texts().empty());
    }
}

TEST_F(TFallback, ValuesTheScalingCannotHoldGetPlainScalingCardsThatMatchTheData) {
    const std::string name = Dir.File("scaled.fits"), copy = Dir.File("copy.fits");
    WriteImage(name, TImageRecipe(SHORT_IMG, {3, 1}, {0, 2, 40000}).Scaled(2, 0));
    TFImage image(Sink);
    ASSERT_GE(image.LoadFromFile(name), 0);
    // Stored with BSCALE 2, a 3 would need the raw sample 1.5.
    image.SetGrey16(0, 0, 3); // odd: BSCALE 2 cannot hold it
    ASSERT_EQ(image.SaveFITS(copy), 0);
    EXPECT_TRUE(qv::test::PassesFitsVerify(copy));
    EXPECT_EQ(CfitsioValues(copy), (std::vector<double>{3, 2, 40000}));
    // SaveFITS changes the header of the open image as well, so it agrees with the file just
    // written. With BSCALE 1 and BZERO 32768, 40000 is stored as 7232.
    EXPECT_EQ(GetFloatKeyword(Sink, image.Header, "BSCALE"), 1.0L);
    EXPECT_EQ(GetFloatKeyword(Sink, image.Header, "BZERO"), 32768.0L);
    EXPECT_TRUE(HasKeyword(Sink, image.Header, "OBJECT"));

    // Floats with scaling that would round them: the same.
    const std::string floats = Dir.File("floats.fits"), floatCopy = Dir.File("floatcopy.fits");
    WriteImage(floats, TImageRecipe(FLOAT_IMG, {3, 1}, {0, 1, 2}).Scaled(3, 0));
    TFImage grey32(Sink);
    ASSERT_GE(grey32.LoadFromFile(floats), 0);
    // Dividing 0.1f by 3, rounding to a float and multiplying again need not give the same float.
    // The NaN beside it has to survive the save as well.
    grey32.SetGrey32(0, 0, 0.1f);
    grey32.SetGrey32(1, 0, NaN);
    ASSERT_EQ(grey32.SaveFITS(floatCopy), 0);
    EXPECT_TRUE(qv::test::PassesFitsVerify(floatCopy));
    ExpectSameValues(CfitsioValues(floatCopy), Samples(grey32));
    TFImage back(Sink);
    ASSERT_GE(back.LoadFromFile(floatCopy), 0);
    ExpectSameValues(Samples(back), Samples(grey32));
    EXPECT_TRUE(Sink.Texts().empty());
}
