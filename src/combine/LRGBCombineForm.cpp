/*
 * Builds the LRGB Combine dialog and runs its three jobs: the preview, the alignment against red
 * and the final combination. Params turns the controls, the loaded frames and the stored
 * background levels into one parameter set, which LRGBCombineRows makes into the row function for
 * both preview and result. Preview and alignment go through Runner, which reports back through a
 * progress and a finish callback; FAligning keeps a preview from displacing a running alignment.
 * Input edits and scrolling reach the preview through Timer1, while a changed setting or an opened
 * file asks for it directly.
 */
#include "LRGBCombineForm.h"

#include "adjust/AdjustSession.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace qv {

namespace {

// Runs parallel to radAlignSize: button i stands for AlignSizes[i], both when the buttons are made
// and when grpAlignSizeClick reads them back. A size added here needs a longer array in the header
// too.
constexpr int AlignSizes[] = {64, 128, 256, 512};

// The button is a child of the group box, and Qt makes radio buttons with the same parent exclude
// one another. Each group therefore needs a box of its own.
QRadioButton* AddRadio(QGroupBox* group, QLayout* layout, const QString& text, const char* name) {
    auto* button = new QRadioButton(text, group);
    button->setObjectName(QString::fromLatin1(name));
    layout->addWidget(button);
    return button;
}

} // namespace

