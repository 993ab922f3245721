// Our files must read the same in cfitsio, and cfitsio's files the same in ours.
#include "core/FITS.h"
#include "support/CfitsioCheck.h"
#include "support/FitsVerify.h"
#include "support/TempDir.h"

#include <fitsio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>

using namespace qv;
using qv::test::TTempDir;

namespace {


// Fixture for tests that hold one cfitsio handle at a time. File is null while no file is open:
// Close sets it back, so TearDown closes a handle that a failed assertion left open and does not
// close one twice. The ASSERT_EQ in Close returns from Close alone, so the calling test goes on
// after a failed close.
struct TCfitsio : ::testing::Test {
    TTempDir Dir;
    TRecordingSink Sink;
    fitsfile* File = nullptr;
    void TearDown() override {
        int status = 0;
        if (File) fits_close_file(File, &status);
    }
    void Close() {
        int status = 0;
        fits_close_file(File, &status);
        File = nullptr;
        ASSERT_EQ(status, 0);
    }
};

// Multiplies the index in wrapping 32-bit unsigned arithmetic and keeps the upper 16 bits, which
// scatters the words repeatably: index 4 gives 0x78DDE6C4, hence 0x78DD or 30941. The count has to
// be at least 4, since four words are then set without a check.
std::vector<std::uint16_t> WordRamp(int count) {
    std::vector<std::uint16_t> words(count);
    for (int i = 0; i < count; ++i)
        words[i] = static_cast<std::uint16_t>(i * 2654435761u >> 16);
    // The two ends of the unsigned range and the two words beside its middle. With BZERO 32768
    // they are stored as -32768, 32767, 0 and -1.
    words[0] = 0, words[1] = 65535, words[2] = 32768, words[3] = 32767;
    return words;
}

// Sine values times powers of ten from 1e-4 to 1e4, as i % 9 - 4 runs from -4 to 4. The first
// three are replaced, so the count has to be at least 3.
std::vector<float> FloatRamp(int count) {
    std::vector<float> floats(count);
    for (int i = 0; i < count; ++i)
        floats[i] = std::sin(i * 0.37f) * std::pow(10.0f, i % 9 - 4);
    // Samples that a detour through arithmetic or text could change: a negative zero, a value near
    // the largest float and a denormal.
    floats[0] = -0.0f, floats[1] = 3.4e38f, floats[2] = -1e-40f;
    return floats;
}

// Every card of the header, as cfitsio reads it back (END excluded).
std::vector<std::string> CfitsioCards(fitsfile* file) {
    int status = 0, count = 0, more = 0;
    fits_get_hdrspace(file, &count, &more, &status);
    std::vector<std::string> cards;
    // cfitsio numbers header records from 1, so the loop includes count itself.
    for (int i = 1; i <= count; ++i) {
        char card[FLEN_CARD] = "";
        fits_read_record(file, i, card, &status);
        std::string c = card;
        // Our cards are 80 characters wide. A card that comes back without its trailing blanks is
        // padded, so that the two can be compared as plain strings.
        c.resize(80, ' ');
        cards.push_back(c);
    }
    return cards;
}

} // namespace

