/*
 * Runs the tool window that sets which grey values of an image show as black and white. A choice
 * in the list, a move of the bar or Enter in an edit each end in the image's DisplayMin and
 * DisplayMax, then in RenderDisplay, which rebuilds the bitmap and signals the change.
 * RefreshDisplayMode goes the other way and brings the histogram and controls into line with the
 * image. The list's index is the shared state: it decides how ModeRange finds the limits and which
 * of them a refresh may overwrite.
 */
#include "DisplayModeForm.h"

#include "AutoStretch.h"
#include "ChartSteps.h"
#include "GreyStats.h"
#include "KivSpin.h"
#include "KivTrackBar.h"
#include "SystemFont.h"
#include "core/fimage.h"

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QShowEvent>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace qv {
namespace {

// An axis that only places the bars: no line, labels or grid on the black chart.
void HideDecorations(QAbstractAxis* axis) {
    axis->setLabelsVisible(false);
    axis->setLineVisible(false);
    axis->setGridLineVisible(false);
    axis->setMinorGridLineVisible(false);
}

// The histogram is an area under a step line: on a logarithmic axis a bar series would have to
// start at the undefined logarithm of 0, so every bin is a flat step, and empty bins lie on the
// axis floor.
constexpr double ChartFloor = LogChartFloor;

// The chart takes over the series and the axes, and the view takes over the chart. The two line
// series are children of the area series, which does not own its edges by itself.
QChartView* CreateChart(QWidget* parent, QAreaSeries* series) {
    auto* chart = new QChart;
    chart->setBackgroundBrush(Qt::black);
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->legend()->hide();
    series->setUpperSeries(new QLineSeries(series));
    series->setLowerSeries(new QLineSeries(series));
    series->setBrush(Qt::white);
    series->setPen(QPen(Qt::white, 0));
    chart->addSeries(series);
    auto* axisX = new QValueAxis;
    // 256 bars centred on 0 to 255 reach half a bar past either end.
    axisX->setRange(-0.5, 255.5);
    auto* axisY = new QLogValueAxis;
    axisY->setBase(10);
    axisY->setRange(ChartFloor, 10);
    for (auto [axis, alignment] : {std::pair<QAbstractAxis*, Qt::Alignment>{axisX, Qt::AlignBottom},
                                   {axisY, Qt::AlignLeft}}) {
        HideDecorations(axis);
        chart->addAxis(axis, alignment);
        // A series can be attached only to an axis of its own chart, so addSeries and addAxis come
        // first.
        series->attachAxis(axis);
    }
    auto* view = new QChartView(chart, parent);
    view->setObjectName(QStringLiteral("Chart1"));
    view->setBackgroundBrush(Qt::black);
    view->setFrameShape(QFrame::NoFrame);
    return view;
}

TKivSpin* CreateEdge(QWidget* parent, const QString& name) {
    auto* spin = new TKivSpin(parent);
    spin->setObjectName(name);
    spin->SetFloatFormat(QStringLiteral("0.00"));
    spin->SetIncrement(1);
    // This value stands for "no limit yet"; PlaceControls tests for the same number, so the two
    // must change together.
    spin->SetMaxValue(2e32L);
    return spin;
}

// The places of the window at its designed size; the edits and the window may grow from these.
constexpr int Margin = 8;
constexpr int FormWidth = 290, FormHeight = 178;
constexpr int ModeWidth = 113, EdgeWidth = 72, ChartWidth = 273;

QLabel* CreateLabel(QWidget* parent, const QString& name, const QString& caption, QWidget* buddy) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setBuddy(buddy);
    return label;
}

} // namespace

