#pragma once
// TfrmChartOpt: the chart options dialog of the chart windows. It edits a chart's title lines,
// the title, grid lines and direction of its bottom and left axes (the shown ones), and whether
// its background gradient shows. A chart that holds a line and a scatter series of the same
// points also gets the choice of which one shows ("Chart Type").
#include <QDialog>

class QCheckBox;
class QComboBox;
class QChart;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qv {

class TfrmChartOpt : public QDialog {
    Q_OBJECT
public:
    explicit TfrmChartOpt(QWidget* parent = nullptr);

    void LoadFromChart(const QChart& chart);
    void SaveToChart(QChart& chart) const;
    // Loads, shows modally and on OK writes back; true on OK.
    bool Edit(QChart& chart);

    QGroupBox* grpGeneral;
    QPlainTextEdit* edtChartTitle;
    QComboBox* cmbChartType; // "Line Chart", "Scatter Chart"
    QCheckBox* chkGradient;
    QGroupBox* grpXAxis;
    QLineEdit* edtXTitle;
    QCheckBox* chkXGrid;
    QCheckBox* chkXInvert;
    QGroupBox* grpYAxis;
    QLineEdit* edtYTitle;
    QCheckBox* chkYGrid;
    QCheckBox* chkYInvert;
    QPushButton* btnOK;
    QPushButton* btnCancel;
};

// The chart's background gradient on or off; the gradient switched off is kept with the chart,
// so switching it on again brings the same one back.
bool HasChartGradient(const QChart& chart);
void SetChartGradient(QChart& chart, bool shown);

} // namespace qv
