/*
 * Builds the plot window's controls and keeps them, the settings record inside glPlot and the
 * drawn plot in step. A control change copies the controls into the settings, then either rebuilds
 * the geometry from the sampled grid or only asks for a new frame; colour buttons write their
 * setting directly through a pointer. The selection has to be set before the window is shown,
 * because showing it triggers the first build. Save and Copy both take the picture from Frame and
 * encode it as a BMP.
 */
#include "ThreeDPlotForm.h"

#include "core/BitmapFile.h"
#include "SurfaceGeometry.h"
#include "ThreeDPlotView.h"
#include "core/errors.h"
#include "view/HelpViewer.h"
#include "view/SystemFont.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSlider>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace qv {

namespace {

constexpr int PanelWidth = 199;

// Scales fractions to 0...255 with rounding: 0.2 gives 51, and 0.5 gives 127.5, which goes to the
// even 128.
QColor ToQColor(const TColourF& c) {
    const auto channel = [](float v) { return int(std::nearbyint(double(v) * 255)); };
    return QColor(channel(c.Red), channel(c.Green), channel(c.Blue));
}

// Dividing by 255 lets a chosen colour survive the way back through ToQColor: 128 becomes about
// 0.502 and returns as 128.
TColourF FromQColor(const QColor& c) {
    return {c.red() / 255.0f, c.green() / 255.0f, c.blue() / 255.0f};
}

QToolButton* ToolButton(QToolBar* bar, const QString& name, const QString& text,
                        const QString& hint) {
    auto* button = new QToolButton(bar);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(text);
    button->setStatusTip(hint);
    bar->addWidget(button);
    return button;
}

// A titled group of radio buttons, numbered from 0 in the order given.
QButtonGroup* RadioGroup(QWidget* page, QBoxLayout* layout, const QString& name,
                         const QString& title, const QStringList& items) {
    auto* box = new QGroupBox(title, page);
    // Swaps the three-letter prefix, so the box around radChart is named grpChart.
    box->setObjectName(QStringLiteral("grp") + name.mid(3));
    auto* group = new QButtonGroup(box);
    group->setObjectName(name);
    auto* column = new QVBoxLayout(box);
    for (int k = 0; k < items.size(); ++k) {
        auto* radio = new QRadioButton(items[k], box);
        radio->setObjectName(name + QString::number(k));
        // The id is the position in the list. ControlsToSettings casts it straight to TChartType
        // or TRendering, so the items must stand in the order of the enumeration.
        group->addButton(radio, k);
        column->addWidget(radio);
    }
    // Needs at least one item. Button 0 agrees with the starting chart type and rendering in
    // TSurfaceSettings, which are both the first enumerator.
    group->button(0)->setChecked(true);
    layout->addWidget(box);
    return group;
}

// A track bar with its captions at both ends below it.
QSlider* TrackBar(QWidget* page, QBoxLayout* layout, const QString& name, int low, int high,
                  int tick, int position, const QString& lowCaption, const QString& highCaption) {
    auto* slider = new QSlider(Qt::Horizontal, page);
    slider->setObjectName(name);
    // The range is set before the value because a slider clamps its value to the range in force:
    // with Qt's default of 0...99, a starting light position of -2 would become 0.
    slider->setRange(low, high);
    slider->setTickInterval(tick);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setValue(position);
    layout->addWidget(slider);
    // The light position sliders pass no captions and so get no caption row.
    if (lowCaption.isEmpty() && highCaption.isEmpty()) return slider;
    auto* captions = new QHBoxLayout;
    captions->addWidget(new QLabel(lowCaption, page));
    captions->addStretch(1);
    captions->addWidget(new QLabel(highCaption, page));
    layout->addLayout(captions);
    return slider;
}

QCheckBox* CheckBox(QWidget* page, QBoxLayout* layout, const QString& name, const QString& text,
                    bool checked) {
    auto* box = new QCheckBox(text, page);
    box->setObjectName(name);
    box->setChecked(checked);
    layout->addWidget(box);
    return box;
}

// Returns an empty string on cancel, which Save takes as the sign to stop. A name typed without an
// extension gets bmp.
QString AskPlotSaveName(QWidget* parent) {
    QFileDialog dialog(parent, QStringLiteral("Save"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("bmp"));
    dialog.setNameFilter(QStringLiteral("Window Bitmap Files (*.bmp)"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

} // namespace

// The order of construction matters. The view comes first, because the pages keep pointers into
// its Settings; the pages then create the controls and fill FColourButtons; the palette and
// swatches follow; the signals are connected last.
TfrmThreeDPlot::TfrmThreeDPlot(IMessageSink& messages, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), FMessages(messages) {
    setObjectName(QStringLiteral("frmThreeDPlot"));
    setWindowTitle(QStringLiteral("Surface Plot"));
    ApplySystemFont(this);
    InstallHelpContext(this, ThreeDPlotHelpContext);
    resize(759, 570);
    // Cancelling the dialog gives an invalid colour, which ColourButtonClick checks for. The empty
    // options leave out the alpha channel, which TColourF has no field for.
    ChooseColor = [this](const QColor& initial) {
        return QColorDialog::getColor(initial, this, {}, QColorDialog::ColorDialogOptions());
    };
    ChooseSaveName = [this] { return AskPlotSaveName(this); };

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    btnSave = ToolButton(ToolBar1, QStringLiteral("btnSave"), QStringLiteral("Save"),
                         QStringLiteral("Save 3D image to disk"));
    btnCopy = ToolButton(ToolBar1, QStringLiteral("btnCopy"), QStringLiteral("Copy"),
                         QStringLiteral("Copy 3D image to the clipboard"));

    glPlot = new TThreeDPlotView(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setFixedWidth(PanelWidth);
    PageControl1->addTab(CreateChartPage(), QStringLiteral("Chart"));
    PageControl1->addTab(CreateMaterialPage(), QStringLiteral("Material"));
    PageControl1->addTab(CreateLightPage(), QStringLiteral("Light"));

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    // The stretch factor gives the plot all extra width, while the tabs keep their fixed width.
    body->addWidget(glPlot, 1);
    body->addWidget(PageControl1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addLayout(body, 1);

    // The first build needs a palette, and the handler of cmbPalette makes one only when the
    // choice changes.
    FPalette = BuildPalette(glPlot->Settings.Ramp);
    FillSwatches();

    // The lambda drops the checked flag that clicked carries, so Save runs with its empty default
    // name and asks for one.
    connect(btnSave, &QToolButton::clicked, this, [this] { Save(); });
    connect(btnCopy, &QToolButton::clicked, this, &TfrmThreeDPlot::Copy);
    connect(glPlot, &TThreeDPlotView::Fault, this, &TfrmThreeDPlot::ShowFault);
    // Two kinds of reaction: rebuild is for settings that alter the geometry or its corner
    // colours, redraw for those read only when a frame is drawn. A new control has to be given the
    // right one, or its change won't show.
    const auto rebuild = [this] { BuildPlot(); };
    const auto redraw = [this] { Redraw(); };
    // Choosing another radio button toggles two of them, the old one off and the new one on.
    // Acting only on the one switched on gives a single rebuild or redraw per choice.
    const auto whenChecked = [](auto action) {
        return [action](QAbstractButton*, bool checked) {
            if (checked) action();
        };
    };
    connect(radChart, &QButtonGroup::buttonToggled, this, whenChecked(rebuild));
    connect(radRender, &QButtonGroup::buttonToggled, this, whenChecked(redraw));
    connect(trkHeight, &QSlider::valueChanged, this, rebuild);
    for (QCheckBox* box : {chkGrid, chkShowAxes, chkShowLight})
        connect(box, &QCheckBox::toggled, this, redraw);
    for (QRadioButton* radio : {radPolyColor, radVertexColor, radPalColor})
        connect(radio, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked) BuildPlot();
        });
    connect(cmbPalette, &QComboBox::currentIndexChanged, this, [this] {
        // The new ramp has to reach the settings before the palette is made from it, and the
        // palette has to be ready before BuildPlot colours the corners. BuildPlot copies the
        // controls again, which does no harm.
        ControlsToSettings();
        FPalette = BuildPalette(glPlot->Settings.Ramp);
        BuildPlot();
    });
    for (QSlider* slider : {trkShininess, trkX, trkY, trkZ})
        connect(slider, &QSlider::valueChanged, this, redraw);
}

TfrmThreeDPlot::~TfrmThreeDPlot() = default;

// Creates the page without a parent; addTab in the constructor hands it to the tab widget, which
// then owns it and the controls on it.
QWidget* TfrmThreeDPlot::CreateChartPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabChart"));
    auto* layout = new QVBoxLayout(page);
    const TSurfaceSettings defaults;
    radChart = RadioGroup(page, layout, QStringLiteral("radChart"), QStringLiteral("Chart Type"),
                          {QStringLiteral("Smooth surface"), QStringLiteral("Stepped"),
                           QStringLiteral("Tower")});
    radRender = RadioGroup(page, layout, QStringLiteral("radRender"), QStringLiteral("Rendering"),
                           {QStringLiteral("Smooth shading"), QStringLiteral("Flat shading"),
                            QStringLiteral("Wireframe")});
    auto* height = new QGroupBox(QStringLiteral("Height"), page);
    auto* heightLayout = new QVBoxLayout(height);
    trkHeight = TrackBar(height, heightLayout, QStringLiteral("trkHeight"), MinPlotHeight,
                         MaxPlotHeight, 1, defaults.Height, QStringLiteral("Lower"),
                         QStringLiteral("Higher"));
    layout->addWidget(height);
    chkGrid = CheckBox(page, layout, QStringLiteral("chkGrid"), QStringLiteral("Show overlay grid"),
                       defaults.ShowGrid);
    chkShowAxes = CheckBox(page, layout, QStringLiteral("chkShowAxes"),
                           QStringLiteral("Show axes and labels"), defaults.ShowAxes);
    auto* colours = new QGridLayout;
    layout->addLayout(colours);
    // The buttons keep the addresses of these fields, so the settings record must stay in place
    // for as long as the window lives. Assigning new values to it is fine.
    TSurfaceSettings& s = glPlot->Settings;
    AddColourButton(page, colours, 0, QStringLiteral("btnBackground"),
                    QStringLiteral("Background"), &s.Background, false);
    AddColourButton(page, colours, 1, QStringLiteral("btnAxes"), QStringLiteral("Axes"),
                    &s.AxesColour, false);
    layout->addStretch(1);
    return page;
}

QWidget* TfrmThreeDPlot::CreateMaterialPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabMaterial"));
    auto* layout = new QVBoxLayout(page);
    TSurfaceSettings& s = glPlot->Settings;
    // The three radio buttons share this box as parent, and Qt makes such siblings exclusive, so
    // no button group is needed.
    auto* colouring = new QGroupBox(QStringLiteral("Coloring"), page);
    auto* grid = new QGridLayout(colouring);
    radPolyColor = new QRadioButton(QStringLiteral("Polygon color"), colouring);
    radPolyColor->setObjectName(QStringLiteral("radPolyColor"));
    radPolyColor->setChecked(true);
    grid->addWidget(radPolyColor, 0, 0, 1, 2);
    AddColourButton(colouring, grid, 1, QStringLiteral("btnPolyColor"), QStringLiteral("Set"),
                    &s.PolygonColour, true);
    radVertexColor = new QRadioButton(QStringLiteral("Vertex color"), colouring);
    radVertexColor->setObjectName(QStringLiteral("radVertexColor"));
    grid->addWidget(radVertexColor, 2, 0, 1, 2);
    // Fills grid rows 3 to 6, which is why the palette choice below starts at row 7. These colours
    // are stored per corner in the geometry, hence the rebuild flag.
    for (int k = 0; k < 4; ++k)
        AddColourButton(colouring, grid, 3 + k, QStringLiteral("btnVertex%1").arg(k + 1),
                        QStringLiteral("Vertex %1").arg(k + 1), &s.VertexColours[k], true);
    radPalColor = new QRadioButton(QStringLiteral("Use this palette"), colouring);
    radPalColor->setObjectName(QStringLiteral("radPalColor"));
    grid->addWidget(radPalColor, 7, 0, 1, 2);
    cmbPalette = new QComboBox(colouring);
    cmbPalette->setObjectName(QStringLiteral("cmbPalette"));
    // Listed in the order of TSurfaceRamp, because ControlsToSettings casts the list index back to
    // it. The first item also makes the box select index 0, before a handler is connected.
    for (const TSurfaceRamp ramp : {TSurfaceRamp::GreenToRed, TSurfaceRamp::Fire,
                                    TSurfaceRamp::Rainbow, TSurfaceRamp::Chroma})
        cmbPalette->addItem(QString::fromStdString(RampName(ramp)));
    grid->addWidget(cmbPalette, 8, 0, 1, 2);
    layout->addWidget(colouring);

    auto* shininess = new QGroupBox(QStringLiteral("Shininess"), page);
    auto* shininessLayout = new QVBoxLayout(shininess);
    trkShininess = TrackBar(shininess, shininessLayout, QStringLiteral("trkShininess"), 0, 100, 5,
                            s.Shininess, QStringLiteral("Less"), QStringLiteral("More "));
    layout->addWidget(shininess);
    layout->addStretch(1);
    return page;
}

QWidget* TfrmThreeDPlot::CreateLightPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabLight"));
    auto* layout = new QVBoxLayout(page);
    TSurfaceSettings& s = glPlot->Settings;
    auto* position = new QGroupBox(QStringLiteral("Position"), page);
    auto* positionLayout = new QVBoxLayout(position);
    // Adds a caption and its slider to the position box; the three axes share the range of
    // -100...100 with a tick every 10.
    const auto axis = [&](const QString& caption, const QString& name, int value) {
        positionLayout->addWidget(new QLabel(caption, position));
        return TrackBar(position, positionLayout, name, MinLightPosition, MaxLightPosition, 10,
                        value, {}, {});
    };
    trkX = axis(QStringLiteral("X"), QStringLiteral("trkX"), s.LightX);
    trkY = axis(QStringLiteral("Y"), QStringLiteral("trkY"), s.LightY);
    trkZ = axis(QStringLiteral("Z"), QStringLiteral("trkZ"), s.LightZ);
    layout->addWidget(position);
    chkShowLight = CheckBox(page, layout, QStringLiteral("chkShowLight"),
                            QStringLiteral("Show light indicator"), s.ShowLight);
    auto* colours = new QGridLayout;
    layout->addLayout(colours);
    // Light colours are not part of the geometry, so changing one needs only a new frame.
    AddColourButton(page, colours, 0, QStringLiteral("btnSpecular"), QStringLiteral("Specular"),
                    &s.Specular, false);
    AddColourButton(page, colours, 1, QStringLiteral("btnDiffuse"), QStringLiteral("Diffuse"),
                    &s.Diffuse, false);
    AddColourButton(page, colours, 2, QStringLiteral("btnAmbient"), QStringLiteral("Ambient"),
                    &s.Ambient, false);
    layout->addStretch(1);
    return page;
}

// Places a button and its swatch in one grid row and records them with the setting they edit. The
// colour pointer is kept, not owned, and must outlive the window's use of it.
void TfrmThreeDPlot::AddColourButton(QWidget* page, QGridLayout* grid, int row,
                                     const QString& name, const QString& caption,
                                     TColourF* colour, bool rebuilds) {
    auto* button = new QPushButton(caption, page);
    button->setObjectName(name);
    auto* swatch = new QLabel(page);
    // Gives btnPolyColor the swatch shpPolyColor.
    swatch->setObjectName(QStringLiteral("shp") + name.mid(3));
    swatch->setFixedSize(25, 25);
    // Without this the label wouldn't paint the Window colour that FillSwatches sets.
    swatch->setAutoFillBackground(true);
    swatch->setFrameShape(QFrame::Box);
    grid->addWidget(button, row, 0);
    grid->addWidget(swatch, row, 1);
    FColourButtons.push_back({button, swatch, colour, rebuilds});
    // The handler captures the index, not a reference to the element: later calls push more
    // entries, and when the vector grows, its elements move.
    const std::size_t index = FColourButtons.size() - 1;
    connect(button, &QPushButton::clicked, this,
            [this, index] { ColourButtonClick(FColourButtons[index]); });
}

// Reads the colours through the stored pointers, so it also picks up settings changed elsewhere
// once it is called.
void TfrmThreeDPlot::FillSwatches() {
    for (const TColourButton& b : FColourButtons) {
        QPalette palette = b.Swatch->palette();
        palette.setColor(QPalette::Window, ToQColor(*b.Colour));
        b.Swatch->setPalette(palette);
    }
}

void TfrmThreeDPlot::ColourButtonClick(const TColourButton& button) {
    const QColor chosen = ChooseColor(ToQColor(*button.Colour));
    // An invalid colour means cancel: the setting, the swatch and the plot stay as they are.
    if (!chosen.isValid()) return;
    *button.Colour = FromQColor(chosen);
    FillSwatches();
    // Corner colours are baked into the geometry and need new arrays; background, axes and light
    // colours need only a frame.
    if (button.Rebuilds)
        BuildPlot();
    else
        Redraw();
}

// Copies the controls' state over the settings before each build or redraw, so a value written to
// one of these fields from outside is lost at the next change. Colours are left out, because the
// colour buttons write them directly.
void TfrmThreeDPlot::ControlsToSettings() {
    TSurfaceSettings& s = glPlot->Settings;
    s.ChartType = TChartType(radChart->checkedId());
    s.Rendering = TRendering(radRender->checkedId());
    s.Height = trkHeight->value();
    s.ShowGrid = chkGrid->isChecked();
    s.ShowAxes = chkShowAxes->isChecked();
    s.Colouring = radPalColor->isChecked()      ? TColouring::Palette
                  : radVertexColor->isChecked() ? TColouring::Vertex
                                                : TColouring::Polygon;
    // The index is -1 when nothing is selected; that counts as the first ramp.
    s.Ramp = TSurfaceRamp(std::max(cmbPalette->currentIndex(), 0));
    s.Shininess = trkShininess->value();
    s.LightX = trkX->value();
    s.LightY = trkY->value();
    s.LightZ = trkZ->value();
    s.ShowLight = chkShowLight->isChecked();
}

// Only stores the samples. The plot changes at the next BuildPlot, normally the one in showEvent,
// so call this before showing the window.
void TfrmThreeDPlot::SetSelection(const TFImage& image, int x1, int y1, int x2, int y2) {
    FGrid = SampleSelection(image, x1, y1, x2, y2);
}

void TfrmThreeDPlot::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, for instance when a minimised window is
    // restored; the plot is still there then and isn't built again.
    if (!event->spontaneous()) BuildPlot();
}

