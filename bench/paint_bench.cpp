// The main window's paint: it copies only the visible part of the screen bitmap, so a picture of
// 8000 x 6000 and one of 500 x 500 at 1600 % cost the same in the same window. Also the time from
// opening a 4096 x 4096 FITS file to its first paint.
#include "app/PaintBox.h"
#include "app/main.h"
#include "core/fimage.h"

#include <FreeImage.h>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>
#include <string>

namespace {

std::filesystem::path Folder() {
    static const std::filesystem::path folder = [] {
        auto p = std::filesystem::temp_directory_path() / "qv-paint-bench";
        std::filesystem::create_directories(p);
        return p;
    }();
    return folder;
}

// A Grey16 FITS file of a gradient, written once per run.
std::string GreyFile(int width, int height) {
    const std::string name =
        (Folder() / ("grey" + std::to_string(width) + "x" + std::to_string(height) + ".fits"))
            .string();
    if (std::filesystem::exists(name)) return name;
    qv::TSilentSink sink;
    qv::TFImage image(sink);
    image.AllocateGrey(width, height, 0, 0, 16);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.SetGrey16(x, y, (x * 7 + y * 13) & 0xFFFF);
    image.SaveFITS(name);
    return name;
}

std::unique_ptr<qv::TfrmMain> ShownWindow(qv::IMessageSink& sink) {
    auto w = std::make_unique<qv::TfrmMain>(&sink);
    w->show();
    w->setWindowState(Qt::WindowNoState);
    w->resize(1000, 800);
    QApplication::processEvents();
    return w;
}

void BM_PaintAt1600(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const std::string name = GreyFile(width, height);
    qv::TSilentSink sink;
    auto w = ShownWindow(sink);
    w->OpenImage(name);
    w->SetCustomZoom(1600);
    QApplication::processEvents();
    w->ScrollBox1->horizontalScrollBar()->setValue(w->ScrollBox1->horizontalScrollBar()->maximum() /
                                                   2);
    w->ScrollBox1->verticalScrollBar()->setValue(w->ScrollBox1->verticalScrollBar()->maximum() / 2);
    QApplication::processEvents();
    for (auto _ : state)
        w->PaintBox1->repaint();
    state.SetLabel(std::to_string(width) + " x " + std::to_string(height) +
                   " at 1600 %, 1000 x 800 window");
    w->close();
}
BENCHMARK(BM_PaintAt1600)->Args({8000, 6000})->Args({500, 500})->Unit(benchmark::kMicrosecond);

void BM_OpenFITSToFirstPaint(benchmark::State& state) {
    const std::string name = GreyFile(4096, 4096);
    qv::TSilentSink sink;
    auto w = ShownWindow(sink);
    for (auto _ : state) {
        w->OpenImage(name);
        w->PaintBox1->repaint();
    }
    w->close();
}
BENCHMARK(BM_OpenFITSToFirstPaint)->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Settings of the bench's windows stay out of the user's own.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString((Folder() / "settings").string()));
    FreeImage_Initialise();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FreeImage_DeInitialise();
    std::filesystem::remove_all(Folder());
    return 0;
}
