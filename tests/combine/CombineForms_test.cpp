// RGB and LRGB Combine from the main window's menu through their real dialogs: files written
// here (16-bit FITS, TIFF) picked through the Open buttons and the file dialog, the preview, the
// zoom, the alignment, OK; the installed image against the core's combination; inputs that are
// refused and a cancelled run leave the current image as it was.
#include "app/MainWindowFixture.h"
#include "combine/LRGBCombineForm.h"
#include "combine/RGBCombineForm.h"
#include "view/KivSpin.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <cmath>
#include <functional>

using namespace qv;
using namespace qv::test;

namespace {

using TValue = std::function<int(int x, int y)>;

void WriteGreyFITS(const std::string& name, int width, int height, const TValue& value) {
    TSilentSink sink;
    TFImage image(sink);
    ASSERT_EQ(image.AllocateGrey(width, height, 2835, 2835, 16), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.SetGrey16(x, y, value(x, y));
    ASSERT_EQ(image.SaveFITS(name), 0);
}

// A 48-bit TIFF whose channels are value + 3, value, value - 3: the loaded grey is value.
void WriteColourTIFF(const std::string& name, int width, int height, const TValue& value) {
    FIBITMAP* dib = FreeImage_AllocateT(FIT_RGB16, width, height);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<FIRGB16*>(FreeImage_GetScanLine(dib, height - 1 - y));
        for (int x = 0; x < width; ++x) {
            const int v = value(x, y);
            row[x] = FIRGB16{static_cast<WORD>(v + 3), static_cast<WORD>(v),
                             static_cast<WORD>(v - 3)};
        }
    }
    SaveBitmap(dib, FIF_TIFF, name);
}

// Picks the file in the Open dialog the button shows, typed into its name box as a user would.
void OpenThrough(QPushButton* button, const std::string& file) {
    WhenShown<QFileDialog>([file](QFileDialog* dialog) {
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QString::fromStdString(file));
        static_cast<QDialog*>(dialog)->accept();
    });
    button->click();
}

bool WaitIdle(const TCombineForm* form) {
    return QTest::qWaitFor([form] { return !form->Busy(); }, 20000);
}

// Star field: a sky of 900 with a few bright blobs.
int Stars(int x, int y) {
    static const int stars[][3] = {{30, 25, 20000}, {70, 60, 30000}, {120, 40, 15000},
                                   {95, 95, 25000}, {50, 90, 12000}, {140, 15, 18000}};
    double v = 900 + (x * 7 + y * 3) % 11;
    for (const auto& s : stars) {
        const double d2 = (x - s[0]) * (x - s[0]) + (y - s[1]) * (y - s[1]);
        v += s[2] * std::exp(-d2 / 6.0);
    }
    return static_cast<int>(std::min(65535.0, v));
}

// The picture's pixel (x, y) as red, green, blue.
TRGB16 PicturePixel(const TCombinePicture& picture, int x, int y) {
    const std::uint8_t* p = picture.Bitmap().Row(y) + 3 * x;
    return {p[2], p[1], p[0]};
}

class CombineFormsTest : public MainWindowTest {};

