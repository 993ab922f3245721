/*
 * Drives the JPEG and TIFF options dialogs with simulated clicks and keys, then checks what
 * reaches the disk. A dialog gets its image and file name through SetTarget, is shown, adjusted
 * and closed; OK does the saving and SaveStatus tells the outcome afterwards. Helpers read the
 * written bytes directly to see which compression was used, and some files are loaded again to
 * compare size or pixels. Messages raised on the way end up in the recording sink the image was
 * built with.
 */
#include "app/JPGOptionsForm.h"
#include "app/TIFFOptionsForm.h"
#include "core/fimage.h"
#include "support/TempDir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>

using namespace qv;
namespace fs = std::filesystem;

namespace {

// A picture with edges and fine texture, so that JPEG quality shows in the file size.
void FillTestPattern(TFImage& image) {
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x) {
            // The mask makes a channel wrap round, which gives the hard edges. At x = 40, y = 3
            // red is 280 & 0xFF = 24, green is (43 * 13) & 0xFF = 47 and blue is 15.
            const std::uint32_t r = (x * 7) & 0xFF, g = ((x ^ y) * 13) & 0xFF, b = (y * 5) & 0xFF;
            image.SetPixel24(x, y, (r << 16) | (g << 8) | b);
        }
}

struct TRGBFixture {
    // Has to stay declared before Image, which is built from it: members are initialised in
    // declaration order.
    TRecordingSink Sink;
    TFImage Image{Sink};
    TRGBFixture() {
        Image.AllocateRGB(96, 64, 72, 72, 24);
        FillTestPattern(Image);
    }
};

// The value of the Compression tag (259) in the first directory of a TIFF file; -1 if absent.
int TIFFCompressionTag(const std::string& name) {
    const std::string bytes = test::ReadAll(name);
    if (bytes.size() < 8) return -1;
    const bool little = bytes[0] == 'I';
    // Reads a number in the file's byte order, most significant byte first. In a little-endian
    // file the bytes 05 80 are taken from the end, giving 0x8005 = 32773. An offset beyond the
    // file makes at() throw, which fails the test.
    auto number = [&](std::size_t at, int size) {
        std::uint32_t value = 0;
        for (int i = 0; i < size; ++i) {
            // Where char is signed, a byte such as 0x80 would be widened to 0xFFFFFF80 without the
            // cast and spoil the higher bits.
            const auto byte = static_cast<std::uint8_t>(bytes.at(at + (little ? size - 1 - i : i)));
            value = (value << 8) | byte;
        }
        return value;
    };
    const std::uint32_t directory = number(4, 4);
    const std::uint32_t entries = number(directory, 2);
    for (std::uint32_t i = 0; i < entries; ++i) {
        // After the two-byte count come entries of 12 bytes, with the value at offset 8. A 16-bit
        // value sits at the start of its four-byte field in either byte order, so two bytes are
        // read.
        const std::size_t entry = directory + 2 + 12 * i;
        if (number(entry, 2) == 259) return static_cast<int>(number(entry + 8, 2));
    }
    return -1;
}

// True when the JPEG file holds a progressive frame header (SOF2).
bool IsProgressiveJPEG(const std::string& name) {
    // Compressed image data cannot produce this pair by chance, because JPEG follows a data byte
    // of FF with a zero byte.
    return test::ReadAll(name).find("\xFF\xC2") != std::string::npos;
}

} // namespace

TEST(JPGOptionsForm, StartsAtQuality90AndTheLabelFollowsTheBar) {
    TfrmJPGOptions form;
    EXPECT_EQ(form.windowTitle(), "JPG Options");
    EXPECT_EQ(form.trkQuality->minimum(), 1);
    EXPECT_EQ(form.trkQuality->maximum(), 100);
    EXPECT_EQ(form.trkQuality->tickInterval(), 5);
    EXPECT_EQ(form.trkQuality->value(), 90);
    EXPECT_EQ(form.lblQuality->text(), "90");
    EXPECT_FALSE(form.chkProgressive->isChecked());
    form.trkQuality->setFocus();
    QTest::keyClick(form.trkQuality, Qt::Key_End);
    EXPECT_EQ(form.lblQuality->text(), "100");
}