TEST_F(TCfitsio, OurFilesReadBackThroughCfitsioWithTheSameCardsAndSamples) {
    const int width = 37, height = 23;
    const std::string name = Dir.File("ours.fit");
    // 80 characters, while a string card has room for 68 between its quotes, so the name has to be
    // cut. With the first quote doubled, the 68th character is the n of Brien, just before the
    // next doubled quote.
    const std::string longName = "/archive/" + std::string(50, 'n') + "/O'Brien's frame.fits";

    for (int bitpix : {16, -32}) {
        // Words 0 to 65535 fit signed 16-bit storage only when shifted by BZERO 32768; the floats
        // are stored as they are, with BSCALE 1 and BZERO 0.
        TFITSHeader header =
            MakeFITSHeader(bitpix, width, height, 1, bitpix == 16 ? 32768 : 0, longName);
        // END is the last card, so further cards go in just before it.
        header.insert(header.end() - 1, StringCard("OBJECT", "O'Neil's nebula"));
        header.insert(header.end() - 1, RealCard("EXPTIME", 0.1));
        const std::vector<std::uint16_t> words = WordRamp(width * height);
        const std::vector<float> floats = FloatRamp(width * height);
        const void* samples = bitpix == 16 ? static_cast<const void*>(words.data()) : floats.data();
        ASSERT_EQ(WriteFITS(Sink, name, header, samples, width * height), 0);
        EXPECT_TRUE(qv::test::PassesFitsVerify(name));

        FITS_OK(fits_open_file(&File, name.c_str(), READONLY, &status_));
        int fileBitpix = 0, naxis = 0;
        long naxes[2] = {0, 0};
        FITS_OK(fits_get_img_param(File, 2, &fileBitpix, &naxis, naxes, &status_));
        EXPECT_EQ(fileBitpix, bitpix);
        EXPECT_EQ(naxis, 2);
        EXPECT_EQ(naxes[0], width);
        EXPECT_EQ(naxes[1], height);

        header.pop_back(); // END
        EXPECT_EQ(CfitsioCards(File), header);
        char text[FLEN_VALUE] = "";
        FITS_OK(fits_read_key(File, TSTRING, "OBJECT", text, nullptr, &status_));
        EXPECT_STREQ(text, "O'Neil's nebula");
        FITS_OK(fits_read_key(File, TSTRING, "ORIGIN", text, nullptr, &status_));
        EXPECT_STREQ(text, "Quorvel Image 3.0");
        double exptime = 0;
        FITS_OK(fits_read_key(File, TDOUBLE, "EXPTIME", &exptime, nullptr, &status_));
        // Exact equality is intended: the card must hold enough digits to give back the same
        // double.
        EXPECT_EQ(exptime, 0.1);

        int anyNull = 0;
        if (bitpix == 16) {
            std::vector<std::uint16_t> back(width * height);
            // cfitsio adds BZERO itself, so the raw signed samples come back as the original
            // unsigned words. The null pointer for the null value turns off its check for
            // undefined pixels.
            FITS_OK(fits_read_img(File, TUSHORT, 1, width * height, nullptr, back.data(), &anyNull,
                                  &status_));
            EXPECT_EQ(back, words);
        } else {
            std::vector<float> back(width * height);
            FITS_OK(fits_read_img(File, TFLOAT, 1, width * height, nullptr, back.data(), &anyNull,
                                  &status_));
            // Bits are compared because -0.0f == 0.0f would hide a lost sign. Our writer computes
            // (value - 0) / 1, which keeps the negative zero of sample 0.
            for (int i = 0; i < width * height; ++i)
                ASSERT_EQ(std::bit_cast<std::uint32_t>(back[i]),
                          std::bit_cast<std::uint32_t>(floats[i]))
                    << i;
        }
        Close();
    }
}