TEST_F(CombineFormsTest, RGBCombinePreviewsZoomsAndInstallsTheCombination) {
    TfrmMain& w = NewWindow();
    const int width = 40, height = 30;
    const TValue red = [](int x, int y) { return 100 * x + y; };
    const TValue green = [](int x, int y) { return 50 * y + x + 7; };
    const TValue blue = [](int x, int y) { return (x * y) % 500 + 10; };
    WriteGreyFITS(Files.File("red.fits"), width, height, red);
    WriteGreyFITS(Files.File("green.fit"), width, height, green);
    WriteColourTIFF(Files.File("blue.tif"), width, height, blue);
    std::vector<QString> captions;
    bool previewEqualsCore = false;
    TRGBCombineParams okParams;
    std::vector<float> expected;
    WhenShown<TfrmRGBCombine>([&](TfrmRGBCombine* d) {
        EXPECT_FALSE(d->btnOK->isEnabled());
        EXPECT_FALSE(d->btnPreview->isEnabled());
        OpenThrough(d->Red().Open, Files.File("red.fits"));
        OpenThrough(d->Green().Open, Files.File("green.fit"));
        EXPECT_FALSE(d->btnOK->isEnabled());
        OpenThrough(d->Blue().Open, Files.File("blue.tif"));
        EXPECT_EQ(d->Blue().File->text().toStdString(), Files.File("blue.tif"));
        ASSERT_TRUE(d->btnOK->isEnabled());
        EXPECT_FALSE(d->btnZoomIn->isEnabled());
        d->btnPreview->click();
        ASSERT_TRUE(WaitIdle(d));
        // The preview is the core's 24-bit combination of the files' samples.
        const TRGBCombineParams p = d->Params(255);
        // Blue's grey is the mean of its channels: (x y) mod 500 + 10, largest at 27 x 37.
        EXPECT_EQ(p.Channels[2].Max, 509);
        previewEqualsCore = true;
        std::vector<float> row(3 * width);
        for (int y = 0; y < height; ++y) {
            RGBCombineRow(p, y, 0, width, row.data());
            for (int x = 0; x < width; ++x) {
                const TRGB16 px = PicturePixel(*d->Image1, x, y);
                previewEqualsCore &= px.Red == row[3 * x] && px.Green == row[3 * x + 1] &&
                                     px.Blue == row[3 * x + 2];
            }
        }
        EXPECT_EQ(PicturePixel(*d->Image1, 39, 29).Red, 255); // red's brightest pixel
        for (int i = 0; i < 2; ++i) d->btnZoomIn->click();
        captions.push_back(d->grpPreview->title());
        EXPECT_EQ(d->Image1->size(), QSize(3 * width, 3 * height));
        for (int i = 0; i < 8; ++i) d->btnZoomIn->click();
        captions.push_back(d->grpPreview->title());
        for (int i = 0; i < 9; ++i) d->btnZoomOut->click();
        captions.push_back(d->grpPreview->title());

        d->Red().Intensity->SetValue(0.5);
        d->Red().OffX->SetValue(10);
        d->Green().OffY->SetValue(-2);
        d->rad48Bit->setChecked(true);
        okParams = d->Params(65535);
        // The planes belong to the dialog, which is gone once OK has closed it.
        expected.resize(std::size_t(3) * width * height);
        for (int y = 0; y < height; ++y)
            RGBCombineRow(okParams, y, 0, width, expected.data() + std::size_t(3) * width * y);
        d->btnOK->click();
    });
    w.Action("acnProcessRGBCombine")->trigger();
    EXPECT_TRUE(previewEqualsCore);
    EXPECT_EQ(captions, (std::vector<QString>{"Preview - 300%", "Preview - 800%",
                                              "Preview - 100%"}));

    const TFImage& image = *w.Image();
    ASSERT_EQ(image.Kind(), TImageKind::RGB48);
    ASSERT_EQ(image.Width, width);
    ASSERT_EQ(image.Height, height);
    EXPECT_EQ(okParams.Channels[0].OffsetX, 10);
    EXPECT_EQ(okParams.Channels[0].Intensity, 0.5);
    for (int y = 0; y < height; ++y) {
        const float* row = expected.data() + std::size_t(3) * width * y;
        for (int x = 0; x < width; ++x) {
            const TRGB16 px = image.GetPixel48(x, y);
            ASSERT_EQ(px.Red, row[3 * x]) << x << "," << y;
            ASSERT_EQ(px.Green, row[3 * x + 1]) << x << "," << y;
            ASSERT_EQ(px.Blue, row[3 * x + 2]) << x << "," << y;
        }
    }
    // Red from column x - 10: none in the first ten columns; its brightest pixel at half scale.
    EXPECT_EQ(image.GetPixel48(9, 5).Red, 0);
    EXPECT_EQ(image.GetPixel48(39, 29).Red, std::nearbyint(0.5 * std::nearbyint(
                                                   (29 * 100 + 29) * 65535.0 / (39 * 100 + 29))));
    EXPECT_EQ(w.windowTitle(), "Quorvel Image 3.0 Pro - RGB Combine");
    EXPECT_EQ(image.FileName, "RGB Combine");
    EXPECT_FALSE(w.Action("acnEditUndo")->isEnabled());
    EXPECT_TRUE(Messages.Texts().empty());
}

