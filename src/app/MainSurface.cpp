// The main window's Surface Plot command: the selected rectangle in a plot window of its own,
// made for each use, shown modally and freed afterwards.
#include "main.h"

#include "app/PaintBox.h"
#include "app/SelectionOverlay.h"
#include "surface/ThreeDPlotForm.h"
#include "view/ViewOrientation.h"

#include <QAction>

namespace qv {

void TfrmMain::CreateSurfaceCommand() {
    connect(Action("acnImageSurfacePlot"), &QAction::triggered, this,
            &TfrmMain::acnImageSurfacePlotExecute);
}

void TfrmMain::acnImageSurfacePlotExecute() {
    // The selection holds view rows; the plot takes image rows.
    const TSelection s =
        SelectionInImage(Selection1->State(), FImage->Height, PaintBox1->RowsFlipped());
    if (!s.HasSelection || s.SelectionTool != stRectangle) return;
    TfrmThreeDPlot plot(*FMessages, this);
    plot.SetSelection(*FImage, s.ImageStart.X, s.ImageStart.Y, s.ImageEnd.X, s.ImageEnd.Y);
    plot.exec();
}

} // namespace qv
