/*
 * Collects the photometry settings in a window of two pages and announces changes as signals.
 * Radii and Settings read the widgets afresh on each call, so a receiver of a signal gets the
 * values then shown; only the colour is kept apart, in FColour. Changes to a radius, the standard
 * magnitude or the colour end in RestyleApertures, while those to partial pixels, background or
 * camera emit ComputeApertures. A radius edit first passes through OrderRadii, and the result is
 * written back to the edits before the signal goes out.
 */
#include "PhotometryForm.h"

#include "view/HelpViewer.h"
#include "view/KivSpin.h"
#include "view/SystemFont.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qv {
namespace {

// The limits are set before the value. The same number serves as the default and as the first
// value shown, and two decimals are used unless a format is given, as for the gain.
TKivSpin* CreateSpin(QWidget* parent, const char* name, long double low, long double high,
                     long double value, const char* format = "0.00") {
    auto* spin = new TKivSpin(parent);
    spin->setObjectName(QString::fromLatin1(name));
    spin->SetFloatFormat(QString::fromLatin1(format));
    spin->SetIncrement(1);
    spin->SetMinValue(low);
    spin->SetMaxValue(high);
    spin->SetDefaultValue(value);
    spin->SetValue(value);
    return spin;
}

} // namespace

TfrmPhotometry::TfrmPhotometry(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmPhotometry"));
    setWindowTitle(QStringLiteral("Photometry"));
    ApplySystemFont(this);
    InstallHelpContext(this, PhotometryHelpContext);

    // Both page functions take PageControl1 as the parent of their page, so it has to exist before
    // they run.
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(CreateAperturesPage(), QStringLiteral("Apertures"));
    PageControl1->addTab(CreateSettingsPage(), QStringLiteral("Settings"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    // Needs Image1, which CreateSettingsPage made.
    PaintSwatch();

    // A cancelled dialog returns an invalid colour, which btnSetClick takes as no change.
    ChooseColour = [this](const QColor& current) {
        return QColorDialog::getColor(current, this, QStringLiteral("Aperture Colour"));
    };
    // One handler serves all three edits because it compares the radii as a set, whichever of them
    // changed.
    for (TKivSpin* radius : {edtRad1, edtRad2, edtRad3})
        connect(radius, &TKivSpin::Change, this, &TfrmPhotometry::edtRad1Change);
    // A signal connected to a signal: the change is passed on with no slot between.
    connect(edtStdStar, &TKivSpin::Change, this, &TfrmPhotometry::RestyleApertures);
    connect(btnSet, &QPushButton::clicked, this, &TfrmPhotometry::btnSetClick);
    connect(btnClear, &QPushButton::clicked, this, &TfrmPhotometry::ClearApertures);
    // The clicked signals here and below come from the user's clicks, not from setChecked, so
    // checking a box in code announces nothing.
    connect(chkPartialPixels, &QCheckBox::clicked, this, &TfrmPhotometry::ComputeApertures);
    connect(FBackgroundGroup, &QButtonGroup::idClicked, this, &TfrmPhotometry::ComputeApertures);
    for (TKivSpin* camera : {edtGain, edtReadNoise})
        connect(camera, &TKivSpin::Change, this, &TfrmPhotometry::ComputeApertures);
}

QWidget* TfrmPhotometry::CreateAperturesPage() {
    auto* page = new QWidget(PageControl1);
    page->setObjectName(QStringLiteral("tabApertures"));
    // The three ranges overlap, so an aperture of 50 can be entered while the inner radius is
    // still 20. The limits alone do not keep the radii in order; edtRad1Change hands them to
    // OrderRadii for that.
    edtRad1 = CreateSpin(page, "edtRad1", 2, 50, 10);
    edtRad2 = CreateSpin(page, "edtRad2", 6, 60, 20);
    edtRad3 = CreateSpin(page, "edtRad3", 7, 70, 30);
    btnClear = new QPushButton(QStringLiteral("Clear Apertures"), page);
    btnClear->setObjectName(QStringLiteral("btnClear"));
    auto* grpStdStar = new QGroupBox(QStringLiteral("Standard Star"), page);
    grpStdStar->setObjectName(QStringLiteral("grpStdStar"));
    edtStdStar = CreateSpin(grpStdStar, "edtStdStar", -15, 100, 10);
    auto* standard = new QFormLayout(grpStdStar);
    standard->addRow(QStringLiteral("Magnitude"), edtStdStar);
    standard->addRow(
        new QLabel(QStringLiteral("Standard star is always aperture zero."), grpStdStar));

    auto* layout = new QFormLayout(page);
    layout->addRow(QStringLiteral("Aperture Radius"), edtRad1);
    layout->addRow(QStringLiteral("Annulus Inner Radius"), edtRad2);
    layout->addRow(QStringLiteral("Annulus Outer Radius"), edtRad3);
    layout->addRow(btnClear);
    layout->addRow(new QLabel(QStringLiteral("Click on a star to add an aperture."), page));
    layout->addRow(grpStdStar);
    return page;
}

QWidget* TfrmPhotometry::CreateSettingsPage() {
    auto* page = new QWidget(PageControl1);
    page->setObjectName(QStringLiteral("tabSettings"));
    auto* grpPixels = new QGroupBox(QStringLiteral("Pixel Calculation"), page);
    chkPartialPixels = new QCheckBox(QStringLiteral("Calculate partial pixels"), grpPixels);
    chkPartialPixels->setObjectName(QStringLiteral("chkPartialPixels"));
    chkPartialPixels->setChecked(true);
    (new QVBoxLayout(grpPixels))->addWidget(chkPartialPixels);

    grpBackground = new QGroupBox(QStringLiteral("Background Calculation"), page);
    grpBackground->setObjectName(QStringLiteral("grpBackground"));
    radMedian = new QRadioButton(QStringLiteral("Use median"), grpBackground);
    radMedian->setObjectName(QStringLiteral("radMedian"));
    radMode = new QRadioButton(QStringLiteral("Use mode"), grpBackground);
    radMode->setObjectName(QStringLiteral("radMode"));
    radMedian->setChecked(true);
    // The group makes the two buttons exclusive. The id that idClicked carries is dropped on the
    // way to ComputeApertures, and Settings looks at radMode instead.
    FBackgroundGroup = new QButtonGroup(this);
    FBackgroundGroup->addButton(radMedian, int(TBackgroundMethod::Median));
    FBackgroundGroup->addButton(radMode, int(TBackgroundMethod::Mode));
    auto* background = new QVBoxLayout(grpBackground);
    background->addWidget(radMedian);
    background->addWidget(radMode);

    // A default TCameraNoise supplies the starting gain and read noise, so the window and the
    // struct cannot disagree about the defaults.
    const TCameraNoise camera;
    grpCamera = new QGroupBox(QStringLiteral("Camera"), page);
    grpCamera->setObjectName(QStringLiteral("grpCamera"));
    edtGain = CreateSpin(grpCamera, "edtGain", 0.01, 1000, camera.Gain, "0.000");
    edtReadNoise = CreateSpin(grpCamera, "edtReadNoise", 0, 1000, camera.ReadNoise);
    auto* cameraLayout = new QFormLayout(grpCamera);
    cameraLayout->addRow(QStringLiteral("Gain (e-/ADU)"), edtGain);
    cameraLayout->addRow(QStringLiteral("Read Noise (e-)"), edtReadNoise);
    auto* fromHeader = new QLabel(
        QStringLiteral("An image whose header has EGAIN or GAIN, or RDNOISE, uses those."),
        grpCamera);
    fromHeader->setWordWrap(true);
    cameraLayout->addRow(fromHeader);

    auto* grpColour = new QGroupBox(QStringLiteral("Aperture Colors"), page);
    Image1 = new QLabel(grpColour);
    Image1->setObjectName(QStringLiteral("Image1"));
    // The same size as the pixmap that PaintSwatch makes.
    Image1->setFixedSize(25, 25);
    btnSet = new QPushButton(QStringLiteral("Set..."), grpColour);
    btnSet->setObjectName(QStringLiteral("btnSet"));
    auto* colour = new QHBoxLayout(grpColour);
    colour->addWidget(Image1);
    colour->addWidget(btnSet);
    colour->addStretch();

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(grpPixels);
    layout->addWidget(grpBackground);
    layout->addWidget(grpCamera);
    layout->addWidget(grpColour);
    layout->addStretch();
    return page;
}

// Narrowed to float here, and edtRad1Change compares these same floats, so the rounding alone does
// not make an edit look changed.
TApertureRadii TfrmPhotometry::Radii() const {
    return {float(edtRad1->Value()), float(edtRad2->Value()), float(edtRad3->Value())};
}

TPhotometrySettings TfrmPhotometry::Settings() const {
    TPhotometrySettings s;
    s.PartialPixels = chkPartialPixels->isChecked();
    // Anything but a checked radMode means the median.
    s.Background = radMode->isChecked() ? TBackgroundMethod::Mode : TBackgroundMethod::Median;
    s.StdMagnitude = double(edtStdStar->Value());
    s.Camera = {double(edtGain->Value()), double(edtReadNoise->Value())};
    return s;
}

// Writes back only the radii that OrderRadii changed, so an edit that already fits is left
// untouched. However many edits are corrected, RestyleApertures goes out once, after the last of
// them, and Radii then returns the ordered set.
void TfrmPhotometry::edtRad1Change() {
    const TApertureRadii shown = Radii();
    const TApertureRadii ordered = OrderRadii(shown);
    // Writing an edit would call this again: the edits change quietly, once.
    TKivSpin* const edits[] = {edtRad1, edtRad2, edtRad3};
    const float values[] = {ordered.Aperture, ordered.Inner, ordered.Outer};
    const float before[] = {shown.Aperture, shown.Inner, shown.Outer};
    for (int i = 0; i < 3; ++i)
        if (values[i] != before[i]) {
            // Silences this one edit until the end of the block, just long enough for SetValue.
            const QSignalBlocker quiet(edits[i]);
            edits[i]->SetValue(values[i]);
        }
    emit RestyleApertures();
}

void TfrmPhotometry::btnSetClick() {
    const QColor chosen = ChooseColour(QColor::fromRgb(FColour));
    // Cancelling leaves the colour, the swatch and the apertures as they were.
    if (!chosen.isValid()) return;
    // QColor::rgb puts the alpha in the top byte, and the mask removes it: 0xFFFF8000 becomes
    // 0xFF8000. FColour thus stays in the form 0xRRGGBB, and QColor::fromRgb takes it back as an
    // opaque colour.
    FColour = chosen.rgb() & 0xFFFFFF;
    PaintSwatch();
    emit RestyleApertures();
}

void TfrmPhotometry::PaintSwatch() {
    QPixmap swatch(25, 25);
    swatch.fill(QColor::fromRgb(FColour));
    Image1->setPixmap(swatch);
}

// Qt also sends a show event when a minimised window is restored, so Shown can come again with no
// Closed in between. A receiver has to cope with that.
void TfrmPhotometry::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    PaintSwatch();
    emit Shown();
}

// Reached through close or the window's close button; hide sends no close event and so does not
// emit Closed.
void TfrmPhotometry::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    emit Closed();
}

} // namespace qv
