/*
 * Builds the RGB Combine dialog, computes its preview and starts the final combination. Params
 * gathers frames, intensities and offsets from the controls, and RGBCombineRows turns them into
 * the row function used at 255 for the preview and at the chosen depth for the result. The first
 * preview waits for its button; FPreviewShown then lets input changes restart it through Timer1.
 * Zooming only rescales the bitmap already computed.
 */
#include "RGBCombineForm.h"

#include "adjust/AdjustSession.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace qv {

namespace {
// Zoom factors are whole numbers from 1 to this, shown as 100% to 800%.
constexpr int MaxZoom = 8;
}

TfrmRGBCombine::TfrmRGBCombine(IMessageSink& messages, QWidget* parent)
    : TCombineForm(messages, parent, QStringLiteral("RGB Combine"), RGBCombineHelpContext,
                   {QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue")},
                   QStringLiteral("Preview - 100%")) {
    setObjectName(QStringLiteral("frmRGBCombine"));
    grpOutput = new QGroupBox(QStringLiteral("Output Image"), this);
    grpOutput->setObjectName(QStringLiteral("grpOutput"));
    rad24Bit = new QRadioButton(QStringLiteral("24-bit color"), grpOutput);
    rad24Bit->setObjectName(QStringLiteral("rad24Bit"));
    rad48Bit = new QRadioButton(QStringLiteral("48-bit color"), grpOutput);
    rad48Bit->setObjectName(QStringLiteral("rad48Bit"));
    // Chosen before any handler runs; the depth is read in btnOKClick alone, so changing it needs
    // no new preview.
    rad24Bit->setChecked(true);
    auto* outputRow = new QHBoxLayout(grpOutput);
    outputRow->addWidget(rad24Bit);
    outputRow->addWidget(rad48Bit);

    btnZoomIn = new QPushButton(QStringLiteral("Zoom In"), grpPreview);
    btnZoomIn->setObjectName(QStringLiteral("btnZoomIn"));
    btnZoomOut = new QPushButton(QStringLiteral("Zoom Out"), grpPreview);
    btnZoomOut->setObjectName(QStringLiteral("btnZoomOut"));
    auto* previewButtons = new QHBoxLayout;
    previewButtons->addWidget(btnPreview);
    previewButtons->addWidget(btnZoomIn);
    previewButtons->addWidget(btnZoomOut);
    previewButtons->addStretch(1);
    auto* previewColumn = new QVBoxLayout(grpPreview);
    previewColumn->addWidget(ScrollBox1, 1);
    previewColumn->addLayout(previewButtons);
    previewColumn->addWidget(lblStatus);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(100);

    auto* inputs = new QVBoxLayout;
    for (int i = 0; i < 3; ++i) inputs->addWidget(Channel(i).Group);
    inputs->addWidget(grpOutput);
    inputs->addStretch(1);
    LayOutDialog(inputs, nullptr);

    // The base opens the file; the check of the buttons and the preview follow it here.
    ConnectChannels([this](int i) { btnOpenClick(i); }, [this] { InputChanged(); });
    connect(btnPreview, &QPushButton::clicked, this, &TfrmRGBCombine::btnPreviewClick);
    connect(btnZoomIn, &QPushButton::clicked, this, &TfrmRGBCombine::btnZoomInClick);
    connect(btnZoomOut, &QPushButton::clicked, this, &TfrmRGBCombine::btnZoomOutClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmRGBCombine::btnOKClick);
    // Tested again at the timeout, because a file may have failed to open since the timer was
    // started.
    connect(Timer1, &QTimer::timeout, this, [this] {
        if (FPreviewShown && AllLoaded()) btnPreviewClick();
    });
    EnableControls();
}

// The planes are passed as plain pointers, so whoever runs a job with the result must keep the
// frames alive for as long as it reads them.
TRGBCombineParams TfrmRGBCombine::Params(int s) const {
    TRGBCombineParams p;
    for (int i = 0; i < 3; ++i) {
        const TChannelControls& c = Channel(i);
        // The maximum counts from 0: an all-negative frame is black.
        p.Channels[static_cast<std::size_t>(i)] = {Input(i).Plane.get(),
                                                   std::max(0.0f, Input(i).Range.Max),
                                                   c.IntensityValue(), c.OffsetX(), c.OffsetY()};
    }
    p.FullScale = s;
    return p;
}

// The channel number is not needed, as nothing is stored per channel here. The buttons are updated
// even before a first preview, since this frame may be the one that completes the set.
void TfrmRGBCombine::btnOpenClick(int) {
    EnableControls();
    if (FPreviewShown) InputChanged();
}

void TfrmRGBCombine::InputChanged() {
    if (FPreviewShown) Timer1->start();
}

void TfrmRGBCombine::btnPreviewClick() {
    // A preview asked for while the combination runs would drop it.
    if (Combining() || !AllLoaded() || !CheckInputs()) return;
    const TRGBCombineParams params = Params(255);
    const int w = Input(0).Width(), h = Input(0).Height();
    auto bitmap = std::make_shared<TScreenBitmap>();
    // The bitmap is allocated before the job starts, so a lack of memory is reported here and the
    // old preview stays.
    if (!bitmap->SetSize(w, h)) {
        ShowError(Messages(), NotEnoughMemoryText);
        return;
    }
    // The job holds the frames it reads.
    std::vector<std::shared_ptr<const TDataContainer>> frames;
    for (int i = 0; i < 3; ++i) frames.push_back(Input(i).Plane);
    SetStatus(QStringLiteral("Creating preview: 0%"));
    Runner().Start(
        [params, bitmap, frames, w, h](const TProgress& progress) {
            // The area is the whole picture, not the part in view, so scrolling and zooming need
            // no further computing.
            return CombinePreview(RGBCombineRows(params), {0, 0, w, h}, *bitmap, progress);
        },
        [this](int percent) { SetStatus(QStringLiteral("Creating preview: %1%").arg(percent)); },
        [this, bitmap, w, h](bool ok, bool) {
            SetStatus(QStringLiteral("Idle"));
            if (!ok) return;
            Image1->SetBitmap(std::move(*bitmap));
            // FZoom is read when the job ends, not when it starts, so a zoom changed in the
            // meantime is respected.
            Image1->SetPictureSize(w, h, FZoom);
            // Set by the first preview that succeeds and not taken back here; from then on input
            // changes start the timer and the zoom buttons work.
            FPreviewShown = true;
            EnableControls();
        });
}

void TfrmRGBCombine::btnZoomInClick() {
    // Held at the limit: at 8 a further click leaves 8, and btnZoomOutClick stops at 1 in the same
    // way.
    FZoom = std::min(MaxZoom, FZoom + 1);
    ShowZoom();
}

void TfrmRGBCombine::btnZoomOutClick() {
    FZoom = std::max(1, FZoom - 1);
    ShowZoom();
}

// Takes the size from the bitmap shown, not from the inputs, which may have changed since it was
// computed. Zoom 3 gives the title "Preview - 300%"; the constructor's title matches the initial
// zoom of 1.
void TfrmRGBCombine::ShowZoom() {
    const TScreenBitmap& b = Image1->Bitmap();
    Image1->SetPictureSize(b.Width(), b.Height(), FZoom);
    grpPreview->setTitle(QStringLiteral("Preview - %1%").arg(FZoom * 100));
}

void TfrmRGBCombine::btnOKClick() {
    if (!AllLoaded() || !CheckInputs()) return;
    // Drops a preview still waiting on the timer, as the combination takes over from here.
    Timer1->stop();
    const bool deep = rad48Bit->isChecked();
    RunCombination(RGBCombineRows(Params(deep ? 65535 : 255)), Input(0).Width(),
                   Input(0).Height(), deep ? 48 : 24, "RGB Combine");
}

// Inputs and output depth are locked while the combination runs. The zoom buttons ask for a shown
// preview rather than loaded frames, since they work on the existing bitmap.
void TfrmRGBCombine::EnableControls() {
    const bool idle = !Combining();
    const bool ready = idle && AllLoaded();
    for (int i = 0; i < 3; ++i) Channel(i).Group->setEnabled(idle);
    grpOutput->setEnabled(idle);
    btnPreview->setEnabled(ready);
    btnOK->setEnabled(ready);
    btnZoomIn->setEnabled(idle && FPreviewShown);
    btnZoomOut->setEnabled(idle && FPreviewShown);
}

} // namespace qv