TfrmLRGBCombine::TfrmLRGBCombine(IMessageSink& messages, QWidget* parent)
    : TCombineForm(messages, parent, QStringLiteral("LRGB Combine"), LRGBCombineHelpContext,
                   {QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue"),
                    QStringLiteral("Luminance")},
                   QStringLiteral("Preview")) {
    setObjectName(QStringLiteral("frmLRGBCombine"));
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* files = new QWidget;
    auto* filesGrid = new QGridLayout(files);
    // Two by two: red (0, 0) and green (0, 1) on top, blue (1, 0) and luminance (1, 1) below. The
    // channel order 0 to 3 is the one Params relies on.
    for (int i = 0; i < 4; ++i) filesGrid->addWidget(Channel(i).Group, i / 2, i % 2);
    PageControl1->addTab(files, QStringLiteral("Files"));

    auto* settings = new QWidget;
    grpColorSpace = new QGroupBox(QStringLiteral("Color Space"), settings);
    grpColorSpace->setObjectName(QStringLiteral("grpColorSpace"));
    auto* spaceColumn = new QVBoxLayout(grpColorSpace);
    radHSL = AddRadio(grpColorSpace, spaceColumn, QStringLiteral("HSL"), "radHSL");
    radLab = AddRadio(grpColorSpace, spaceColumn, QStringLiteral("CIE L*a*b*"), "radLab");
    // The defaults are set before any signal is connected, so building the dialog asks for no
    // preview.
    radHSL->setChecked(true);
    grpBackground = new QGroupBox(QStringLiteral("Background"), settings);
    grpBackground->setObjectName(QStringLiteral("grpBackground"));
    chkBackground = new QCheckBox(QStringLiteral("Normalize background"), grpBackground);
    chkBackground->setObjectName(QStringLiteral("chkBackground"));
    chkBackground->setChecked(true);
    (new QVBoxLayout(grpBackground))->addWidget(chkBackground);
    grpOutput = new QGroupBox(QStringLiteral("Output Image"), settings);
    grpOutput->setObjectName(QStringLiteral("grpOutput"));
    auto* outputColumn = new QVBoxLayout(grpOutput);
    rad24Bit = AddRadio(grpOutput, outputColumn, QStringLiteral("24-bit color"), "rad24Bit");
    rad48Bit = AddRadio(grpOutput, outputColumn, QStringLiteral("48-bit color"), "rad48Bit");
    rad48Bit->setChecked(true);
    grpAlignSize = new QGroupBox(QStringLiteral("Alignment Reference Area"), settings);
    grpAlignSize->setObjectName(QStringLiteral("grpAlignSize"));
    auto* sizeColumn = new QVBoxLayout(grpAlignSize);
    for (std::size_t i = 0; i < radAlignSize.size(); ++i) {
        const QString text = QStringLiteral("%1 x %1").arg(AlignSizes[i]);
        radAlignSize[i] = AddRadio(grpAlignSize, sizeColumn, text,
                                   QStringLiteral("radAlignSize%1").arg(AlignSizes[i]).toLatin1());
    }
    // Index 1 is 128, the initial value of FAlignSize. No handler is connected yet to copy it
    // over, so the two defaults have to be changed together.
    radAlignSize[1]->setChecked(true);
    auto* settingsGrid = new QGridLayout(settings);
    settingsGrid->addWidget(grpColorSpace, 0, 0);
    settingsGrid->addWidget(grpBackground, 0, 1);
    settingsGrid->addWidget(grpOutput, 1, 0);
    settingsGrid->addWidget(grpAlignSize, 1, 1);
    settingsGrid->setRowStretch(2, 1);
    PageControl1->addTab(settings, QStringLiteral("Settings"));

    chkPreview = new QCheckBox(QStringLiteral("Automatically calculate preview"), grpPreview);
    chkPreview->setObjectName(QStringLiteral("chkPreview"));
    chkPreview->setChecked(true);
    auto* previewRow = new QHBoxLayout;
    previewRow->addWidget(btnPreview);
    previewRow->addWidget(chkPreview);
    previewRow->addStretch(1);
    auto* previewColumn = new QVBoxLayout(grpPreview);
    previewColumn->addWidget(ScrollBox1, 1);
    previewColumn->addLayout(previewRow);

    grpStatus = new QGroupBox(QStringLiteral("Status"), this);
    grpStatus->setObjectName(QStringLiteral("grpStatus"));
    (new QVBoxLayout(grpStatus))->addWidget(lblStatus);
    btnAlign = new QPushButton(QStringLiteral("Align Images"), this);
    btnAlign->setObjectName(QStringLiteral("btnAlign"));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Starting a running single-shot timer begins its interval anew, so a burst of changes ends in
    // one timeout, 100 ms after the last of them.
    Timer1->setSingleShot(true);
    Timer1->setInterval(100);

    auto* left = new QVBoxLayout;
    left->addWidget(PageControl1);
    left->addWidget(grpStatus);
    LayOutDialog(left, btnAlign);

    ConnectChannels([this](int i) { btnOpenClick(i); }, [this] {
        if (chkPreview->isChecked()) Timer1->start();
    });
    for (QRadioButton* r : {radHSL, radLab})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            // One click toggles two buttons, the old one off and the new one on; reacting to "on"
            // alone gives one preview instead of two.
            if (on) SettingChanged();
        });
    connect(chkBackground, &QCheckBox::toggled, this, &TfrmLRGBCombine::SettingChanged);
    connect(chkPreview, &QCheckBox::toggled, this, &TfrmLRGBCombine::SettingChanged);
    for (QRadioButton* r : radAlignSize)
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            // As above, and by the time the "on" signal arrives the new button reports itself
            // checked, which grpAlignSizeClick depends on.
            if (on) grpAlignSizeClick();
        });
    // Scrolling shows another part: computed once the scrolling has paused for 100 ms.
    for (QScrollBar* bar : {ScrollBox1->horizontalScrollBar(), ScrollBox1->verticalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, [this] { Timer1->start(); });
    // The scroll bars start the timer whatever the check box says, and the box or the inputs may
    // change during the wait, so both are tested here at the timeout.
    connect(Timer1, &QTimer::timeout, this, [this] {
        if (chkPreview->isChecked() && AllLoaded()) btnPreviewClick();
    });
    connect(Image1, &TCombinePicture::Pressed, this, &TfrmLRGBCombine::Image1MouseDown);
    connect(btnPreview, &QPushButton::clicked, this, &TfrmLRGBCombine::btnPreviewClick);
    connect(btnAlign, &QPushButton::clicked, this, &TfrmLRGBCombine::btnAlignClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmLRGBCombine::btnOKClick);
    EnableControls();
}

