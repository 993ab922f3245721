/*
 * Builds one deconvolution dialog from a TDeconvFormSetup and ties its controls to a
 * TDeconvSession, which does the work. The session exists from showEvent to done(), so slots and
 * handlers test FSession before they use it. Preview and OK hand the session a snapshot of the
 * controls taken by Params(). What the session posts comes back through FDispatcher to the handler
 * set in the constructor, which closes the dialog or refreshes the pictures, status and buttons.
 * The three classes at the end supply only their setup, an object name and, for Lucy-Richardson,
 * the first iteration range.
 */
#include "DeconvForm.h"

#include "view/HelpViewer.h"
#include "view/KivSpin.h"
#include "view/QtBitmap.h"
#include "view/SystemFont.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// The order is fixed: Params() casts the button's index to TPSFKind, and grpPSFClick takes index 3
// for Moffat.
const char* const PSFItems[4] = {"Gaussian", "Exponential", "Cauchy", "Moffat"};
constexpr int PictureSide = 220;

// The label stretches its pixmap to its own size, so a 256-pixel preview block is shown shrunk to
// PictureSide.
QLabel* Picture(QWidget* parent, const char* name, int side) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFixedSize(side, side);
    label->setScaledContents(true);
    return label;
}

} // namespace

TfrmDeconvolution::TfrmDeconvolution(IAdjustHost& host, QWidget* parent,
                                     const TDeconvFormSetup& setup)
    : QDialog(parent), FHost(host), FSetup(setup) {
    setWindowTitle(QString::fromLatin1(setup.Caption));
    ApplySystemFont(this);
    setModal(true);
    InstallHelpContext(this, setup.HelpContext);

    auto* settings = new QGroupBox(QStringLiteral("Settings"), this);
    auto* settingsLayout = new QVBoxLayout(settings);
    grpPSF = new QGroupBox(QStringLiteral("Point Spread Function Type"), settings);
    grpPSF->setObjectName(QStringLiteral("grpPSF"));
    auto* items = new QGridLayout(grpPSF);
    for (int i = 0; i < 4; ++i) {
        radPSF[i] = new QRadioButton(QString::fromLatin1(PSFItems[i]), grpPSF);
        // Checked before the signal is connected: grpPSFClick needs the spins and Image2, which do
        // not exist yet.
        radPSF[i]->setChecked(i == 0);
        items->addWidget(radPSF[i], i / 2, i % 2);
        // A change of choice toggles two buttons, one off and one on; reacting only to the latter
        // draws the icon once.
        connect(radPSF[i], &QRadioButton::toggled, this, [this](bool on) {
            if (on) grpPSFClick();
        });
    }
    Image2 = Picture(grpPSF, "Image2", PSFIconSide);
    items->addWidget(Image2, 0, 2, 2, 1);
    settingsLayout->addWidget(grpPSF);

    auto* grid = new QGridLayout;
    const auto redraw = [this] { DrawIcon(); };
    const TDeconvParams defaults = DeconvDefaults(setup.Method);
    Sigma = MakeTrackSpin(
        settings, grid, 0,
        {"Sigma", "PSF Size", setup.SigmaTrackMin, 100, 5, 10, 0.1L, 10, 0.1L, defaults.PSF.Sigma},
        redraw);
    Kurtosis = MakeTrackSpin(
        settings, grid, 1,
        {"Kurtosis", "PSF Wing Adjustment", 110, 400, 14, 100, 1.01L, 4, 0.1L, defaults.PSF.Beta},
        redraw);
    // The spin takes counts up to 65535, beyond the end of the track, unless chkAggressiveClick
    // narrows it. The change callback is empty because the icon does not depend on the iteration
    // count.
    Iterations = MakeTrackSpin(settings, grid, 2,
                               {"Iterations", "Iterations", setup.IterationsTrackMin,
                                setup.IterationsTrackMax, setup.IterationsTick, 1, 1, 65535, 1,
                                static_cast<long double>(defaults.Iterations)},
                               [] {});
    Iterations.Spin->SetFloatFormat(QStringLiteral("0"));
    settingsLayout->addLayout(grid);
    if (setup.Aggressive) {
        chkAggressive =
            new QCheckBox(QStringLiteral("Aggressive (100 iterations maximum)"), settings);
        chkAggressive->setObjectName(QStringLiteral("chkAggressive"));
        // Set before connecting, so the iteration range does not follow the box yet; the derived
        // constructor calls chkAggressiveClick itself for that.
        chkAggressive->setChecked(defaults.Aggressive);
        settingsLayout->addWidget(chkAggressive);
        connect(chkAggressive, &QCheckBox::toggled, this, &TfrmDeconvolution::chkAggressiveClick);
    }
    settingsLayout->addStretch(1);

    auto* preview = new QGroupBox(QStringLiteral("Preview"), this);
    auto* previewLayout = new QGridLayout(preview);
    Image1 = Picture(preview, "Image1", PictureSide);
    Image3 = Picture(preview, "Image3", PictureSide);
    // A plain QLabel has no mouse signals, so presses and moves on the picture are taken in
    // eventFilter.
    Image1->installEventFilter(this);
    Image1->setCursor(Qt::OpenHandCursor);
    previewLayout->addWidget(Image1, 0, 0);
    previewLayout->addWidget(Image3, 0, 1);
    auto* hint = new QLabel(
        QStringLiteral("Click and hold the left mouse button to scroll the image."), preview);
    hint->setObjectName(QStringLiteral("StaticText1"));
    previewLayout->addWidget(hint, 1, 0, 1, 2);
    btnPreview = new QPushButton(QStringLiteral("Preview"), preview);
    btnPreview->setObjectName(QStringLiteral("btnPreview"));
    previewLayout->addWidget(btnPreview, 2, 0);

    auto* status = new QGroupBox(QStringLiteral("Status"), this);
    auto* statusLayout = new QHBoxLayout(status);
    lblStatus = new QLabel(QStringLiteral("Idle"), status);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setMinimumWidth(180);
    ProgressBar = new QProgressBar(status);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    statusLayout->addWidget(lblStatus);
    statusLayout->addWidget(ProgressBar, 1);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addStretch(1);

    // The group boxes' captions in the form's face.
    for (QGroupBox* group : {settings, preview, status, grpPSF}) {
        // Only the family is replaced; each group keeps the size and weight it had.
        QFont font = group->font();
        font.setFamily(this->font().family());
        group->setFont(font);
    }
    auto* top = new QGridLayout(this);
    top->addWidget(settings, 0, 0);
    top->addWidget(preview, 0, 1);
    top->addLayout(buttons, 0, 2, 2, 1);
    top->addWidget(status, 1, 0, 1, 2);

    connect(btnPreview, &QPushButton::clicked, this, &TfrmDeconvolution::btnPreviewClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmDeconvolution::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmDeconvolution::btnCancelClick);
    // The session reports an outcome instead of closing the dialog itself, so done() destroys it
    // only after HandleMessage has returned. A message that arrives after that finds no session
    // and is dropped.
    FDispatcher.SetHandler([this](int message, std::uintptr_t) {
        if (!FSession) return;
        switch (FSession->HandleMessage(message)) {
        case TDeconvSession::TOutcome::Applied:
            done(Accepted);
            break;
        case TDeconvSession::TOutcome::Cancelled:
            done(Rejected);
            break;
        case TDeconvSession::TOutcome::None:
            ShowPreviewResult();
            break;
        }
    });
    // Comes last because it reads all three spins through Params(): it sets the first enabled
    // state of the wing adjustment and draws the first icon.
    grpPSFClick();
}

