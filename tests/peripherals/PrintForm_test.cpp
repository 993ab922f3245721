// The Print dialog driven by its controls: the preview, the scale controls, moving and dragging,
// centring, the printer set-up, and the page printed to a PDF file read back with poppler's tools.
#include "peripherals/PrintForm.h"

#include "PdfPages.h"
#include "app/MainWindowFixture.h"
#include "core/ScreenBitmap.h"
#include "view/KivSpin.h"

#include <QAction>
#include <QGroupBox>
#include <QMouseEvent>
#include <QPrinter>
#include <QPushButton>
#include <QSlider>
#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

// Four quadrants that tell the image's corners apart: red up the left, green along the top.
QColor QuadrantColour(int x, int y, int width, int height) {
    return QColor(x < width / 2 ? 255 : 0, y < height / 2 ? 255 : 0, 128);
}

void FillQuadrants(TScreenBitmap& bitmap, int width, int height) {
    ASSERT_TRUE(bitmap.SetSize(width, height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const QColor c = QuadrantColour(x, y, width, height);
            std::uint8_t* p = bitmap.Row(y) + 3 * x;
            p[0] = std::uint8_t(c.blue());
            p[1] = std::uint8_t(c.green());
            p[2] = std::uint8_t(c.red());
        }
}

bool Near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
           std::abs(a.blue() - b.blue()) < 40;
}

// A PDF printer at 72 dpi, so that a printer pixel is a point and a raster at 72 dpi shows it 1:1.
void PrintToPdf(QPrinter& printer, const QString& file, const QPageSize& size,
                const QMarginsF& margins = {}) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setResolution(72);
    printer.setPageSize(size);
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageMargins(margins, QPageLayout::Point);
}

QPageSize PointPage(int width, int height) {
    return QPageSize(QSizeF(width, height), QPageSize::Point, QString(), QPageSize::ExactMatch);
}