// The parameters carry plain pointers to the planes and own nothing. A job that outlives the call
// has to hold the frames itself, as the preview does with its vector of shared pointers.
TLRGBCombineParams TfrmLRGBCombine::Params(int s) const {
    const auto channel = [this](int i) {
        const TChannelControls& c = Channel(i);
        TLRGBChannel ch;
        ch.Plane = Input(i).Plane.get();
        ch.Max = Input(i).Range.Max;
        ch.Min = Input(i).Range.Min;
        ch.Background = FBackground[static_cast<std::size_t>(i)];
        ch.Intensity = c.IntensityValue();
        ch.OffsetX = c.OffsetX();
        ch.OffsetY = c.OffsetY();
        return ch;
    };
    TLRGBCombineParams p;
    p.Red = channel(0);
    p.Green = channel(1);
    p.Blue = channel(2);
    p.Luminance = channel(3);
    p.ColourSpace = radLab->isChecked() ? TLRGBColourSpace::Lab : TLRGBColourSpace::HSL;
    p.NormalizeBackground = chkBackground->isChecked();
    p.FullScale = s;
    return p;
}

// The preview is shown at zoom 1, so scroll bar values are picture pixels. Bars at 300 and 200
// with a viewport of 400 x 300 give the area 300, 200 to 700, 500, the ends being exclusive. The
// area is not cut to the picture, so it can reach past one smaller than the viewport.
TPixelArea TfrmLRGBCombine::VisibleArea() const {
    const int left = ScrollBox1->horizontalScrollBar()->value();
    const int top = ScrollBox1->verticalScrollBar()->value();
    const QSize room = ScrollBox1->viewport()->size();
    return {left, top, left + room.width(), top + room.height()};
}

void TfrmLRGBCombine::btnOpenClick(int i) {
    // Its background level is known before any preview uses it.
    const TCombineInput& input = Input(i);
    // A channel without a loaded frame goes back to 0, so that no level of an earlier frame stays
    // behind.
    FBackground[static_cast<std::size_t>(i)] =
        input.Loaded() ? BackgroundLevel(*input.Plane, input.Range) : 0;
    EnableControls();
    // Does not look at chkPreview: once all four frames are there, opening a file shows the result
    // even with the automatic preview off.
    if (AllLoaded()) btnPreviewClick();
}

// Also serves chkPreview itself: switching it on computes a preview at once, switching it off
// fails the test and does nothing.
void TfrmLRGBCombine::SettingChanged() {
    if (chkPreview->isChecked() && AllLoaded()) btnPreviewClick();
}

// A press that leaves no room for the area keeps the earlier point and marker. The point is stored
// in the pixels of the picture, and red's size stands for all frames.
void TfrmLRGBCombine::Image1MouseDown(int x, int y) {
    const int a = FAlignSize;
    if (!AlignmentAreaFits(Input(0).Width(), Input(0).Height(), x, y, a)) {
        ShowWarning(Messages(),
                    "The alignment area is too close to the edge of the image. Please select an "
                    "area closer to the center of the image.");
        return;
    }
    FAlignPoint = QPoint(x, y);
    DrawArea();
}

// A larger size is taken without testing that it still fits around the chosen point; btnAlignClick
// makes that test again before it uses the two together.
void TfrmLRGBCombine::grpAlignSizeClick() {
    for (std::size_t i = 0; i < radAlignSize.size(); ++i)
        if (radAlignSize[i]->isChecked()) FAlignSize = AlignSizes[i];
    DrawArea();
}

void TfrmLRGBCombine::DrawArea() {
    if (!FAlignPoint) {
        Image1->SetMarker(std::nullopt);
        return;
    }
    const int a = FAlignSize;
    // The area is centred on the point: 128 at (500, 400) starts at (436, 336) and covers columns
    // 436 to 563.
    Image1->SetMarker(QRect(FAlignPoint->x() - a / 2, FAlignPoint->y() - a / 2, a, a));
}

