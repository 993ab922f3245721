// The main window's measuring commands: the Statistics report, the histogram and the line plot.
// Their windows are created with the main window and stay hidden until a command shows them.
#include "main.h"

#include "app/SelectionOverlay.h"
#include "measure/HistogramForm.h"
#include "measure/LinePlotForm.h"
#include "measure/StatisticsForm.h"
#include "view/ViewOrientation.h"

#include "app/PaintBox.h"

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
    frmLinePlot = new TfrmLinePlot(this);
    connect(Action("acnImageLinePlot"), &QAction::triggered, this,
            &TfrmMain::acnImageLinePlotExecute);
    CreatePhotometry();
}

void TfrmMain::acnImageLinePlotExecute() {
    // The selection holds view rows; the plot takes image rows.
    const TSelection s =
        SelectionInImage(Selection1->State(), FImage->Height, PaintBox1->RowsFlipped());
    const int tool = s.SelectionTool;
    const TLineKind kind = tool == stHorzLine   ? TLineKind::Row
                           : tool == stVertLine ? TLineKind::Column
                                                : TLineKind::Free;
    // Any other tool shows the plot as it was.
    if (s.HasSelection && (tool == stHorzLine || tool == stVertLine || tool == stFreeLine))
        frmLinePlot->Fill(LinePlotOf(*FImage, kind, {s.ImageStart.X, s.ImageStart.Y},
                                     {s.ImageEnd.X, s.ImageEnd.Y}),
                          FImage->FileName);
    ShowToolWindow(frmLinePlot);
}

} // namespace qv