TfrmDisplayMode::TfrmDisplayMode(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmDisplayMode"));
    setWindowTitle(QStringLiteral("Display Mode"));
    ApplySystemFont(this);
    setFixedSize(FormWidth, FormHeight);

    Series1 = new QAreaSeries;
    Series1->setObjectName(QStringLiteral("Series1"));
    Chart1 = CreateChart(this, Series1);

    trkBar = new TKivTrackBar(this);
    trkBar->setObjectName(QStringLiteral("trkBar"));
    trkBar->SetMax(255);
    trkBar->SetPosition1(1);
    trkBar->SetPosition2(255);
    trkBar->SetThumbColor(Qt::black);
    trkBar->SetThumbColor2(Qt::white);

    cmbMode = new QComboBox(this);
    cmbMode->setObjectName(QStringLiteral("cmbMode"));
    // The order must match the values of TMode, because the list's index is compared with them and
    // set from them throughout.
    cmbMode->addItems({QStringLiteral("Random Sampling"), QStringLiteral("Min and Max"),
                       QStringLiteral("User Defined"), QStringLiteral("Auto Stretch")});
    edtMin = CreateEdge(this, QStringLiteral("edtMin"));
    edtMax = CreateEdge(this, QStringLiteral("edtMax"));
    Label1 = CreateLabel(this, QStringLiteral("Label1"), QStringLiteral("Settings"), cmbMode);
    Label2 = CreateLabel(this, QStringLiteral("Label2"), QStringLiteral("Minimum"), edtMin);
    Label3 = CreateLabel(this, QStringLiteral("Label3"), QStringLiteral("Maximum"), edtMax);
    // Needs every control to exist. The limits are still open here, so the window gets its
    // designed size.
    PlaceControls();

    // activated comes only from a choice by the user, so the setCurrentIndex calls in this class
    // do not start ApplyDisplayMode.
    connect(cmbMode, &QComboBox::activated, this, &TfrmDisplayMode::ApplyDisplayMode);
    connect(trkBar, &TKivTrackBar::MouseDown, this, &TfrmDisplayMode::trkBarMouseDown);
    connect(trkBar, &TKivTrackBar::Change, this, &TfrmDisplayMode::trkBarChange);
    connect(edtMin, &TKivSpin::KeyDown, this, &TfrmDisplayMode::edtMinKeyDown);
    connect(edtMax, &TKivSpin::KeyDown, this, &TfrmDisplayMode::edtMaxKeyDown);
    FormCreate();
}

void TfrmDisplayMode::FormCreate() {
    trkBar->SetPosition1(0);
    trkBar->SetPosition2(255);
}

void TfrmDisplayMode::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Restoring from the task bar is no new showing.
    if (!event->spontaneous()) FormShow();
}

void TfrmDisplayMode::PlaceControls() {
    // Before a grey image the limits are open (2e32): the designed width serves.
    const bool limited = edtMax->MaxValue() < 2e32L;
    // Both edits get the width of the wider one, and never less than the designed width.
    const int edge = limited
                         ? std::max({EdgeWidth, edtMin->WidthForLimits(), edtMax->WidthForLimits()})
                         : EdgeWidth;
    const int minLeft = Margin + ModeWidth + Margin;
    const int maxLeft = minLeft + edge + Margin;
    // At the designed edge width the places add up exactly: 129 + 72 + 8 = 209, and 209 + 72 + 8 +
    // 1 = 290. Wider edits widen the window by twice the difference.
    const int width = std::max(FormWidth, maxLeft + edge + Margin + 1);
    setFixedSize(width, FormHeight);
    // The chart and the bar keep their width (the bar's positions follow its pixels), centred.
    const int chartLeft = Margin + (width - FormWidth) / 2;
    Chart1->setGeometry(chartLeft, 4, ChartWidth, 97);
    trkBar->setGeometry(chartLeft, 103, ChartWidth, 17);
    cmbMode->setGeometry(Margin, 144, ModeWidth, 24);
    edtMin->setGeometry(minLeft, 144, edge, 24);
    edtMax->setGeometry(maxLeft, 144, edge, 24);
    Label1->setGeometry(Margin, 126, ModeWidth, 16);
    Label2->setGeometry(minLeft, 126, edge, 16);
    Label3->setGeometry(maxLeft, 126, edge, 16);
}

void TfrmDisplayMode::FormShow() {
    // Auto Stretch stays: every change of the image's range outside this window selects
    // "Min and Max" (SelectMinMax), so this choice still describes the picture.
    if (cmbMode->currentIndex() != dmAutoStretch) SelectMinMax();
    RefreshDisplayMode();
}

// Only two modes can greet a new image; anything but Auto Stretch becomes "Min and Max".
void TfrmDisplayMode::SetOpeningMode(TMode mode) {
    FOpeningMode = mode == dmAutoStretch ? dmAutoStretch : dmMinMax;
}

void TfrmDisplayMode::ShowNewImage() {
    cmbMode->setCurrentIndex(FOpeningMode);
    TGreyRange range;
    // The range is stored and rendered here because RefreshDisplayMode does nothing while the
    // window is hidden, and when visible it reads the stored range back into the controls. If the
    // stretch fails, the image keeps the range it came with.
    if (FOpeningMode == dmAutoStretch && IsGreyImage() && AutoStretchOf(range)) {
        FImage->DisplayMin = static_cast<float>(range.Minimum);
        FImage->DisplayMax = static_cast<float>(range.Maximum);
        RenderDisplay();
    }
    RefreshDisplayMode();
}

void TfrmDisplayMode::SelectMinMax() {
    cmbMode->setCurrentIndex(dmMinMax);
}