void Press(QWidget* w, QPoint p) {
    QTest::mousePress(w, Qt::LeftButton, {}, p);
}
// Moves with the left button held, then lets it go.
void DragTo(QWidget* w, QPoint p) {
    QMouseEvent move(QEvent::MouseMove, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
    QTest::mouseRelease(w, Qt::LeftButton, {}, p);
}

// Runs the dialog modally on the bitmap; act drives it and then closes it with Close.
void RunDialog(TfrmPrint& form, const TScreenBitmap& bitmap, std::function<void()> act) {
    bool acted = false;
    WhenShown<TfrmPrint>([&](TfrmPrint* shown) {
        act();
        acted = true;
        shown->btnClose->click();
    });
    EXPECT_EQ(form.Execute(bitmap, QStringLiteral("quadrants.png")), QDialog::Rejected);
    EXPECT_TRUE(acted);
}

class PrintDialogTest : public ::testing::Test {
protected:
    TTempDir Files;
    QString Pdf = QString::fromStdString(Files.File("page.pdf"));
    TScreenBitmap Bitmap;
};

TEST_F(PrintDialogTest, CentredImageAtTrack20PrintsTwiceItsSizeInThePageMiddle) {
    FillQuadrants(Bitmap, 640, 480);
    TfrmPrint form;
    PrintToPdf(form.Printer(), Pdf, PointPage(4800, 6600));
    RunDialog(form, Bitmap, [&] {
        EXPECT_EQ(form.Geometry(), (TPrintGeometry{4800, 6600, 0, 0, 4800, 6600}));
        EXPECT_EQ(form.PreviewSize(), (TPrintSize{218, 300}));
        EXPECT_EQ(form.grpPreview->title(), QStringLiteral("Preview - ") + Pdf);
        EXPECT_EQ(form.tbnPrint->toolTip(), QStringLiteral("Print - ") + Pdf);
        form.trkScale->setValue(20);
        EXPECT_EQ(form.edtScale->Value(), 200);
        form.tbnCenter->trigger();
        form.btnPrint->click();
    });
    EXPECT_EQ(form.PrintedRect(), (TPrintRect{1760, 2820, 3040, 3780}));

    EXPECT_EQ(PdfPageSize(Pdf), QSizeF(4800, 6600));
    EXPECT_EQ(PdfTitle(Pdf), QStringLiteral("Quorvel Image 3.0 - quadrants.png"));
    const QRect crop(1700, 2760, 1400, 1080);
    const QImage page = RasterisePdf(Pdf, 72, crop);
    ASSERT_EQ(page.size(), crop.size());
    const QRect box = InkBox(page).translated(crop.topLeft());
    EXPECT_EQ(box, QRect(1760, 2820, 1280, 960));
    // The bitmap's corners at the page's corners: not mirrored, not turned.
    const QPoint o = box.topLeft() - crop.topLeft();
    EXPECT_TRUE(Near(page.pixelColor(o + QPoint(20, 20)), QuadrantColour(0, 0, 2, 2)));
    EXPECT_TRUE(Near(page.pixelColor(o + QPoint(1260, 20)), QuadrantColour(1, 0, 2, 2)));
    EXPECT_TRUE(Near(page.pixelColor(o + QPoint(20, 940)), QuadrantColour(0, 1, 2, 2)));
    EXPECT_TRUE(Near(page.pixelColor(o + QPoint(1260, 940)), QuadrantColour(1, 1, 2, 2)));
}

TEST_F(PrintDialogTest, SpinAndTrackBarFollowEachOtherRoundingTiesToEven) {
    FillQuadrants(Bitmap, 64, 48);
    TfrmPrint form;
    PrintToPdf(form.Printer(), Pdf, PointPage(4800, 6600));
    RunDialog(form, Bitmap, [&] {
        const struct {
            const char* Typed;
            int Track;
            float Scale;
        } typed[] = {{"250", 25, 2.5f}, {"255", 26, 2.6f}, {"245", 24, 2.4f}, {"1000", 100, 10}};
        for (const auto& t : typed) {
            form.edtScale->setText(QString::fromLatin1(t.Typed));
            EXPECT_EQ(form.trkScale->value(), t.Track) << t.Typed;
            EXPECT_EQ(form.Placement().Scale, t.Scale) << t.Typed;
            EXPECT_EQ(form.edtScale->text(), QString::fromLatin1(t.Typed)); // left as typed
        }
        form.trkScale->setValue(37);
        EXPECT_EQ(form.edtScale->Value(), 370);
        EXPECT_EQ(form.Placement().Scale, 3.7f);
        form.tbnRight->trigger();
        form.tbnReset->trigger();
        EXPECT_EQ(form.trkScale->value(), 10);
        EXPECT_EQ(form.edtScale->Value(), 100);
        EXPECT_EQ(form.Placement(), (TPrintPlacement{1, 0, 0, false}));
    });
}

TEST_F(PrintDialogTest, MovesAndDragsShiftTheImageUnlessCentred) {
    FillQuadrants(Bitmap, 640, 480);
    TfrmPrint form;
    PrintToPdf(form.Printer(), Pdf, PointPage(4800, 6600));
    RunDialog(form, Bitmap, [&] {
        form.trkScale->setValue(20); // 58 x 44 in the preview
        const QColor topLeft = QuadrantColour(0, 0, 2, 2);
        EXPECT_TRUE(Near(form.Preview().pixelColor(0, 20), topLeft)); // over the page's edge
        // One move is 50 printer pixels, 2 preview pixels on this page.
        form.tbnRight->trigger();
        form.tbnDown->trigger();
        form.tbnDown->trigger();
        form.tbnLeft->trigger();
        form.tbnRight->trigger();
        form.tbnUp->trigger();
        EXPECT_EQ(form.Placement(), (TPrintPlacement{2, 50, 50, false}));
        EXPECT_EQ(form.Preview().pixelColor(0, 20), QColor(Qt::black)); // the page's edge
        EXPECT_EQ(form.Preview().pixelColor(1, 20), QColor(Qt::white));
        EXPECT_TRUE(Near(form.Preview().pixelColor(2, 20), topLeft));
        EXPECT_TRUE(Near(form.Preview().pixelColor(59, 45), QuadrantColour(1, 1, 2, 2)));
        EXPECT_EQ(form.Preview().pixelColor(61, 20), QColor(Qt::white));

        // A drag from the image: 10 preview pixels right and 5 down.
        Press(form.imgPreview, {30, 20});
        EXPECT_TRUE(form.Dragging());
        DragTo(form.imgPreview, {40, 25});
        EXPECT_EQ(form.Placement().OffsetX, 50 + 220); // round(4800 / 218 * 10)
        EXPECT_EQ(form.Placement().OffsetY, 50 + 110);
        // A press beside the image drags nothing.
        Press(form.imgPreview, {150, 250});
        EXPECT_FALSE(form.Dragging());
        DragTo(form.imgPreview, {160, 260});
        EXPECT_EQ(form.Placement().OffsetX, 270);

        // Centred: the shift goes, the moves and Reset are off, no press drags.
        form.tbnCenter->trigger();
        EXPECT_TRUE(form.Placement().Centred);
        for (QAction* a : {form.tbnLeft, form.tbnRight, form.tbnUp, form.tbnDown, form.tbnReset})
            EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
        EXPECT_EQ(form.Placement().OffsetX, 0);
        Press(form.imgPreview, {109, 150}); // the middle of the centred image
        EXPECT_FALSE(form.Dragging());
        DragTo(form.imgPreview, {120, 160});
        EXPECT_EQ(form.Placement().OffsetX, 0);
        EXPECT_TRUE(Near(form.Preview().pixelColor(82, 130), topLeft)); // {80, 128, 138, 172}
        form.tbnCenter->trigger();
        EXPECT_TRUE(form.tbnLeft->isEnabled());
        EXPECT_TRUE(form.tbnReset->isEnabled());
    });
}

TEST_F(PrintDialogTest, PrinterSetupReshapesThePreviewAndDropsShiftsBeyondTheNewPage) {
    FillQuadrants(Bitmap, 64, 48);
    TfrmPrint form;
    PrintToPdf(form.Printer(), Pdf, PointPage(4800, 6600));
    bool confirm = false;
    form.SetupPrinter = [&](QPrinter& printer) {
        if (confirm) printer.setPageSize(PointPage(3000, 6000));
        return confirm;
    };
    RunDialog(form, Bitmap, [&] {
        for (int i = 0; i < 70; ++i)
            form.tbnRight->trigger(); // 3500: beyond a 3000 wide page
        form.tbnDown->trigger();
        // Cancelled: the shift and the preview stay as they were.
        form.tbnSetup->trigger();
        EXPECT_EQ(form.PreviewSize(), (TPrintSize{218, 300}));
        EXPECT_EQ(form.Placement().OffsetX, 3500);
        confirm = true;
        form.tbnSetup->trigger();
        EXPECT_EQ(form.PreviewSize(), (TPrintSize{150, 300}));
        EXPECT_EQ(form.Placement().OffsetX, 0);
        EXPECT_EQ(form.Placement().OffsetY, 0);
        // A shift that still fits the page stays.
        form.tbnRight->trigger();
        form.tbnSetup->trigger();
        EXPECT_EQ(form.Placement().OffsetX, 50);
    });
}

TEST_F(PrintDialogTest, ScaleAndCentringStayBetweenUsesTheShiftDoesNot) {
    FillQuadrants(Bitmap, 64, 48);
    TfrmPrint form;
    PrintToPdf(form.Printer(), Pdf, PointPage(4800, 6600));
    RunDialog(form, Bitmap, [&] {
        form.trkScale->setValue(20);
        form.tbnRight->trigger();
    });
    RunDialog(form, Bitmap, [&] {
        EXPECT_EQ(form.Placement(), (TPrintPlacement{2, 0, 0, false}));
        EXPECT_EQ(form.edtScale->Value(), 200);
        form.tbnCenter->trigger();
    });
    RunDialog(form, Bitmap, [&] {
        EXPECT_TRUE(form.Placement().Centred);
        EXPECT_TRUE(form.tbnCenter->isChecked());
        EXPECT_FALSE(form.tbnRight->isEnabled());
    });
}

// From the File menu: the current image's screen rendering on an A4 page with margins.
TEST_F(MainWindowTest, PrintFromTheMenuCentresTheScreenImageBetweenTheMargins) {
    const std::string file = Files.File("quadrants.png");
    FIBITMAP* dib = FreeImage_Allocate(24, 16, 24);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) {
            const QColor c = QuadrantColour(x, y, 24, 16);
            RGBQUAD q{BYTE(c.blue()), BYTE(c.green()), BYTE(c.red()), 0};
            FreeImage_SetPixelColor(dib, x, 15 - y, &q);
        }
    SaveBitmap(dib, FIF_PNG, file);
    TfrmMain& w = NewWindow();
    w.OpenImage(file);
    ASSERT_TRUE(w.Action("acnFilePrint")->isEnabled());
    const QString pdf = QString::fromStdString(Files.File("a4.pdf"));
    PrintToPdf(w.frmPrint->Printer(), pdf, QPageSize(QPageSize::A4), QMarginsF(36, 72, 18, 18));

    WhenShown<TfrmPrint>([](TfrmPrint* form) {
        form->trkScale->setValue(20);
        if (!form->Placement().Centred) form->tbnCenter->trigger();
        form->btnPrint->click();
        form->btnClose->click();
    });
    w.Action("acnFilePrint")->trigger();

    // A4 at 72 dpi: paper 595 x 842, printable 541 x 752 from (36, 72); 48 x 32 centred in it.
    EXPECT_EQ(w.frmPrint->Geometry(), (TPrintGeometry{595, 842, 36, 72, 541, 752}));
    EXPECT_EQ(w.frmPrint->PrintedRect(), (TPrintRect{255, 387, 303, 419}));
    EXPECT_EQ(PdfPageSize(pdf), QSizeF(595, 842));
    EXPECT_EQ(PdfTitle(pdf), QStringLiteral("Quorvel Image 3.0 - ") +
                                 QString::fromStdString(w.CurrentName()));
    const QImage page = RasterisePdf(pdf, 72);
    EXPECT_EQ(InkBox(page), QRect(36 + 255, 72 + 387, 48, 32));
    EXPECT_TRUE(Near(page.pixelColor(36 + 255 + 2, 72 + 387 + 2), QuadrantColour(0, 0, 2, 2)));
    EXPECT_TRUE(Near(page.pixelColor(36 + 302 - 2, 72 + 418 - 2), QuadrantColour(1, 1, 2, 2)));
}

} // namespace