TEST_F(TCfitsio, CfitsioFilesReadThroughOursWithTheSameValues) {
    const int width = 31, height = 17, count = width * height;
    const std::string name = Dir.File("theirs.fit");
    const struct {
        const char* what;
        int imageType;
        double bscale, bzero; // 0 scale: cfitsio's own convention for the type
    } cases[] = {{"unsigned 16-bit", USHORT_IMG, 0, 0},
                 {"float", FLOAT_IMG, 0, 0},
                 {"scaled 16-bit", SHORT_IMG, 2, 100},
                 {"scaled float", FLOAT_IMG, 0.5, -3}};

    for (const auto& c : cases) {
        // Physical values cfitsio will store (and which are exact in 16 bits after scaling).
        std::vector<double> values(count);
        // In the last branch the stored sample is (i * 37) % 30000, which fits a short: i = 1
        // gives the value 174, stored as (174 - 100) / 2 = 37. The largest value, at i = 526, is
        // 39024.
        for (int i = 0; i < count; ++i)
            values[i] = c.imageType == FLOAT_IMG && c.bscale == 0 ? FloatRamp(count)[i]
                        : c.imageType == FLOAT_IMG                ? std::sin(i * 0.37) * 1000
                        : c.bscale == 0                           ? WordRamp(count)[i]
                                                                  : 100 + 2 * ((i * 37) % 30000);
        // The leading "!" tells cfitsio to replace an existing file; the cases share one name, so
        // the second would fail without it.
        FITS_OK(fits_create_file(&File, ("!" + name).c_str(), &status_));
        long naxes[2] = {width, height};
        FITS_OK(fits_create_img(File, c.imageType, 2, naxes, &status_));
        if (c.bscale != 0) {
            FITS_OK(fits_write_key(File, TDOUBLE, "BSCALE", const_cast<double*>(&c.bscale), "scale",
                                   &status_));
            FITS_OK(fits_write_key(File, TDOUBLE, "BZERO", const_cast<double*>(&c.bzero), "zero",
                                   &status_));
            // Writing the two cards does not change the scaling of the open image. This call does,
            // so that fits_write_img stores (value - bzero) / bscale, in agreement with the cards.
            FITS_OK(fits_set_bscale(File, c.bscale, c.bzero, &status_));
        }
        char object[] = "M 42 'Orion'";
        double exptime = 120.25;
        FITS_OK(fits_write_key(File, TSTRING, "OBJECT", object, "target", &status_));
        FITS_OK(fits_write_key(File, TDOUBLE, "EXPTIME", &exptime, "seconds", &status_));
        FITS_OK(fits_write_comment(File, "taken at the test bench", &status_));
        FITS_OK(fits_write_history(File, "flat-fielded", &status_));
        FITS_OK(fits_write_img(File, TDOUBLE, 1, count, values.data(), &status_));
        // Closing flushes the header and data to disk, which ReadFITS needs as it opens the file
        // by name.
        Close();

        TFITSHeader header;
        TFITSBuffer buffer;
        ASSERT_EQ(ReadFITS(Sink, name, header, buffer), 0) << c.what;
        EXPECT_TRUE(Sink.Texts().empty()) << c.what;
        EXPECT_EQ(buffer.Layout.Width, width);
        EXPECT_EQ(buffer.Layout.Height, height);
        EXPECT_EQ(GetFloatKeyword(Sink, header, "EXPTIME"), 120.25L);
        EXPECT_NE(std::find(header.begin(), header.end(),
                            std::string("COMMENT taken at the test bench") + std::string(49, ' ')),
                  header.end());
        EXPECT_NE(std::find(header.begin(), header.end(),
                            std::string("HISTORY flat-fielded") + std::string(60, ' ')),
                  header.end());
        EXPECT_EQ(header.back().substr(0, 3), "END");

        // cfitsio's header card for card, and its own reading of the samples.
        FITS_OK(fits_open_file(&File, name.c_str(), READONLY, &status_));
        EXPECT_EQ(TFITSHeader(header.begin(), header.end() - 1), CfitsioCards(File)) << c.what;
        int anyNull = 0;
        if (c.imageType == FLOAT_IMG) {
            std::vector<float> expected(count);
            FITS_OK(fits_read_img(File, TFLOAT, 1, count, nullptr, expected.data(), &anyNull,
                                  &status_));
            for (int i = 0; i < count; ++i) {
                // Our reader computes 0 + 1 * raw, which turns the negative zero of sample 0 into
                // a positive one. Adding 0.0f does the same to cfitsio's value and leaves the
                // others alone.
                if (c.bscale == 0) // no arithmetic on either side: the very same bits
                    ASSERT_EQ(std::bit_cast<std::uint32_t>(buffer.Floats()[i]),
                              std::bit_cast<std::uint32_t>(expected[i] + 0.0f))
                        << i;
                else // cfitsio scales in double, we in extended precision
                    ASSERT_FLOAT_EQ(buffer.Floats()[i], expected[i]) << i;
            }
        } else {
            // Read as unsigned in both 16-bit cases: the scaled values reach 39024, past the
            // largest short.
            std::vector<std::uint16_t> expected(count);
            FITS_OK(fits_read_img(File, TUSHORT, 1, count, nullptr, expected.data(), &anyNull,
                                  &status_));
            EXPECT_EQ(std::vector<std::uint16_t>(buffer.Words(), buffer.Words() + count), expected)
                << c.what;
        }
        Close();
    }
}

TEST_F(TCfitsio, WhatCfitsioWritesWeWriteBackByteForByte) {
    const int width = 64, height = 45; // 2880 words: the data fills its records exactly
    const std::string theirs = Dir.File("theirs.fit"), ours = Dir.File("ours.fit");
    std::vector<std::uint16_t> words = WordRamp(width * height);
    FITS_OK(fits_create_file(&File, theirs.c_str(), &status_));
    long naxes[2] = {width, height};
    FITS_OK(fits_create_img(File, USHORT_IMG, 2, naxes, &status_));
    FITS_OK(fits_write_history(File, "a history line", &status_));
    FITS_OK(fits_write_img(File, TUSHORT, 1, width * height, words.data(), &status_));
    Close();

    TFITSHeader header;
    TFITSBuffer buffer;
    // Reading adds the BZERO 32768 that cfitsio put in the header and writing takes it off again.
    // The bytes can match only if the cards, their order and the blanks after END survive too.
    ASSERT_EQ(ReadFITS(Sink, theirs, header, buffer), 0);
    ASSERT_EQ(WriteFITS(Sink, ours, header, buffer.Words(), buffer.Layout.SampleCount()), 0);
    EXPECT_EQ(qv::test::ReadAll(ours), qv::test::ReadAll(theirs));
}