// Makes heights from the stored grid, then the geometry, and gives both to the view. A missing
// height field and running out of memory end the same way: the old plot is cleared and the fault
// number for the chart type is reported, 9008 for towers, for example.
void TfrmThreeDPlot::BuildPlot() {
    ControlsToSettings();
    const TSurfaceSettings& s = glPlot->Settings;
    try {
        // No value comes back when the grid can't give a height field; control then falls through
        // to the fault path below.
        if (const std::optional<THeightField> field = MakeHeightField(FGrid, s.Height)) {
            glPlot->SetPlot(BuildPlotGeometry(*field, s, FPalette), *field);
            return;
        }
    } catch (const std::bad_alloc&) {
    }
    glPlot->ClearPlot();
    // After the event that asked for it: the box must not open inside a show or a paint.
    const int number = PlotBuildFault(s.ChartType);
    // The number is captured by value, so changing the chart type before the message opens doesn't
    // alter it. With this as the context object, the call is dropped if the window is destroyed
    // first.
    QMetaObject::invokeMethod(this, [this, number] { ShowFault(number); }, Qt::QueuedConnection);
}

// Keeps the existing geometry. The update only schedules a paint, so several changes in a row may
// end in one frame.
void TfrmThreeDPlot::Redraw() {
    ControlsToSettings();
    glPlot->update();
}

