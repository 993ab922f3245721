// How long the main thread is blocked while the Gamma slider moves: the real main window with a
// 4096 x 4096 Grey16 image, the Gamma dialog shown, its track bar moved every 20 ms for five
// seconds. A 1 ms timer notes the longest gap between its ticks; that gap is the longest time the
// window could not react.
#include "adjust/GammaForm.h"
#include "app/main.h"
#include "core/FITS.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSlider>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <random>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    using namespace qv;

    const std::string name = (std::filesystem::temp_directory_path() / "qv-gamma-ui.fits").string();
    {
        std::vector<std::uint16_t> samples(4096u * 4096u);
        std::mt19937 random(5);
        for (auto& s : samples) s = static_cast<std::uint16_t>(random() % 60000);
        TSilentSink sink;
        WriteFITS(sink, name, MakeFITSHeader(16, 4096, 4096, 1, 32768, ""), samples.data(),
                  samples.size());
    }
    TRecordingSink messages;
    TfrmMain main(&messages);
    main.resize(1200, 900);
    main.show();
    main.OpenImage(name);
    auto* gamma = qobject_cast<TfrmGamma*>(main.ProcessDialog("acnProcessGamma"));
    gamma->show();

    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.elapsed(), longest = 0;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    QTimer mover;
    int position = 10, step = 3;
    QObject::connect(&mover, &QTimer::timeout, [&] {
        position += step;
        if (position > 100 || position < 2) step = -step;
        gamma->trkGamma->setValue(position);
    });
    QTimer::singleShot(5000, &app, [&] {
        probe.stop();
        mover.stop();
        gamma->reject();
        std::printf("longest main-thread block while moving the slider for 5 s: %lld ms\n",
                    static_cast<long long>(longest));
        app.quit();
    });
    probe.start(1);
    mover.start(20);
    const int result = app.exec();
    std::filesystem::remove(name);
    return result;
}