TfrmDeconvolution::~TfrmDeconvolution() {
    // A run still going ends here, its iteration calls served while it stops.
    FSession.reset();
    // The handler captures this, so it is cleared once the session is gone. reset() empties the
    // pointer before it destroys the session, so a message reaching the handler meanwhile returns
    // at its null test.
    FDispatcher.SetHandler(nullptr);
}

// Reads the spins, not the tracks. The result is a copy, so moving a control later does not alter
// a run already started.
TDeconvParams TfrmDeconvolution::Params() const {
    TDeconvParams p;
    for (int i = 0; i < 4; ++i)
        if (radPSF[i]->isChecked()) p.PSF.Kind = static_cast<TPSFKind>(i);
    p.PSF.Sigma = static_cast<float>(Sigma.Spin->Value());
    p.PSF.Beta = static_cast<float>(Kurtosis.Spin->Value());
    // The spin's value is a floating-point number; rounding to the nearest avoids the cast turning
    // something like 29.9999 into 29.
    p.Iterations = static_cast<int>(std::nearbyint(Iterations.Spin->Value()));
    // Dialogs without the check box have a null pointer here and use the method's own default.
    p.Aggressive =
        chkAggressive ? chkAggressive->isChecked() : DeconvDefaults(FSetup.Method).Aggressive;
    return p;
}