// An entirely black frame, frames of different sizes and a cancelled combination: the dialog
// says why (or just stops) and the current image stays as it was.
TEST_F(CombineFormsTest, RGBCombineRefusalsAndCancelLeaveTheImageUntouched) {
    TfrmMain& w = OpenKind(TKindFile::Grey16, "current.fits");
    const TFImage* before = w.Image();
    const std::uint16_t sample = before->GetGrey16(3, 2);
    const QString title = w.windowTitle();
    WriteGreyFITS(Files.File("a.fits"), 20, 10, [](int x, int y) { return x + y + 1; });
    WriteGreyFITS(Files.File("black.fits"), 20, 10, [](int, int) { return 0; });
    WriteGreyFITS(Files.File("wide.fits"), 21, 10, [](int x, int) { return x + 1; });
    std::vector<std::string> texts;
    bool cancelledStaysOpen = false;
    WhenShown<TfrmRGBCombine>([&](TfrmRGBCombine* d) {
        OpenThrough(d->Red().Open, Files.File("a.fits"));
        OpenThrough(d->Green().Open, Files.File("black.fits"));
        OpenThrough(d->Blue().Open, Files.File("wide.fits"));
        d->btnOK->click(); // sizes differ
        OpenThrough(d->Blue().Open, Files.File("a.fits"));
        d->btnOK->click(); // green is black
        d->btnPreview->click();
        EXPECT_FALSE(d->Busy());
        texts = Messages.Texts();
        OpenThrough(d->Green().Open, Files.File("a.fits"));
        // OK and, before the run's end is handled, Cancel: no image is made.
        d->btnOK->click();
        EXPECT_TRUE(d->Combining());
        EXPECT_FALSE(d->btnPreview->isEnabled());
        d->btnCancel->click();
        ASSERT_TRUE(WaitIdle(d));
        cancelledStaysOpen = d->isVisible() && !d->Combining() && d->btnOK->isEnabled() &&
                             d->lblStatus->text() == "Idle";
        d->btnCancel->click();
    });
    w.Action("acnProcessRGBCombine")->trigger();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "All images must have the same dimensions.");
    EXPECT_EQ(texts[1], "The green image black.fits is black (its brightest sample is 0), so it "
                        "cannot be scaled. Please choose another image.");
    EXPECT_EQ(texts[2], texts[1]);
    EXPECT_TRUE(cancelledStaysOpen);
    EXPECT_EQ(w.Image(), before);
    EXPECT_EQ(w.Image()->GetGrey16(3, 2), sample);
    EXPECT_EQ(w.windowTitle(), title);
}