void TfrmThreeDPlot::ShowFault(int number) {
    ShowErrorNumber(FMessages, number);
}

// Renders the view anew and converts the result to three bytes per pixel, blue first, the order a
// 24-bit BMP uses.
QImage TfrmThreeDPlot::Frame() {
    return glPlot->grabFramebuffer().convertToFormat(QImage::Format_BGR888);
}

void TfrmThreeDPlot::Save(const QString& fileName) {
    // The name is settled before the frame is taken, so cancelling costs no rendering and the
    // picture shows the plot as it is after the dialog has closed.
    const QString name = fileName.isEmpty() ? ChooseSaveName() : fileName;
    if (name.isEmpty()) return;
    const QImage frame = Frame();
    std::string failure;
    // The row length is passed along because QImage pads rows to multiples of four bytes: a frame
    // 5 pixels wide has 15 bytes of colour but 16 per row.
    if (!SaveBitmapFile(name.toStdString(),
                        BitmapFileBytes(frame.width(), frame.height(), int(frame.bytesPerLine()),
                                        frame.constBits()),
                        failure))
        ShowError(FMessages, failure);
}

void TfrmThreeDPlot::Copy() {
    const QImage frame = Frame();
    const std::vector<std::uint8_t> bytes = BitmapFileBytes(
        frame.width(), frame.height(), int(frame.bytesPerLine()), frame.constBits());
    auto* data = new QMimeData;
    // The picture is offered twice: as a complete BMP file for programs that ask for image/bmp,
    // and below as a Qt image for other formats. QByteArray copies the bytes, so the vector may go
    // when the method ends.
    data->setData(QStringLiteral("image/bmp"),
                  QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
    data->setImageData(frame);
    // The clipboard takes ownership of the data object, so it must not be deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
}

} // namespace qv