bool TfrmDisplayMode::IsGreyImage() const {
    return FImage && FImage->IsGrey && FImage->Dib && FImage->Width > 0 && FImage->Height > 0;
}

// A null histogram empties both edges of the area and leaves the horizontal axis as it was.
void TfrmDisplayMode::FillChart(const TGreyHistogram* histogram) {
    QList<QPointF> bars;
    // Starting at 1 keeps the vertical range at 0.5 to 2 when all bars are lower, so the
    // logarithmic axis has a valid span.
    double highest = 1;
    if (histogram) {
        // Bar i stands at i x scale, one scale wide; the last point closes the last bar.
        const double width = histogram->Scale;
        for (int i = 0; i < 256; ++i) {
            const double samples = static_cast<double>(histogram->Counts[i] / 10000);
            // With a scale of 2, bar 3 runs from 5 to 7.
            bars << QPointF((i - 0.5) * width, samples);
            highest = std::max(highest, samples);
        }
        // Without this point the last bar would have no width, as a step lasts only until the next
        // x.
        bars << QPointF(255.5 * width, bars.last().y());
        AxisOf(Qt::Horizontal)->setRange(-0.5 * width, 255.5 * width);
    }
    AxisOf(Qt::Vertical)->setRange(ChartFloor, highest * 2);
    Series1->upperSeries()->replace(StairLine(bars, ChartFloor));
    Series1->lowerSeries()->replace(BaseLine(bars, ChartFloor));
}

// FillChart uses the result unchecked, so both axes must stay attached to the series as
// CreateChart leaves them.
QAbstractAxis* TfrmDisplayMode::AxisOf(Qt::Orientation orientation) const {
    for (QAbstractAxis* axis : Series1->attachedAxes())
        if (axis->orientation() == orientation) return axis;
    return nullptr;
}

int TfrmDisplayMode::BarCount() const {
    // 256 bars and the closing point make 2 * 257 - 1 = 513 corners, and half of that, rounded
    // down, is 256. An empty chart gives 0.
    return Series1->upperSeries()->count() / 2;
}

double TfrmDisplayMode::BarHeight(int i) const {
    // Bar i begins at corner 2 * i, so i must be below BarCount. StairLine raised low bars to the
    // floor, which is why a height equal to the floor is read back as 0.
    const double height = Series1->upperSeries()->at(2 * i).y();
    return height == ChartFloor ? 0 : height;
}

// Sets the controls to the full range of the data, with a negative minimum shown as 0. The bar
// takes whole numbers while the edits keep the fractions. The limits of the edits are set before
// their values, and the layout comes last because the edits' width depends on the new limits.
void TfrmDisplayMode::ShowDataRange(const TGreyHistogram& histogram) {
    const double minimum = histogram.Minimum < 0 ? 0 : histogram.Minimum;
    const double maximum = histogram.Maximum;
    trkBar->SetMin(std::nearbyint(minimum));
    trkBar->SetMax(std::nearbyint(maximum));
    trkBar->SetPosition1(std::nearbyint(minimum));
    edtMin->SetMaxValue(maximum);
    edtMax->SetMaxValue(maximum);
    trkBar->SetPosition2(std::nearbyint(maximum));
    edtMin->SetValue(minimum);
    edtMax->SetValue(maximum);
    // One step is a hundredth of the maximum: 655.35 for 65535.
    edtMin->SetIncrement(maximum / 100);
    edtMax->SetIncrement(maximum / 100);
    PlaceControls();
}

// Needs an image. RefreshDisplayMode calls it after ShowDataRange, whose limits stay while its
// values give way to the stretched ones.
void TfrmDisplayMode::ShowImageRange() {
    edtMin->SetValue(FImage->DisplayMin);
    edtMax->SetValue(FImage->DisplayMax);
    trkBar->SetPosition1(std::nearbyint(FImage->DisplayMin));
    trkBar->SetPosition2(std::nearbyint(FImage->DisplayMax));
}

void TfrmDisplayMode::RefreshDisplayMode() {
    // Skips the statistics for a hidden window; FormShow catches up when it appears.
    if (!isVisible()) return;
    // A fault leaves the window as it was; the statistics have shown their own error box.
    try {
        const bool grey = IsGreyImage();
        TGreyHistogram histogram;
        // Leaves before any control is touched, so a failure cannot mix old and new values.
        if (grey && GreyHistogram(*FImage, 1, histogram) != 0) return;
        FillChart(grey ? &histogram : nullptr);
        // In "User Defined" the numbers in the edits are the user's own and the only record
        // ModeRange has of them, so a refresh updates just the chart.
        if (grey && cmbMode->currentIndex() != dmUserDefined) ShowDataRange(histogram);
        if (grey && cmbMode->currentIndex() == dmAutoStretch) ShowImageRange();
        SetControlsEnabled(grey);
    } catch (...) {
    }
}