void TfrmDeconvolution::grpPSFClick() {
    Kurtosis.SetEnabled(radPSF[3]->isChecked());
    DrawIcon();
}

// Track and spin must get the same upper limit. Lowering the maximum pulls a higher track position
// down with it, 500 to 100 for example; clearing the box widens the range again but does not bring
// the old position back.
void TfrmDeconvolution::chkAggressiveClick() {
    const bool limited = chkAggressive->isChecked();
    Iterations.Track->setMaximum(limited ? 100 : 1000);
    Iterations.Track->setTickInterval(limited ? 5 : 50);
    Iterations.Spin->SetMaxValue(limited ? 100 : 1000);
}

// Redraws from the current controls, with or without a session. If drawing fails, the user gets a
// message and the previous icon stays.
void TfrmDeconvolution::DrawIcon() {
    TScreenBitmap icon;
    if (!DrawPSFIcon(Params().PSF, icon)) {
        ShowErrorNumber(FHost.Messages(), 5001);
        return;
    }
    Image2->setPixmap(QPixmap::fromImage(ScreenImage(icon).copy()));
}

namespace {

// A 256 x 256 picture in the button face's colour with the given picture at its top-left.
QPixmap BlockPicture(const QImage& shown, const QColor& face) {
    QImage block(PreviewSide, PreviewSide, QImage::Format_RGB888);
    block.fill(face);
    QPainter painter(&block);
    painter.drawImage(0, 0, shown);
    // The painter has to release the image before the pixmap is made from it.
    painter.end();
    return QPixmap::fromImage(block);
}

} // namespace

// Puts the unprocessed block in both pictures, so a drag also replaces an earlier preview result
// in Image1. An image smaller than the block gives a smaller cut-out: 100 x 300 pixels yield 100 x
// 256, and BlockPicture leaves the remainder in the button colour.
void TfrmDeconvolution::ShowBlock() {
    if (!FSession) return;
    const TFImage& image = FHost.CurrentImage();
    const TPreviewRect& r = FSession->PreviewRect();
    const QImage screen = ScreenImage(image.ScreenBitmap);
    const QPixmap block =
        BlockPicture(screen.copy(r.Left, r.Top, std::min(image.Width, PreviewSide),
                                 std::min(image.Height, PreviewSide)),
                     palette().button().color());
    Image1->setPixmap(block);
    Image3->setPixmap(block);
}

// Runs for every message that does not close the dialog, progress included, so the result may
// still be empty; Image1 then keeps what it shows. Image3 is left alone for comparison.
void TfrmDeconvolution::ShowPreviewResult() {
    SessionChanged();
    if (FSession && !FSession->PreviewResult().Empty())
        Image1->setPixmap(
            BlockPicture(ScreenImage(FSession->PreviewResult()), palette().button().color()));
}

void TfrmDeconvolution::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FSession = std::make_unique<TDeconvSession>(FHost, FDispatcher, FSetup.Method);
    // Set before Show(), so that a change reported from there already reaches the controls.
    // ShowBlock comes after it because it needs the session's preview rectangle.
    FSession->OnChanged = [this] { SessionChanged(); };
    FSession->Show();
    ShowBlock();
    DrawIcon();
}