TEST(JPGOptionsForm, OKSavesWithTheChosenQualityAndCancelSavesNothing) {
    TRGBFixture f;
    test::TTempDir dir;
    TfrmJPGOptions form;
    auto saveAt = [&](int quality, const std::string& file) {
        form.SetTarget(&f.Image, dir.File(file));
        form.show();
        form.trkQuality->setValue(quality);
        QTest::mouseClick(form.btnOK, Qt::LeftButton);
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_EQ(form.SaveStatus(), 0);
        return fs::file_size(dir.File(file));
    };
    const auto low = saveAt(5, "low.jpg");
    const auto high = saveAt(98, "high.jpg");
    EXPECT_LT(low * 2, high);
    EXPECT_FALSE(IsProgressiveJPEG(dir.File("high.jpg")));

    // The same form has just saved successfully, so Rejected here also shows that the earlier
    // result does not linger.
    form.SetTarget(&f.Image, dir.File("cancelled.jpg"));
    form.show();
    QTest::mouseClick(form.btnCancel, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_FALSE(fs::exists(dir.File("cancelled.jpg")));
    EXPECT_TRUE(f.Sink.Texts().empty());
}

TEST(JPGOptionsForm, SaveAsProgressiveWritesAProgressiveFileThatLoads) {
    TRGBFixture f;
    test::TTempDir dir;
    TfrmJPGOptions form;
    form.SetTarget(&f.Image, dir.File("progressive.jpg"));
    form.show();
    QTest::mouseClick(form.chkProgressive, Qt::LeftButton);
    QTest::mouseClick(form.btnOK, Qt::LeftButton);
    ASSERT_EQ(form.SaveStatus(), 0);
    EXPECT_TRUE(IsProgressiveJPEG(dir.File("progressive.jpg")));
    TFImage loaded(f.Sink);
    ASSERT_GE(loaded.LoadFromFile(dir.File("progressive.jpg")), 0);
    EXPECT_EQ(loaded.Width, 96);
    EXPECT_EQ(loaded.Height, 64);
}

TEST(TIFFOptionsForm, ResetsToNoCompressionEachTimeItOpens) {
    TfrmTIFFOptions form;
    EXPECT_EQ(form.windowTitle(), "TIFF Options");
    const QStringList expected{"No Compression", "Deflate",   "Adobe Deflate",
                               "Packbits",       "CCITTFax3", "CCITTFax4"};
    QStringList items;
    for (int i = 0; i < form.cmbCompression->count(); ++i)
        items << form.cmbCompression->itemText(i);
    EXPECT_EQ(items, expected);
    // The second round opens with entry 3 left over from the first, so index 0 then proves a reset
    // on showing, even after Cancel.
    for (int round = 0; round < 2; ++round) {
        form.show();
        EXPECT_EQ(form.cmbCompression->currentIndex(), 0);
        form.cmbCompression->setCurrentIndex(3);
        QTest::mouseClick(form.btnCancel, Qt::LeftButton);
        EXPECT_FALSE(form.isVisible());
    }
}

// Each choice reaches the file's Compression tag, and the pixels come back unchanged.
TEST(TIFFOptionsForm, OKSavesWithTheChosenCompression) {
    struct TCase {
        int Index;
        int Tag;
        int BPP;
    };
    // Index is the position in the list checked by the test above, Tag the number TIFF assigns to
    // that scheme. The two CCITT fax schemes encode black-and-white pictures only, hence their
    // 1-bit images.
    const TCase cases[] = {{0, 1, 24},     {1, 32946, 24}, {2, 8, 24},
                           {3, 32773, 24}, {4, 3, 1},      {5, 4, 1}};
    test::TTempDir dir;
    TfrmTIFFOptions form;
    for (const TCase& c : cases) {
        TRecordingSink sink;
        TFImage image(sink);
        if (c.BPP == 24) {
            image.AllocateRGB(96, 64, 72, 72, 24);
            FillTestPattern(image);
        } else {
            ASSERT_EQ(image.AllocatePalettised(true, 64, 32, 1, 0, 0, 0), 0);
            for (int y = 0; y < 32; ++y)
                std::fill_n(image.Row(y), 8, y % 3 ? 0xF0 : 0x0F);
        }
        const std::string name = dir.File("c" + std::to_string(c.Index) + ".tif");
        form.SetTarget(&image, name);
        form.show();
        // Must come after show(), which puts the list back to its first entry.
        form.cmbCompression->setCurrentIndex(c.Index);
        QTest::mouseClick(form.btnOK, Qt::LeftButton);
        ASSERT_EQ(form.SaveStatus(), 0) << c.Index;
        EXPECT_EQ(TIFFCompressionTag(name), c.Tag) << c.Index;

        TFImage loaded(sink);
        ASSERT_GE(loaded.LoadFromFile(name), 0) << c.Index;
        ASSERT_EQ(loaded.BPP, c.BPP);
        // Compares just the bytes that hold pixels, rounded up to whole bytes: 96 * 24 bits give
        // 288, 64 * 1 bit give 8. Row padding is left out.
        for (int y = 0; y < image.Height; ++y)
            ASSERT_EQ(std::memcmp(loaded.Row(y), image.Row(y), (image.Width * c.BPP + 7) / 8), 0)
                << c.Index << " row " << y;
    }
}

TEST(TIFFOptionsForm, AFailedSaveIsReportedAndCancelSavesNothing) {
    TRGBFixture f;
    test::TTempDir dir;
    TfrmTIFFOptions form;
    const std::string lost = dir.File("missing-folder/out.tif");
    form.SetTarget(&f.Image, lost);
    form.show();
    QTest::mouseClick(form.btnOK, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    // The dialog closes on failure too, so the caller learns of it from this status and the
    // message in the image's sink.
    EXPECT_EQ(form.SaveStatus(), -1);
    EXPECT_EQ(f.Sink.Texts(), std::vector<std::string>{
                                  lost + " cannot be saved: No such file or directory."});

    form.SetTarget(&f.Image, dir.File("cancelled.tif"));
    form.show();
    QTest::mouseClick(form.btnCancel, Qt::LeftButton);
    EXPECT_FALSE(fs::exists(dir.File("cancelled.tif")));
}
