#pragma once
// TfrmThreeDPlot: the Surface Plot window. The selected rectangle of the image as a lit height
// field, with the chart type, rendering, colouring, material and light chosen on three tabs, and
// the picture saved as a BMP file or copied. Made per use, shown modally, freed afterwards.
#include "SurfacePalette.h"
#include "SurfaceSettings.h"
#include "ThreeDPlotHelper.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabWidget;
class QToolBar;
class QToolButton;

namespace qv {

class IMessageSink;
class TFImage;
class TThreeDPlotView;

constexpr int ThreeDPlotHelpContext = 541;

class TfrmThreeDPlot : public QDialog {
    Q_OBJECT
public:
    TfrmThreeDPlot(IMessageSink& messages, QWidget* parent = nullptr);
    ~TfrmThreeDPlot() override;

    // The rectangle between two corners (image pixels) of the image, sampled now.
    void SetSelection(const TFImage& image, int x1, int y1, int x2, int y2);

    // The drawn picture, as Save writes it and Copy puts it.
    QImage Frame();
    // Saves the picture as a BMP file; an empty name asks through ChooseSaveName.
    void Save(const QString& fileName = {});
    void Copy();

    // The colour dialog and the save dialog: replaceable so that tests need no native dialog.
    // An invalid colour or an empty name cancels.
    std::function<QColor(const QColor&)> ChooseColor;
    std::function<QString()> ChooseSaveName;

    TThreeDPlotView* glPlot;
    QToolBar* ToolBar1;
    QToolButton* btnSave;
    QToolButton* btnCopy;
    QTabWidget* PageControl1;
    QButtonGroup* radChart;
    QButtonGroup* radRender;
    QSlider* trkHeight;
    QCheckBox* chkGrid;
    QCheckBox* chkShowAxes;
    QRadioButton* radPolyColor;
    QRadioButton* radVertexColor;
    QRadioButton* radPalColor;
    QComboBox* cmbPalette;
    QSlider* trkShininess;
    QSlider* trkX;
    QSlider* trkY;
    QSlider* trkZ;
    QCheckBox* chkShowLight;

    // A colour button, its swatch and the setting it edits.
    struct TColourButton {
        QPushButton* Button;
        QLabel* Swatch;
        TColourF* Colour;
        bool Rebuilds; // the colour is part of the geometry
    };
    const std::vector<TColourButton>& ColourButtons() const { return FColourButtons; }
    // The palette of the chosen ramp.
    const TSurfacePalette& Palette() const { return FPalette; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* CreateChartPage();
    QWidget* CreateMaterialPage();
    QWidget* CreateLightPage();
    void AddColourButton(QWidget* page, QGridLayout* grid, int row, const QString& name,
                         const QString& caption, TColourF* colour, bool rebuilds);
    void ColourButtonClick(const TColourButton& button);
    void FillSwatches();
    void ControlsToSettings();
    // Geometry changed: new lists, then a frame.
    void BuildPlot();
    void Redraw();
    void ShowFault(int number);

    IMessageSink& FMessages;
    TSurfaceGrid FGrid;
    TSurfacePalette FPalette{};
    std::vector<TColourButton> FColourButtons;
    std::vector<int> FShownFaults;
};

} // namespace qv
