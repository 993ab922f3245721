// The magnifying glass on its own, offscreen: its controls, the waiting picture and the
// enlargement of a known screen bitmap at each zoom.
#include "core/fimage.h"
#include "view/HelpTopics.h"
#include "view/MagGlassForm.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// A 1000 x 1000 screen bitmap whose pixel (x, y) is blue x % 256, green y % 256, red 77.
void FillScreen(TFImage& image) {
    ASSERT_TRUE(image.ScreenBitmap.SetSize(1000, 1000));
    for (int y = 0; y < 1000; ++y) {
        std::uint8_t* row = image.ScreenBitmap.Row(y);
        for (int x = 0; x < 1000; ++x) {
            row[x * 3] = std::uint8_t(x);
            row[x * 3 + 1] = std::uint8_t(y);
            row[x * 3 + 2] = 77;
        }
    }
}

QRgb ScreenPixel(int x, int y) {
    return qRgb(77, y % 256, x % 256);
}

} // namespace

TEST(MagGlassForm, ControlsAndWaitingPicture) {
    TfrmMagGlass glass;
    EXPECT_EQ(glass.windowTitle(), "Magnifying Glass");
    EXPECT_TRUE(glass.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(glass.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_EQ(glass.property("helpContext").toInt(), 571);
    EXPECT_EQ(HelpPageOfContext(571), "magnifying-glass.html");
    EXPECT_EQ(glass.grpImage->title(), "Image");
    EXPECT_EQ(glass.imgMagnified->size(), QSize(200, 200));
    EXPECT_EQ(glass.lblZoom->text(), "Zoom");
    QStringList items;
    for (int i = 0; i < glass.cmbZoom->count(); ++i)
        items << glass.cmbZoom->itemText(i);
    EXPECT_EQ(items, (QStringList{"200%", "400%", "800%", "1600%", "3200%"}));
    EXPECT_FALSE(glass.lblZoom->isEnabled());
    EXPECT_FALSE(glass.cmbZoom->isEnabled());

    // Showing starts at "200%" with the black picture and its white text in the middle.
    glass.cmbZoom->setCurrentIndex(3);
    glass.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&glass));
    EXPECT_EQ(glass.cmbZoom->currentText(), "200%");
    const QImage& picture = glass.Picture();
    ASSERT_EQ(picture.size(), QSize(200, 200));
    int white = 0, leftWhite = 200, rightWhite = -1;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            const QRgb c = picture.pixel(x, y);
            EXPECT_EQ(qRed(c), qGreen(c));
            if (qRed(c) < 128) continue;
            ++white;
            leftWhite = std::min(leftWhite, x);
            rightWhite = std::max(rightWhite, x);
        }
    EXPECT_GT(white, 50);
    EXPECT_LE(std::abs(leftWhite + rightWhite - 199), 4); // centred
    EXPECT_EQ(picture.pixel(0, 0), qRgb(0, 0, 0));
}

TEST(MagGlassForm, EnlargesTheScreenBitmapAroundThePixelAtTheChosenZoom) {
    TSilentSink sink;
    TFImage image(sink);
    FillScreen(image);
    TfrmMagGlass glass;
    glass.SetImage(&image);
    glass.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&glass));

    // "400%" around (3, 3): columns and rows 0 to 50 (right and bottom exclusive), four screen
    // pixels to each.
    glass.cmbZoom->setCurrentIndex(1);
    glass.ShowMagnified(3, 3);
    EXPECT_TRUE(glass.lblZoom->isEnabled());
    EXPECT_TRUE(glass.cmbZoom->isEnabled());
    for (int i = 0; i < 50; ++i)
        for (int j : {0, 17, 49}) {
            ASSERT_EQ(glass.Picture().pixel(4 * i + 1, 4 * j + 2), ScreenPixel(i, j)) << i;
            ASSERT_EQ(glass.Picture().pixel(4 * j + 3, 4 * i), ScreenPixel(j, i)) << i;
        }

    // Another zoom redraws around the same pixel: "800%" shows 24 x 24 (200 / 16 each way).
    glass.cmbZoom->setFocus();
    QTest::keyClick(glass.cmbZoom, Qt::Key_Down);
    ASSERT_EQ(glass.cmbZoom->currentText(), "800%");
    EXPECT_EQ(glass.Picture().pixel(0, 0), ScreenPixel(0, 0));
    EXPECT_EQ(glass.Picture().pixel(199, 199), ScreenPixel(23, 23));

    // In the middle of the picture the pixel is at the centre: "200%" shows 450..549.
    glass.cmbZoom->setCurrentIndex(0);
    glass.ShowMagnified(500, 700);
    EXPECT_EQ(glass.Picture().pixel(0, 0), ScreenPixel(450, 650));
    EXPECT_EQ(glass.Picture().pixel(100, 100), ScreenPixel(500, 700));
    EXPECT_EQ(glass.Picture().pixel(199, 199), ScreenPixel(549, 749));

    // Closing leaves the zoom list disabled; showing again waits for a click.
    glass.close();
    EXPECT_FALSE(glass.cmbZoom->isEnabled());
    EXPECT_FALSE(glass.lblZoom->isEnabled());
    glass.show();
    EXPECT_EQ(glass.Picture().pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(glass.cmbZoom->currentText(), "200%");
}
