/*
 * Copies settings from a chart into the dialog's controls and, once accepted, back into the chart.
 * Loading and saving find the axes and series in the chart each time, through the same helpers, so
 * the dialog keeps no pointer to the chart between calls. An axis or a pair of series the chart
 * lacks is skipped both ways. The background gradient is switched by functions that also work
 * without the dialog and keep their state in the chart itself.
 */
#include "ChartOptForm.h"

#include "view/DialogButtons.h"
#include "view/SystemFont.h"

#include <QAbstractAxis>
#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScatterSeries>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

namespace qv {
namespace {

// The dynamic property of a chart that holds its background brush while the gradient is off.
const char* const HiddenGradient = "qvHiddenGradient";

// The shown axis of a side: a chart may keep a hidden one to swap in.
QAbstractAxis* AxisOf(const QChart& chart, Qt::Orientation orientation) {
    // With no visible axis on that side the result is null, which LoadAxis and SaveAxis accept.
    for (QAbstractAxis* axis : chart.axes(orientation))
        if (axis->isVisible()) return axis;
    return nullptr;
}

QCheckBox* CreateCheck(QWidget* parent, const char* name, const QString& caption) {
    auto* check = new QCheckBox(caption, parent);
    check->setObjectName(QString::fromLatin1(name));
    return check;
}

struct TAxisControls {
    QGroupBox* Group;
    QLineEdit* Title;
    QCheckBox* Grid;
    QCheckBox* Invert;
};

// The prefix goes into the object names: "X" gives edtXTitle, chkXGrid and chkXInvert.
TAxisControls CreateAxisGroup(QWidget* parent, const char* group, const char* caption,
                              const char* prefix) {
    const QString p = QString::fromLatin1(prefix);
    TAxisControls c;
    c.Group = new QGroupBox(QString::fromLatin1(caption), parent);
    c.Group->setObjectName(QString::fromLatin1(group));
    c.Title = new QLineEdit(c.Group);
    c.Title->setObjectName(QStringLiteral("edt%1Title").arg(p));
    c.Grid = CreateCheck(c.Group, qPrintable(QStringLiteral("chk%1Grid").arg(p)),
                         QStringLiteral("Show grid lines"));
    c.Invert = CreateCheck(c.Group, qPrintable(QStringLiteral("chk%1Invert").arg(p)),
                           QStringLiteral("Invert"));
    auto* layout = new QFormLayout(c.Group);
    layout->addRow(QStringLiteral("Title"), c.Title);
    layout->addRow(c.Grid);
    layout->addRow(c.Invert);
    return c;
}

void LoadAxis(const QAbstractAxis* axis, QLineEdit* title, QCheckBox* grid, QCheckBox* invert) {
    // Without an axis the controls keep what they held before.
    if (!axis) return;
    title->setText(axis->titleText());
    grid->setChecked(axis->isGridLineVisible());
    invert->setChecked(axis->isReverse());
}

void SaveAxis(QAbstractAxis* axis, const QLineEdit* title, const QCheckBox* grid,
              const QCheckBox* invert) {
    if (!axis) return;
    axis->setTitleText(title->text());
    axis->setGridLineVisible(grid->isChecked());
    axis->setReverse(invert->isChecked());
}

// The line and the scatter series of a chart that can show its points either way; null
// otherwise.
std::pair<QAbstractSeries*, QAbstractSeries*> ChartTypeSeries(const QChart& chart) {
    QAbstractSeries *line = nullptr, *scatter = nullptr;
    for (QAbstractSeries* series : chart.series()) {
        // The first series of each type counts; later ones of the same type are left alone.
        if (series->type() == QAbstractSeries::SeriesTypeLine && !line) line = series;
        if (series->type() == QAbstractSeries::SeriesTypeScatter && !scatter) scatter = series;
    }
    // One of the two alone is no choice, so both come back null and callers need to test only the
    // line.
    if (!line || !scatter) return {nullptr, nullptr};
    return {line, scatter};
}

} // namespace

TfrmChartOpt::TfrmChartOpt(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmChartOpt"));
    setWindowTitle(QStringLiteral("Chart Options"));
    ApplySystemFont(this);

    grpGeneral = new QGroupBox(QStringLiteral("General"), this);
    grpGeneral->setObjectName(QStringLiteral("grpGeneral"));
    edtChartTitle = new QPlainTextEdit(grpGeneral);
    edtChartTitle->setObjectName(QStringLiteral("edtChartTitle"));
    edtChartTitle->setMaximumHeight(60);
    cmbChartType = new QComboBox(grpGeneral);
    cmbChartType->setObjectName(QStringLiteral("cmbChartType"));
    cmbChartType->addItems({QStringLiteral("Line Chart"), QStringLiteral("Scatter Chart")});
    chkGradient = CreateCheck(grpGeneral, "chkGradient", QStringLiteral("Background gradient"));
    auto* general = new QFormLayout(grpGeneral);
    general->addRow(QStringLiteral("Chart title"), edtChartTitle);
    general->addRow(QStringLiteral("Chart type"), cmbChartType);
    general->addRow(chkGradient);

    const TAxisControls x = CreateAxisGroup(this, "grpXAxis", "X-Axis", "X");
    grpXAxis = x.Group;
    edtXTitle = x.Title;
    chkXGrid = x.Grid;
    chkXInvert = x.Invert;
    const TAxisControls y = CreateAxisGroup(this, "grpYAxis", "Y-Axis", "Y");
    grpYAxis = y.Group;
    edtYTitle = y.Title;
    chkYGrid = y.Grid;
    chkYInvert = y.Invert;

    const TDialogButtons buttons = MakeDialogButtons(this);
    btnOK = buttons.OK;
    btnCancel = buttons.Cancel;
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    for (QWidget* group : {static_cast<QWidget*>(grpGeneral), static_cast<QWidget*>(grpXAxis),
                           static_cast<QWidget*>(grpYAxis)})
        layout->addWidget(group);
    layout->addWidget(buttons.Box);
}

void TfrmChartOpt::LoadFromChart(const QChart& chart) {
    // The title is rich text: its lines are shown as plain lines.
    edtChartTitle->setPlainText(QTextDocumentFragment::fromHtml(chart.title()).toPlainText());
    chkGradient->setChecked(HasChartGradient(chart));
    const auto [line, scatter] = ChartTypeSeries(chart);
    cmbChartType->setVisible(line != nullptr);
    // Hiding the box alone would leave its label standing; the form layout hides the whole row.
    if (auto* general = qobject_cast<QFormLayout*>(grpGeneral->layout()))
        general->setRowVisible(cmbChartType, line != nullptr);
    // Scatter is picked only when the line series exists and is hidden; in the other cases the
    // index is 0.
    cmbChartType->setCurrentIndex(line && !line->isVisible() ? 1 : 0);
    LoadAxis(AxisOf(chart, Qt::Horizontal), edtXTitle, chkXGrid, chkXInvert);
    LoadAxis(AxisOf(chart, Qt::Vertical), edtYTitle, chkYGrid, chkYInvert);
}

void TfrmChartOpt::SaveToChart(QChart& chart) const {
    // Escaping has to come before the line breaks go in, or the <br> tags would be escaped too.
    // The two lines "a<b" and "c" become "a&lt;b<br>c", which LoadFromChart turns back into the
    // same two lines.
    chart.setTitle(edtChartTitle->toPlainText().toHtmlEscaped().replace(QLatin1Char('\n'),
                                                                        QStringLiteral("<br>")));
    SetChartGradient(chart, chkGradient->isChecked());
    if (const auto [line, scatter] = ChartTypeSeries(chart); line) {
        // Exactly one of the two series is left visible, whichever were visible before, because
        // the box holds index 0 or 1.
        line->setVisible(cmbChartType->currentIndex() == 0);
        scatter->setVisible(cmbChartType->currentIndex() == 1);
    }
    SaveAxis(AxisOf(chart, Qt::Horizontal), edtXTitle, chkXGrid, chkXInvert);
    SaveAxis(AxisOf(chart, Qt::Vertical), edtYTitle, chkYGrid, chkYInvert);
}

// The chart is written only after OK, so cancelling leaves it as it was. Loading first replaces
// whatever an earlier, cancelled edit left in the controls.
bool TfrmChartOpt::Edit(QChart& chart) {
    LoadFromChart(chart);
    if (exec() != QDialog::Accepted) return false;
    SaveToChart(chart);
    return true;
}

bool HasChartGradient(const QChart& chart) {
    // A brush without a gradient returns null here, so a plain colour counts as no gradient.
    return chart.backgroundBrush().gradient() != nullptr;
}

void SetChartGradient(QChart& chart, bool shown) {
    // Needed for more than speed: switching off twice would otherwise store the white brush over
    // the kept gradient, and the gradient could not come back.
    if (shown == HasChartGradient(chart)) return;
    if (shown) {
        const QVariant kept = chart.property(HiddenGradient);
        // A chart that never had a gradient switched off has no kept brush; the property is then
        // invalid and the background stays unchanged.
        if (kept.canConvert<QBrush>()) chart.setBackgroundBrush(kept.value<QBrush>());
        return;
    }
    // The brush must be stored before the next line replaces it. As a property of the chart it
    // lives as long as the chart does, whichever dialog switched it off.
    chart.setProperty(HiddenGradient, QVariant::fromValue(chart.backgroundBrush()));
    chart.setBackgroundBrush(Qt::white);
}

} // namespace qv