void TfrmLRGBCombine::btnPreviewClick() {
    // The alignment ends with a preview of its own; one asked for while the combination runs
    // would drop it.
    if (FAligning || Combining() || !AllLoaded() || !CheckInputs()) return;
    // Full scale is 255 whatever output depth is chosen, because the preview goes into a screen
    // bitmap.
    const TLRGBCombineParams params = Params(255);
    const int w = Input(0).Width(), h = Input(0).Height();
    Image1->SetPictureSize(w, h, 1);
    auto bitmap = std::make_shared<TScreenBitmap>();
    if (!bitmap->SetSize(w, h)) {
        ShowError(Messages(), NotEnoughMemoryText);
        return;
    }
    std::vector<std::shared_ptr<const TDataContainer>> frames;
    // The job captures these although it never names them again: they keep the planes alive behind
    // the plain pointers in params if a channel gets another file meanwhile.
    for (int i = 0; i < 4; ++i) frames.push_back(Input(i).Plane);
    const TPixelArea area = VisibleArea();
    SetStatus(QStringLiteral("Creating preview: 0%"));
    Runner().Start(
        [params, bitmap, frames, area](const TProgress& progress) {
            return CombinePreview(LRGBCombineRows(params), area, *bitmap, progress);
        },
        [this](int percent) { SetStatus(QStringLiteral("Creating preview: %1%").arg(percent)); },
        [this, bitmap](bool ok, bool) {
            SetStatus(QStringLiteral("Idle"));
            // A failed or abandoned run leaves the last picture on screen; only the status text is
            // reset.
            if (!ok) return;
            Image1->SetBitmap(std::move(*bitmap));
            DrawArea();
        });
}

void TfrmLRGBCombine::btnAlignClick() {
    if (!AllLoaded() || !CheckDimensions()) return;
    const int w = Input(0).Width(), h = Input(0).Height();
    // Without a press on the preview the middle of the picture is used, (500, 400) for 1000 x 800.
    const QPoint centre = FAlignPoint.value_or(QPoint(w / 2, h / 2));
    const int a = FAlignSize;
    if (!AlignmentAreaFits(w, h, centre.x(), centre.y(), a)) {
        ShowWarning(Messages(),
                    "The alignment area is too close to the edge of the image.  Please click on "
                    "an area closer to the center of the image, or select a smaller alignment "
                    "area.");
        return;
    }
    std::vector<std::shared_ptr<const TDataContainer>> frames;
    for (int i = 0; i < 4; ++i) frames.push_back(Input(i).Plane);
    auto offsets = std::make_shared<std::array<TPixelOffset, 4>>();
    SetStatus(QStringLiteral("Aligning images: 0%"));
    // Set before the job starts, so that EnableControls greys the buttons and btnPreviewClick
    // turns away requests from the timer or the settings.
    FAligning = true;
    EnableControls();
    Runner().Start(
        [frames, offsets, centre, a](const TProgress& progress) {
            return AlignToRed({frames[0].get(), frames[1].get(), frames[2].get(), frames[3].get()},
                              centre.x(), centre.y(), a, *offsets, progress);
        },
        [this](int percent) { SetStatus(QStringLiteral("Aligning images: %1%").arg(percent)); },
        [this, offsets](bool ok, bool) {
            SetStatus(QStringLiteral("Idle"));
            // Cleared before the test of ok, since a failed alignment must free the buttons too,
            // and before btnPreviewClick, which would otherwise refuse.
            FAligning = false;
            EnableControls();
            if (!ok) return;
            // The offsets go into the channel controls, where Params reads them, so preview and
            // final result both use them and the user can still correct them.
            for (int i = 0; i < 4; ++i)
                Channel(i).SetOffsets((*offsets)[static_cast<std::size_t>(i)].X,
                                      (*offsets)[static_cast<std::size_t>(i)].Y);
            // Each offset change asked for a preview of its own; one is enough.
            Timer1->stop();
            btnPreviewClick();
        });
}

void TfrmLRGBCombine::btnOKClick() {
    if (!AllLoaded() || !CheckInputs()) return;
    Timer1->stop();
    // 48-bit colour has 16 bits per channel, hence full scale 65535; 24-bit has 8, hence 255.
    // Scale and depth must be chosen together.
    const bool deep = rad48Bit->isChecked();
    RunCombination(LRGBCombineRows(Params(deep ? 65535 : 255)), Input(0).Width(),
                   Input(0).Height(), deep ? 48 : 24, "LRGB Combine");
}

// The pages stay usable during an alignment and are locked only by the combination. The buttons
// need both to be over and all four frames loaded.
void TfrmLRGBCombine::EnableControls() {
    const bool idle = !Combining();
    const bool ready = idle && !FAligning && AllLoaded();
    PageControl1->setEnabled(idle);
    btnPreview->setEnabled(ready);
    btnAlign->setEnabled(ready);
    btnOK->setEnabled(ready);
}

} // namespace qv
