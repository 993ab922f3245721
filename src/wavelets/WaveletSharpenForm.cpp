/*
 * Runs the wavelet decomposition behind a small progress dialog, then lets five track bars
 * recombine its layers. SetUpForImage must obtain the layers first; Params then pairs them with
 * the bars' positions, and previews and OK both send that bundle to the session. The layers are
 * shared, not copied, and the dialog gives up its reference when it closes.
 */
#include "WaveletSharpenForm.h"

#include "adjust/QtDispatcher.h"
#include "core/TaskThread.h"
#include "view/KivSpin.h"
#include "view/SystemFont.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

namespace qv {

TfrmPreCalc::TfrmPreCalc(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPreCalc"));
    setWindowTitle(QStringLiteral("Calculating"));
    ApplySystemFont(this);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    lblMessage = new QLabel(QStringLiteral("Calculating wavelets.  Please wait..."), this);
    prgProgress = new QProgressBar(this);
    prgProgress->setObjectName(QStringLiteral("prgProgress"));
    prgProgress->setRange(0, WaveletLevels);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    layout->addWidget(lblMessage);
    layout->addWidget(prgProgress);
    layout->addWidget(btnCancel, 0, Qt::AlignRight);
    // The click only raises the flag; the dialog stays up until RunOffMainThread returns to Run,
    // which hides it.
    connect(btnCancel, &QPushButton::clicked, this, [this] { FCancel.store(true); });
}

bool TfrmPreCalc::Run(TWaveletDecomposition& decomposition) {
    // A flag left set by an earlier cancelled run would otherwise cancel this one too.
    FCancel.store(false);
    prgProgress->setValue(0);
    show();
    TQtDispatcher dispatcher(this);
    // Percent turns into whole levels by integer division: 39 x 5 / 100 shows 1, 40 x 5 / 100
    // shows 2.
    const bool done = RunOffMainThread(
        dispatcher, [&](const TProgress& progress) { return decomposition.Run(progress); },
        [this](int percent) { prgProgress->setValue(percent * WaveletLevels / 100); }, &FCancel);
    hide();
    return done;
}

namespace {

const char* const ScaleCaption[WaveletLevels] = {
    "Very small detail", "Small detail", "Medium detail", "Large detail", "Very large detail"};

} // namespace

TfrmWaveletSharpen::TfrmWaveletSharpen(IAdjustHost& host, QWidget* parent)
    : TfrmAdjust(host, parent, QStringLiteral("Wavelet Sharpen"), 600) {
    setObjectName(QStringLiteral("frmWaveletSharpen"));
    grpSettings = new QGroupBox(QStringLiteral("Settings"), this);
    grpSettings->setObjectName(QStringLiteral("grpSettings"));
    auto* grid = new QGridLayout(grpSettings);
    // Scale[i] supplies Weights[i], which applies to layer D(i + 1), so captions, bars and weights
    // must keep one order, finest first.
    for (int i = 0; i < WaveletLevels; ++i)
        Scale[i] =
            MakeTrackSpin(grpSettings, grid, i,
                          {QStringLiteral("Scale%1").arg(i + 1),
                           QString::fromLatin1(ScaleCaption[i]), 1, 500, 25, 1, 0, 500, 0.1L, 1},
                          [this] { RequestPreview(); });
    AddParameterGroup(grpSettings);
}

// The weights are the track bars' positions.
TWaveletParams TfrmWaveletSharpen::Params() const {
    TWaveletParams p;
    for (int i = 0; i < WaveletLevels; ++i)
        p.Weights[i] = static_cast<float>(Scale[i].Track->value());
    p.Layers = FLayers;
    return p;
}

// The layers of the image as it is now, before the first preview; without them (no memory,
// or cancelled) the dialog closes unchanged.
void TfrmWaveletSharpen::SetUpForImage() {
    // Cleared first, so that a failed or cancelled run cannot leave the previous image's layers in
    // use.
    FLayers.reset();
    TWaveletDecomposition decomposition;
    TfrmPreCalc progress(this);
    if (decomposition.Prepare(Host()) && progress.Run(decomposition))
        FLayers = decomposition.Layers();
    // The zero timer closes the dialog from the event loop, after this call has returned.
    if (!FLayers) QTimer::singleShot(0, this, [this] { done(Rejected); });
}

void TfrmWaveletSharpen::done(int result) {
    TfrmAdjust::done(result);
    // If the base call leaves the dialog open, the next preview or OK still needs the layers.
    if (!isVisible()) FLayers.reset();
}

std::unique_ptr<IProcessSession> TfrmWaveletSharpen::MakeSession(TDispatcher& dispatcher) {
    // WaveletSession() casts to this type unchecked, so the two must change together.
    return std::make_unique<TWaveletSession>(Host(), dispatcher, WaveletMessageBase);
}

void TfrmWaveletSharpen::SendPreviewParams() {
    WaveletSession().RequestPreview(Params());
}

bool TfrmWaveletSharpen::SendOK() {
    // Between a failed set-up and the deferred close there are no layers, and OK is refused.
    return FLayers && WaveletSession().Ok(Params());
}

// Reset writes 0, which the bars' minimum turns into 1.
void TfrmWaveletSharpen::ResetControls() {
    for (const TTrackSpin& s : Scale)
        s.Track->setValue(0);
}

} // namespace qv
