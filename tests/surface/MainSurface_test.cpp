// Image > Surface Plot on the real main window: the rectangle selected with the mouse becomes a
// plot window of its own, shown modally with the plot drawn, and freed when it closes.
#include "MainWindowFixture.h"
#include "app/PaintBox.h"
#include "surface/ThreeDPlotForm.h"
#include "surface/ThreeDPlotView.h"

#include <QAction>
#include <QMouseEvent>
#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

void SendMouse(QWidget* box, QEvent::Type type, QPoint p, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
    QMouseEvent event(type, p, box->mapToGlobal(p), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(box, &event);
}

using MainSurfaceTest = MainWindowTest;

} // namespace

TEST_F(MainSurfaceTest, SelectedRectangleOpensAPlotWindowThatIsFreedWhenClosed) {
    TfrmMain& w = NewWindow();
    const std::string name = (Files.Path() / "grey.fit").string();
    MakeImageFile(TKindFile::Grey16, name, 40, 30);
    w.OpenImage(name);
    w.Action("acnViewZoom7")->trigger(); // 4 : 1
    QAction* surface = w.Action("acnImageSurfacePlot");
    EXPECT_EQ(surface->text(), "Surface Plot...");
    EXPECT_FALSE(surface->isEnabled());

    // The rectangle from pixel (2, 2) to (30, 20).
    QWidget* box = w.PaintBox1;
    SendMouse(box, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
    SendMouse(box, QEvent::MouseMove, {121, 82}, Qt::NoButton, Qt::LeftButton);
    SendMouse(box, QEvent::MouseButtonRelease, {121, 82}, Qt::LeftButton, Qt::NoButton);
    ASSERT_TRUE(surface->isEnabled());

    bool drawn = false;
    WhenShown<TfrmThreeDPlot>([&](TfrmThreeDPlot* plot) {
        EXPECT_EQ(plot->windowTitle(), "Surface Plot");
        EXPECT_TRUE(plot->isModal());
        EXPECT_TRUE(QTest::qWaitFor([&] { return plot->glPlot->ContextValid(); }));
        EXPECT_TRUE(plot->glPlot->HasPlot());
        // A 28 x 18 grid standing on the background.
        const QImage frame = plot->Frame().convertToFormat(QImage::Format_RGB32);
        const QRgb background = frame.pixel(2, 2);
        EXPECT_EQ(background, qRgb(128, 153, 178));
        int plotted = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x) plotted += frame.pixel(x, y) != background;
        drawn = plotted > 5000;
        plot->close();
    });
    surface->trigger();
    EXPECT_TRUE(drawn);
    EXPECT_TRUE(Messages.Texts().empty());
    EXPECT_EQ(w.findChildren<TfrmThreeDPlot*>().size(), 0);
}