TEST_F(CombineFormsTest, LRGBCombineAlignsPreviewsAndInstallsTheCombination) {
    TfrmMain& w = NewWindow();
    const int width = 160, height = 120;
    // Green's content lies 5 pixels right of and 3 above red's, blue's 2 left and 4 below,
    // the luminance's where red's is.
    WriteGreyFITS(Files.File("red.fits"), width, height, Stars);
    WriteGreyFITS(Files.File("green.fits"), width, height,
                  [](int x, int y) { return Stars(x - 5, y + 3); });
    WriteColourTIFF(Files.File("blue.tif"), width, height,
                    [](int x, int y) { return Stars(x + 2, y - 4); });
    WriteGreyFITS(Files.File("lum.fits"), width, height,
                  [](int x, int y) { return Stars(x, y) / 2 + 100; });
    std::vector<std::string> warnings;
    std::array<std::pair<int, int>, 4> offsets{};
    bool previewEqualsCore = false;
    decltype(CombineImage(0, 0, TCombineRow(), TProgress())) okResult;
    WhenShown<TfrmLRGBCombine>([&](TfrmLRGBCombine* d) {
        EXPECT_TRUE(d->rad48Bit->isChecked());
        EXPECT_TRUE(d->chkBackground->isChecked());
        OpenThrough(d->Red().Open, Files.File("red.fits"));
        OpenThrough(d->Green().Open, Files.File("green.fits"));
        OpenThrough(d->Blue().Open, Files.File("blue.tif"));
        EXPECT_FALSE(d->btnAlign->isEnabled());
        OpenThrough(d->Luminance().Open, Files.File("lum.fits")); // all four: a preview
        EXPECT_TRUE(d->btnAlign->isEnabled());
        ASSERT_TRUE(WaitIdle(d));

        // The area must lie inside the image: 128 x 128 does not fit 120 rows, 64 x 64 does
        // away from the edge.
        QTest::mouseClick(d->Image1, Qt::LeftButton, {}, QPoint(80, 60));
        d->radAlignSize[0]->click();
        EXPECT_EQ(d->AlignSize(), 64);
        QTest::mouseClick(d->Image1, Qt::LeftButton, {}, QPoint(10, 60));
        warnings = Messages.Texts();
        EXPECT_FALSE(d->AlignPoint());
        EXPECT_FALSE(d->Image1->Marker());
        QTest::mouseClick(d->Image1, Qt::LeftButton, {}, QPoint(80, 60));
        ASSERT_TRUE(d->AlignPoint());
        EXPECT_EQ(d->Image1->Marker(), QRect(80 - 32, 60 - 32, 64, 64));

        d->btnAlign->click();
        ASSERT_TRUE(QTest::qWaitFor([d] { return !d->Aligning(); }, 20000));
        ASSERT_TRUE(WaitIdle(d)); // the preview that follows
        for (int i = 0; i < 4; ++i) {
            auto& c = i == 0 ? d->Red() : i == 1 ? d->Green() : i == 2 ? d->Blue() : d->Luminance();
            offsets[static_cast<std::size_t>(i)] = {c.OffsetX(), c.OffsetY()};
        }
        d->radLab->click();
        ASSERT_TRUE(WaitIdle(d));
        TScreenBitmap expected;
        expected.SetSize(width, height);
        CombinePreview(LRGBCombineRows(d->Params(255)), {0, 0, width, height}, expected,
                       TProgress());
        previewEqualsCore = std::equal(expected.Bits(), expected.Bits() +
                                                            std::size_t(expected.Stride()) * height,
                                       d->Image1->Bitmap().Bits());
        d->rad24Bit->click();
        // The planes belong to the dialog, which is gone once OK has closed it.
        okResult = CombineImage(width, height, LRGBCombineRows(d->Params(255)), TProgress());
        d->btnOK->click();
    });
    w.Action("acnProcessLRGBCombine")->trigger();
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0], "The alignment area is too close to the edge of the image. Please "
                           "select an area closer to the center of the image.");
    EXPECT_EQ(warnings[1], warnings[0]);
    EXPECT_EQ(offsets, (std::array<std::pair<int, int>, 4>{{{0, 0}, {-5, 3}, {2, -4}, {0, 0}}}));
    EXPECT_TRUE(previewEqualsCore);

    const TFImage& image = *w.Image();
    ASSERT_EQ(image.Kind(), TImageKind::RGB24);
    const auto& expected = okResult;
    ASSERT_TRUE(expected);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const TBGR px = image.GetPixel24(x, y);
            const TRGBTriple e = expected->GetRGB(x, y);
            ASSERT_EQ(px.Red, e.Red) << x << "," << y;
            ASSERT_EQ(px.Green, e.Green) << x << "," << y;
            ASSERT_EQ(px.Blue, e.Blue) << x << "," << y;
        }
    // The stars line up: the brightest star is bright in every channel.
    const TBGR star = image.GetPixel24(70, 60);
    EXPECT_GT(std::min({star.Red, star.Green, star.Blue}), 200);
    EXPECT_EQ(w.windowTitle(), "Quorvel Image 3.0 Pro - LRGB Combine");
    EXPECT_EQ(image.FileName, "LRGB Combine");
}

} // namespace