// Brings the status line, progress and buttons in line with the session's state. Preview and OK
// need an idle session, so a second run cannot be started from them during the first. Callers may
// use it after done(), when it returns at once.
void TfrmDeconvolution::SessionChanged() {
    if (!FSession) return;
    lblStatus->setText(QString::fromStdString(FSession->Status()));
    ProgressBar->setValue(FSession->ProgressPosition());
    const TDeconvState state = FSession->State();
    const bool idle = state == TDeconvState::Idle;
    btnPreview->setEnabled(idle);
    btnOK->setEnabled(idle);
    // A preview can be stopped too: a long one must not hold the dialog.
    btnCancel->setEnabled(state != TDeconvState::Stopping);
}

// Returning true consumes the event. Everything not handled here goes to QDialog, as does all
// input while there is no session.
bool TfrmDeconvolution::eventFilter(QObject* watched, QEvent* event) {
    if (watched != Image1 || !FSession) return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        FSession->MouseDown(at.x(), at.y());
        return true;
    }
    if (event->type() == QEvent::MouseMove) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->position().toPoint();
        // Moves count only with the left button held, and the pictures are rebuilt only when the
        // session reports that the block has moved.
        if ((mouse->buttons() & Qt::LeftButton) && FSession->MouseMove(at.x(), at.y())) ShowBlock();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmDeconvolution::btnPreviewClick() {
    if (FSession) FSession->StartPreview(Params());
    SessionChanged();
}

void TfrmDeconvolution::btnOKClick() {
    if (FSession) FSession->StartRun(Params());
    SessionChanged();
}

void TfrmDeconvolution::btnCancelClick() {
    // A true result from Cancel() lets the dialog close now. Otherwise it stays open, and the
    // handler closes it when the session's Cancelled outcome arrives.
    if (!FSession || FSession->Cancel()) done(Rejected);
    SessionChanged();
}

void TfrmDeconvolution::reject() {
    // Esc presses Cancel: during a run it stops the run.
    btnCancelClick();
}

// Tested before QDialog::closeEvent, which would call reject() and so press Cancel: closing the
// window during a run is ignored and does not stop the run.
void TfrmDeconvolution::closeEvent(QCloseEvent* event) {
    if (FSession && !FSession->CanClose()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Every way of closing ends here, so this test also holds back a done() called from elsewhere. The
// session is destroyed before QDialog::done hides the dialog and emits its signals, so whoever
// receives them finds Session() null.
void TfrmDeconvolution::done(int result) {
    if (FSession && !FSession->CanClose()) return;
    FSession.reset();
    QDialog::done(result);
}

TfrmLucyRichardson::TfrmLucyRichardson(IAdjustHost& host, QWidget* parent)
    : TfrmDeconvolution(host, parent,
                        {TDeconvMethod::LucyRichardson, "Lucy Richardson Deconvolution", 580, 1, 1,
                         100, 5, true}) {
    setObjectName(QStringLiteral("frmLucyRichardson"));
    // Matches the iteration range to the box's starting state: up to 100 with ticks every 5 when
    // checked, otherwise up to 1000 with ticks every 50. The base constructor has already created
    // the box.
    chkAggressiveClick();
}

// Offers no "Aggressive" box, so chkAggressive stays null and the iteration track keeps its range
// of 1 to 100.
TfrmVanCittert::TfrmVanCittert(IAdjustHost& host, QWidget* parent)
    : TfrmDeconvolution(
          host, parent,
          {TDeconvMethod::VanCittert, "Van Cittert Deconvolution", 590, 1, 1, 100, 5, false}) {
    setObjectName(QStringLiteral("frmVanCittert"));
}

// Both the size and the iteration track start at 0 here, below the spins' lowest values of 0.1 and
// 1; the run gets the spins' values.
TfrmMaximumEntropy::TfrmMaximumEntropy(IAdjustHost& host, QWidget* parent)
    : TfrmDeconvolution(host, parent,
                        {TDeconvMethod::MaximumEntropy, "Maximum Entropy Deconvolution", 570, 0, 0,
                         500, 25, false}) {
    setObjectName(QStringLiteral("frmMaximumEntropy"));
}

} // namespace qv