void TfrmDisplayMode::SetControlsEnabled(bool enabled) {
    for (QWidget* control :
         std::initializer_list<QWidget*>{Label1, Label2, Label3, cmbMode, trkBar, edtMin, edtMax})
        control->setEnabled(enabled);
}

// Finds the limits for the chosen mode without touching the controls or the image. False means
// that the statistics failed and the caller must change nothing; an image that is not grey counts
// as success with 0 and 0.
bool TfrmDisplayMode::ModeRange(double& minimum, double& maximum) {
    minimum = 0;
    maximum = 0;
    if (!IsGreyImage()) return true;
    TGreyRange range;
    switch (cmbMode->currentIndex()) {
    case dmRandomSampling:
        if (GreySampleMinMax(*FImage, 5000, range) != 0) return false;
        break;
    case dmMinMax:
        if (GreyMinMax(*FImage, range) != 0) return false;
        break;
    case dmAutoStretch:
        if (!AutoStretchOf(range)) return false;
        break;
    // "User Defined" has nothing to compute: the edits hold the range.
    default:
        range.Minimum = static_cast<double>(edtMin->Value());
        range.Maximum = static_cast<double>(edtMax->Value());
        break;
    }
    minimum = range.Minimum;
    maximum = range.Maximum;
    return true;
}

// range first carries the data's limits into the rule and then the stretched points out.
bool TfrmDisplayMode::AutoStretchOf(TGreyRange& range) {
    // The points stay within the data as "Min and Max" finds it.
    if (GreyMinMax(*FImage, range) != 0) return false;
    const TAutoStretchRange stretch = AutoStretchRange(*FImage, range.Minimum, range.Maximum);
    range.Minimum = stretch.Black;
    range.Maximum = stretch.White;
    return true;
}

void TfrmDisplayMode::ApplyDisplayMode() {
    double minimum, maximum;
    if (!FImage || !ModeRange(minimum, maximum)) return;
    edtMin->SetValue(minimum);
    edtMax->SetValue(maximum);
    trkBar->SetPosition1(std::nearbyint(minimum));
    trkBar->SetPosition2(std::nearbyint(maximum));
    // The image takes what the edits hold after SetValue, not the computed numbers, so the picture
    // agrees with the figures shown.
    FImage->DisplayMin = static_cast<float>(edtMin->Value());
    FImage->DisplayMax = static_cast<float>(edtMax->Value());
    RenderDisplay();
}

void TfrmDisplayMode::trkBarMouseDown() {
    // Leaving the computed modes at the press keeps a later refresh from overwriting the limits
    // the user is about to drag.
    cmbMode->setCurrentIndex(dmUserDefined);
}

void TfrmDisplayMode::trkBarChange() {
    // The edits follow the bar even without an image; only the picture needs one.
    edtMin->SetValue(trkBar->Position1());
    edtMax->SetValue(trkBar->Position2());
    if (!FImage) return;
    FImage->DisplayMin = static_cast<float>(edtMin->Value());
    FImage->DisplayMax = static_cast<float>(edtMax->Value());
    trkBar->update();
    RenderDisplay();
}

// Takes over a typed limit on Enter from either key block; other keys pass through unchanged. Any
// edit other than edtMin is treated as the maximum.
void TfrmDisplayMode::EdgeEntered(TKivSpin* edit, int& key) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
    cmbMode->setCurrentIndex(dmUserDefined);
    const double value = static_cast<double>(edit->Value());
    if (edit == edtMin) {
        // The bar gets the typed value unrounded, unlike in the other paths.
        trkBar->SetPosition1(value);
    } else {
        trkBar->SetPosition2(value);
    }
    if (FImage) {
        (edit == edtMin ? FImage->DisplayMin : FImage->DisplayMax) = static_cast<float>(value);
        RenderDisplay();
    }
    // Zeroing the key through the reference shows the sender that it was used.
    key = 0;
    edit->selectAll();
}

void TfrmDisplayMode::edtMinKeyDown(int& key, Qt::KeyboardModifiers) {
    EdgeEntered(edtMin, key);
}
void TfrmDisplayMode::edtMaxKeyDown(int& key, Qt::KeyboardModifiers) {
    EdgeEntered(edtMax, key);
}

// Needs an image, which the callers check first, directly or through IsGreyImage. The bitmap is
// rebuilt before the signal so that receivers find the new one.
void TfrmDisplayMode::RenderDisplay() {
    FImage->UpdateBitmap();
    emit DisplayChanged();
}

} // namespace qv
