// The main window's measuring commands: the Statistics report and the histogram. Their windows
// are created with the main window and stay hidden until a command shows them.
#include "main.h"

#include "measure/HistogramForm.h"
#include "measure/StatisticsForm.h"

#include <QAction>

namespace qv {

void TfrmMain::CreateMeasureCommands() {
    auto* statistics = new TfrmStatistics(*FMessages, this);
    auto* histogram = new TfrmHistogram(*FMessages, this);
    connect(Action("acnImageStatistics"), &QAction::triggered, statistics, [this, statistics] {
        statistics->AddImage(*FImage);
        ShowToolWindow(statistics);
    });
    connect(Action("acnImageHistogram"), &QAction::triggered, histogram, [this, histogram] {
        histogram->FillFromImage(*FImage);
        histogram->exec();
    });
}

} // namespace qv
