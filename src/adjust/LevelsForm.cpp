/*
 * Keeps the edits, the two bars, the histogram chart and the ramp strip in step, and turns the
 * edits into TLevelsParams. The edits hold the values: dragging a bar writes its edits, and an
 * edit's Change moves the matching thumb and asks for a preview. For an image, SetUpForImage
 * counts the pixels, then SetRange gives bars and edits their range and puts all points at its
 * ends. The chart is drawn from FCounts alone, so a change of scale does not read the pixels
 * again.
 */
#include "LevelsForm.h"

#include "measure/Statistics.h"
#include "view/ChartSteps.h"
#include "view/KivSpin.h"
#include "view/KivTrackBar.h"

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QPixmap>
#include <QSignalBlocker>
#include <QValueAxis>
#include <algorithm>

namespace qv {
namespace {

constexpr int ChartWidth = 256, ChartHeight = 121, StripHeight = 17;
// The bars' thumbs run from 10 pixels inside either end: the chart and the strip line up with them.
constexpr int BarInset = 10;

// An axis that only places the steps: no line, labels or grid show.
QAbstractAxis* Placing(QAbstractAxis* axis) {
    axis->setLabelsVisible(false);
    axis->setLineVisible(false);
    axis->setGridLineVisible(false);
    axis->setMinorGridLineVisible(false);
    return axis;
}

// A new vertical axis, logarithmic or linear over low..high, for the points now in the series.
void AttachVerticalAxis(QAreaSeries* series, bool logarithmic, double low, double high) {
    QAbstractAxis* axis = logarithmic ? static_cast<QAbstractAxis*>(new QLogValueAxis)
                                      : static_cast<QAbstractAxis*>(new QValueAxis);
    axis->setRange(low, high);
    // The series must already be in a chart, and the axis must be added to that chart before the
    // series can attach to it. The chart owns the axis from here on.
    series->chart()->addAxis(Placing(axis), Qt::AlignLeft);
    series->attachAxis(axis);
}

void RemoveVerticalAxis(QAreaSeries* series) {
    // attachedAxes() returns its own list, so removing an axis inside the loop does not disturb
    // it. The horizontal axis stays, and with it the fixed bin range.
    for (QAbstractAxis* axis : series->attachedAxes())
        if (axis->orientation() == Qt::Vertical) {
            series->chart()->removeAxis(axis);
            // removeAxis hands ownership back to the caller, so without the delete each redraw
            // would leak an axis.
            delete axis;
        }
}

QChartView* CreateChart(QWidget* parent, QAreaSeries* series) {
    auto* chart = new QChart;
    chart->setBackgroundBrush(Qt::white);
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->setTitle(QString());
    chart->legend()->hide();
    // Both outlines start empty and belong to the area series; DrawHistogram later replaces their
    // points.
    series->setUpperSeries(new QLineSeries(series));
    series->setLowerSeries(new QLineSeries(series));
    series->setBrush(Qt::black);
    series->setPen(QPen(Qt::black, 0));
    chart->addSeries(series);
    auto* axisX = new QValueAxis;
    chart->addAxis(Placing(axisX), Qt::AlignBottom);
    series->attachAxis(axisX);
    // Bin i covers i - 0.5 to i + 0.5, so bins 0 to 255 need exactly this range.
    axisX->setRange(-0.5, 255.5);
    auto* view = new QChartView(chart, parent);
    view->setObjectName(QStringLiteral("Chart1"));
    view->setFixedSize(ChartWidth, ChartHeight);
    view->setFrameShape(QFrame::NoFrame);
    return view;
}

TKivTrackBar* CreateBar(QWidget* parent, const QString& name) {
    auto* bar = new TKivTrackBar(parent);
    bar->setObjectName(name);
    bar->setFixedSize(ChartWidth + 2 * BarInset, 20);
    bar->SetThumbColor1(Qt::black);
    bar->SetThumbColor2(Qt::white);
    return bar;
}

TKivSpin* CreateEdit(QWidget* parent, const QString& name) {
    auto* edit = new TKivSpin(parent);
    edit->setObjectName(name);
    edit->SetIncrement(1);
    edit->SetFloatFormat(QStringLiteral("0"));
    return edit;
}

} // namespace

TfrmLevels::TfrmLevels(IAdjustHost& host, QWidget* parent)
    : TfrmAdjust(host, parent, QStringLiteral("Levels"), 191) {
    setObjectName(QStringLiteral("frmLevels"));

    grpLevels = new QGroupBox(QStringLiteral("Levels"), this);
    grpLevels->setObjectName(QStringLiteral("grpLevels"));
    cmbChannel = new QComboBox(grpLevels);
    cmbChannel->setObjectName(QStringLiteral("cmbChannel"));
    // The order of the items is the meaning of Channel: Params() casts the index and DrawStrip
    // compares it with 0 to 3, so reordering them would map the wrong channel.
    cmbChannel->addItems({QStringLiteral("RGB"), QStringLiteral("Red"), QStringLiteral("Green"),
                          QStringLiteral("Blue")});
    auto* lblChannel = new QLabel(QStringLiteral("Channel"), grpLevels);
    lblChannel->setBuddy(cmbChannel);
    chkLog = new QCheckBox(QStringLiteral("Log scale"), grpLevels);
    chkLog->setObjectName(QStringLiteral("chkLog"));
    Series1 = new QAreaSeries;
    Series1->setObjectName(QStringLiteral("Series1"));
    Chart1 = CreateChart(grpLevels, Series1);
    trkInLevels = CreateBar(grpLevels, QStringLiteral("trkInLevels"));
    edtInMin = CreateEdit(grpLevels, QStringLiteral("edtInMin"));
    edtInMax = CreateEdit(grpLevels, QStringLiteral("edtInMax"));
    auto* levels = new QGridLayout(grpLevels);
    levels->addWidget(lblChannel, 0, 0);
    levels->addWidget(cmbChannel, 0, 1);
    levels->addWidget(chkLog, 0, 2, Qt::AlignRight);
    levels->addWidget(Chart1, 1, 0, 1, 3, Qt::AlignHCenter);
    levels->addWidget(trkInLevels, 2, 0, 1, 3, Qt::AlignHCenter);
    levels->addWidget(edtInMin, 3, 0);
    levels->addWidget(edtInMax, 3, 2, Qt::AlignRight);
    AddParameterGroup(grpLevels);

    grpOutput = new QGroupBox(QStringLiteral("Output Levels"), this);
    grpOutput->setObjectName(QStringLiteral("grpOutput"));
    Image1 = new QLabel(grpOutput);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(ChartWidth, StripHeight);
    trkOutLevels = CreateBar(grpOutput, QStringLiteral("trkOutLevels"));
    edtOutMin = CreateEdit(grpOutput, QStringLiteral("edtOutMin"));
    edtOutMax = CreateEdit(grpOutput, QStringLiteral("edtOutMax"));
    auto* output = new QGridLayout(grpOutput);
    output->addWidget(Image1, 0, 0, 1, 2, Qt::AlignHCenter);
    output->addWidget(trkOutLevels, 1, 0, 1, 2, Qt::AlignHCenter);
    output->addWidget(edtOutMin, 2, 0);
    output->addWidget(edtOutMax, 2, 1, Qt::AlignRight);
    // The preview switch is inherited; adding it to this layout moves it into the output group.
    output->addWidget(chkPreview, 3, 0);
    AddParameterGroup(grpOutput);
    DrawStrip();
    // FCounts is still empty here, so this sets up a linear axis over 0 to 1; the counts come with
    // SetUpForImage.
    DrawHistogram();

    connect(trkInLevels, &TKivTrackBar::Changing, this, &TfrmLevels::trkInLevelsChanging);
    connect(trkOutLevels, &TKivTrackBar::Changing, this, &TfrmLevels::trkOutLevelsChanging);
    const std::pair<TKivSpin*, void (TKivTrackBar::*)(double)> thumbs[] = {
        {edtInMin, &TKivTrackBar::SetPosition1},
        {edtInMax, &TKivTrackBar::SetPosition2},
        {edtOutMin, &TKivTrackBar::SetPosition1},
        {edtOutMax, &TKivTrackBar::SetPosition2},
    };
    for (const auto& thumb : thumbs) {
        TKivSpin* edit = thumb.first;
        const auto setThumb = thumb.second;
        // The edit's parent group decides which bar it drives. An edit moved into another
        // container would fall through to the output bar.
        TKivTrackBar* bar = edit->parent() == grpLevels ? trkInLevels : trkOutLevels;
        // The captures are copies because the connection outlives the loop's local variables.
        connect(edit, &TKivSpin::Change, this, [this, edit, bar, setThumb] {
            (bar->*setThumb)(static_cast<double>(edit->Value()));
            RequestPreview();
        });
    }
    // Only the strip follows the channel. The histogram shows the mean of all three channels
    // whichever is chosen, so it is not redrawn.
    connect(cmbChannel, &QComboBox::currentIndexChanged, this, [this] {
        DrawStrip();
        RequestPreview();
    });
    connect(chkLog, &QCheckBox::toggled, this, &TfrmLevels::DrawHistogram);
}

TLevelsParams TfrmLevels::Params() const {
    return {EditValue(edtInMin), EditValue(edtInMax), EditValue(edtOutMin), EditValue(edtOutMax),
            static_cast<std::uint8_t>(cmbChannel->currentIndex())};
}

// With the format 0.00, a data maximum of 1234.567 reads 1234.57. While the edit shows that text,
// 1234.567 is returned, so the untouched dialog still maps the range onto itself; other texts give
// the edit's own value.
float TfrmLevels::EditValue(const TKivSpin* edit) const {
    if (edit->text() == FLowText) return static_cast<float>(FLow);
    if (edit->text() == FHighText) return static_cast<float>(FHigh);
    return static_cast<float>(edit->Value());
}

// LevelsSession() casts to this type unchecked, so the two must change together.
std::unique_ptr<IProcessSession> TfrmLevels::MakeSession(TDispatcher& dispatcher) {
    return std::make_unique<TLevelsSession>(Host(), dispatcher, LevelsMessageBase,
                                            LevelsProgressRule);
}

void TfrmLevels::SetUpForImage() {
    const TImageKind kind = Host().CurrentImage().Kind();
    const bool grey = kind == TImageKind::Grey16 || kind == TImageKind::Grey32;
    // Grey rows ignore Channel, but the strip would otherwise keep the colour of a channel chosen
    // for an earlier image.
    if (grey) cmbChannel->setCurrentIndex(0);
    cmbChannel->setEnabled(!grey);
    DrawStrip();
    trkInLevels->SetDefaultTick(0);
    trkOutLevels->SetDefaultTick(0);
    SetUpHistogram();
}

// The histogram and, from the image's kind or data, the range of both bars and the edits.
void TfrmLevels::SetUpHistogram() {
    const TFImage& image = Host().CurrentImage();
    const TArea whole = WholeImage(image);
    // The grey counts are copied into this vector, so it must be at least as long as the
    // histogram's Counts.
    FCounts.assign(256, 0);
    if (image.Kind() == TImageKind::Grey16 || image.Kind() == TImageKind::Grey32) {
        const TAreaGreyHistogram h = AreaHistogram(whole, image, Host().Messages());
        std::copy(h.Counts.begin(), h.Counts.end(), FCounts.begin());
        // The low end is never below 0: data from -5 to 1000 gives the range 0 to 1000.
        const TLevelsParams defaults = LevelsDefaults(FactsOf(image));
        SetRange(defaults.InMin, defaults.InMax, QStringLiteral("0.00"));
    } else {
        const TAreaColourHistogram h = AreaColourHistogram(whole, image, Host().Messages());
        for (int i = 0; i < 256; ++i) {
            const auto& rgb = h.Counts[static_cast<std::size_t>(i)];
            // The cast makes the whole sum run in double, so large counts cannot overflow an
            // integer. Counts of 2, 1 and 1 give 4 / 3, about 1.33.
            FCounts[static_cast<std::size_t>(i)] =
                (static_cast<double>(rgb[0]) + rgb[1] + rgb[2]) / 3;
        }
        const TLevelsParams defaults = LevelsDefaults(FactsOf(image));
        SetRange(defaults.InMin, defaults.InMax, QStringLiteral("0"));
    }
    DrawHistogram();
}

// The format has to be set before the end texts are taken, since they depend on it, and FLow and
// FHigh before ResetControls, which reads them.
void TfrmLevels::SetRange(double low, double high, const QString& format) {
    for (TKivTrackBar* bar : {trkInLevels, trkOutLevels}) {
        bar->SetMin(low);
        bar->SetMax(high);
    }
    for (TKivSpin* edit : {edtInMin, edtInMax, edtOutMin, edtOutMax})
        edit->SetFloatFormat(format);
    edtInMax->SetMaxValue(high);
    edtOutMax->SetMaxValue(high);
    FLow = low;
    FHigh = high;
    {
        // The texts the ends get in the edits, taken from the one edit without limits.
        const QSignalBlocker quiet(edtInMin);
        edtInMin->SetValue(high);
        FHighText = edtInMin->text();
        edtInMin->SetValue(low);
        FLowText = edtInMin->text();
    }
    ResetControls();
}

void TfrmLevels::SendPreviewParams() {
    LevelsSession().RequestPreview(Params());
}

bool TfrmLevels::SendOK() {
    return LevelsSession().Ok(Params());
}

// The thumbs are set directly as well as through the edits' Change. That puts them on the exact
// ends instead of the edits' rounded values, and works even where an edit already holds its value,
// as edtInMin does after SetRange.
void TfrmLevels::ResetControls() {
    edtInMin->SetValue(FLow);
    edtInMax->SetValue(FHigh);
    edtOutMin->SetValue(FLow);
    edtOutMax->SetValue(FHigh);
    for (TKivTrackBar* bar : {trkInLevels, trkOutLevels}) {
        bar->SetPosition1(FLow);
        bar->SetPosition2(FHigh);
    }
    RequestPreview();
}

// Reads the drawn outline, not FCounts. The outline has two points per bin, so bin 3 is read at
// index 6. A height equal to the base line is the floor of an empty bin and counts as 0 on either
// scale. The histogram must have been drawn from counts first.
double TfrmLevels::BarHeight(int i) const {
    const double height = Series1->upperSeries()->at(2 * i).y();
    return height == Series1->lowerSeries()->at(0).y() ? 0 : height;
}

void TfrmLevels::DrawHistogram() {
    const bool logarithmic = chkLog->isChecked();
    // Starting at 1 keeps the axis range from collapsing when all counts are 0, and keeps smallest
    // / 2 at 0.5 or less.
    double highest = 1, smallest = 1;
    for (double count : FCounts) {
        highest = std::max(highest, count);
        if (count > 0) smallest = std::min(smallest, count);
    }
    // A log axis cannot show 0: empty bins lie on a floor below every count that is not 0 (a
    // colour bin's mean count may be a third).
    const double floor = logarithmic ? std::min(LogChartFloor, smallest / 2) : 0;
    QList<QPointF> bins;
    // Each point is a bin's left edge with its count: bin 0 at -0.5, bin 255 at 254.5.
    for (std::size_t i = 0; i < FCounts.size(); ++i)
        bins << QPointF(static_cast<double>(i) - 0.5, FCounts[i]);
    // The last count is repeated at the right edge, 255.5, to give bin 255 its full width.
    if (!FCounts.empty()) bins << QPointF(255.5, FCounts.back());
    auto steps = [&] {
        Series1->upperSeries()->replace(StairLine(bins, floor));
        Series1->lowerSeries()->replace(BaseLine(bins, floor));
    };
    auto axis = [&] {
        RemoveVerticalAxis(Series1);
        // On the log scale the top is twice the highest count, 2000 for 1000, which leaves room
        // above the tallest bar; on the linear scale that bar reaches the top.
        AttachVerticalAxis(Series1, logarithmic, floor, logarithmic ? highest * 2 : highest);
    };
    // A log axis must never meet the linear floor of 0: it comes after the new steps and goes
    // before them.
    if (logarithmic) {
        steps();
        axis();
    } else {
        axis();
        steps();
    }
}

void TfrmLevels::DrawStrip() {
    QImage strip(ChartWidth, StripHeight, QImage::Format_RGB32);
    const int channel = cmbChannel->currentIndex();
    // Column j shows level j, so the strip's width must stay at 256 for the ramp to end at 255.
    // Channel 0 gives greys; with channel 2, column 200 is (0, 200, 0).
    for (int j = 0; j < ChartWidth; ++j) {
        const int r = channel == 0 || channel == 1 ? j : 0;
        const int g = channel == 0 || channel == 2 ? j : 0;
        const int b = channel == 0 || channel == 3 ? j : 0;
        for (int y = 0; y < StripHeight; ++y)
            strip.setPixel(j, y, qRgb(r, g, b));
    }
    Image1->setPixmap(QPixmap::fromImage(strip));
}

// No preview is requested here, because the edits' Change handler does that. A thumb dragged to an
// end gives the edit that end's text, so EditValue returns the exact end again.
void TfrmLevels::trkInLevelsChanging() {
    edtInMin->SetValue(trkInLevels->Position1());
    edtInMax->SetValue(trkInLevels->Position2());
}

void TfrmLevels::trkOutLevelsChanging() {
    edtOutMin->SetValue(trkOutLevels->Position1());
    edtOutMax->SetValue(trkOutLevels->Position2());
}

} // namespace qv
