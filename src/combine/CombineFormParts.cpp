/*
 * Builds the channel controls, file prompt and preview widget of a combine dialog, and runs its
 * long computations on worker jobs. TCombineRunner gives every job a fresh number; a job's
 * messages come back through the dispatcher to Handle, which compares that number with the current
 * job before it calls anything. A replaced job moves to a retired list until its end message
 * arrives, so Start does not wait for it. The preview keeps its bitmap, zoom and marker as
 * separate state, and both painting and mouse handling divide by the zoom.
 */
#include "CombineFormParts.h"

#include "view/KivSpin.h"
#include "view/QtBitmap.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// The limits go in before the value, so the value is given to a spin whose range is already set.
// The parent owns the spin.
TKivSpin* MakeSpin(QWidget* parent, const QString& name, long double min, long double max,
                   long double increment, long double value) {
    auto* spin = new TKivSpin(parent);
    spin->setObjectName(name);
    spin->SetFloatFormat(QStringLiteral("0.00"));
    spin->SetIncrement(increment);
    spin->SetMinValue(min);
    spin->SetMaxValue(max);
    spin->SetDefaultValue(value);
    spin->SetValue(value);
    return spin;
}

// Ties go to the even neighbour under the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
int RoundSpin(const TKivSpin* spin) {
    return static_cast<int>(std::nearbyint(spin->Value()));
}

} // namespace

double TChannelControls::IntensityValue() const {
    return static_cast<double>(Intensity->Value());
}

int TChannelControls::OffsetX() const {
    return RoundSpin(OffX);
}

int TChannelControls::OffsetY() const {
    return RoundSpin(OffY);
}

void TChannelControls::SetOffsets(int x, int y) {
    OffX->SetValue(x);
    OffY->SetValue(y);
}

// Every widget is a child of the group, and the group of parent, so Qt deletes them; the returned
// struct only holds plain pointers, and copying it copies no widget.
TChannelControls MakeChannelGroup(QWidget* parent, const QString& title, const QString& channel) {
    TChannelControls c;
    c.Group = new QGroupBox(title, parent);
    c.Group->setObjectName(QStringLiteral("grp%1").arg(channel));
    c.File = new QLineEdit(c.Group);
    c.File->setObjectName(QStringLiteral("edt%1File").arg(channel));
    c.File->setReadOnly(true);
    c.Open = new QPushButton(QStringLiteral("Open..."), c.Group);
    c.Open->setObjectName(QStringLiteral("btnOpen%1").arg(channel));
    c.Intensity = MakeSpin(c.Group, QStringLiteral("edt%1Intensity").arg(channel), 0.1, 10, 0.1, 1);
    c.OffX = MakeSpin(c.Group, QStringLiteral("edt%1OffX").arg(channel), -32767, 32767, 1, 0);
    c.OffY = MakeSpin(c.Group, QStringLiteral("edt%1OffY").arg(channel), -32767, 32767, 1, 0);
    auto* grid = new QGridLayout(c.Group);
    grid->addWidget(new QLabel(QStringLiteral("File"), c.Group), 0, 0);
    // Spans columns 1 to 3, so that the two label and spin pairs of the offset row fit beneath it.
    grid->addWidget(c.File, 0, 1, 1, 3);
    grid->addWidget(c.Open, 0, 4);
    grid->addWidget(new QLabel(QStringLiteral("Relative intensity"), c.Group), 1, 0);
    grid->addWidget(c.Intensity, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Offset X"), c.Group), 2, 0);
    grid->addWidget(c.OffX, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Offset Y"), c.Group), 2, 2);
    grid->addWidget(c.OffY, 2, 3);
    return c;
}

QStringList CombineOpenFilters() {
    return {QStringLiteral("All Supported Files (*.fts *.fit *.fits *.tif *.tiff)"),
            QStringLiteral("FITS Files (*.fts *.fit *.fits)"),
            QStringLiteral("TIFF Files (*.tif *.tiff)"), QStringLiteral("All Files (*)")};
}

QString ChooseCombineFile(QWidget* parent) {
    QFileDialog dialog(parent, QStringLiteral("Open"));
    dialog.setObjectName(QStringLiteral("OpenDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(CombineOpenFilters());
    // Cancelling and accepting without a selection both end in an empty string, so the caller has
    // one case to test.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

// ---- TCombinePicture

TCombinePicture::TCombinePicture(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Image1"));
    // Qt does not clear the background of an opaque widget, so paintEvent has to cover the whole
    // exposed rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Only schedules a repaint. The widget keeps its size, so a bitmap of other dimensions also needs
// SetPictureSize.
void TCombinePicture::SetBitmap(TScreenBitmap bitmap) {
    FBitmap = std::move(bitmap);
    update();
}

// The size is fixed so that a layout cannot stretch the widget away from the zoom. zoom must be at
// least 1, as it is used as a divisor later.
void TCombinePicture::SetPictureSize(int width, int height, int zoom) {
    FZoom = zoom;
    setFixedSize(static_cast<int>(std::nearbyint(static_cast<double>(width) * zoom)),
                 static_cast<int>(std::nearbyint(static_cast<double>(height) * zoom)));
    update();
}

void TCombinePicture::SetMarker(std::optional<QRect> marker) {
    FMarker = marker;
    update();
}

void TCombinePicture::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::black);
    const QImage image = ScreenImage(FBitmap);
    if (!image.isNull()) {
        // Only the part in view, stretched without smoothing: cost follows the window, not the
        // picture.
        const QRect shown = event->rect();
        // The division rounds down at both ends, and the 2 extra pixels make up for it. At zoom 3
        // an exposed strip from 5, 4 wide, touches picture columns 1 and 2; the source starts at 1
        // and is 3 wide.
        const QRect source(shown.left() / FZoom, shown.top() / FZoom,
                           shown.width() / FZoom + 2, shown.height() / FZoom + 2);
        const QRect clipped = source.intersected(image.rect());
        painter.drawImage(QRect(clipped.left() * FZoom, clipped.top() * FZoom,
                                clipped.width() * FZoom, clipped.height() * FZoom),
                          image, clipped);
    }
    // Drawn after the picture so that it lies on top; the marker is scaled by the same zoom.
    if (FMarker) {
        painter.setPen(Qt::white);
        painter.setBrush(Qt::NoBrush);
        const QRect& m = *FMarker;
        painter.drawRect(m.left() * FZoom, m.top() * FZoom, m.width() * FZoom, m.height() * FZoom);
    }
}

void TCombinePicture::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    // Whole division maps every screen pixel of an enlarged picture pixel to the same position: at
    // zoom 3, (10, 5) reports (3, 1).
    emit Pressed(p.x() / FZoom, p.y() / FZoom);
}

// ---- TCombineRunner

TCombineRunner::TCombineRunner(QObject* receiver) : FDispatcher(receiver) {
    // The handler captures this, so the runner has to stay at one address for as long as messages
    // can arrive.
    FDispatcher.SetHandler([this](int message, std::uintptr_t id) { Handle(message, id); });
}

TCombineRunner::~TCombineRunner() {
    // All jobs are told to stop before the first join, so they wind down side by side instead of
    // one after another.
    if (FJob) FJob->Cancel();
    for (auto& job : FRetired) job->Cancel();
    FJob.reset(); // each joins
    FRetired.clear();
}

void TCombineRunner::Start(TCombineJob::TBody body, TOnPercent onPercent, TOnEnded onEnded) {
    // Moving the job out of FJob makes its number stop matching in Handle, so its late messages
    // cannot reach the callbacks set below.
    if (FJob) Retire(std::move(FJob));
    FOnPercent = std::move(onPercent);
    FOnEnded = std::move(onEnded);
    FJob = std::make_unique<TCombineJob>(FDispatcher, FNextId++, std::move(body));
    FJob->Resume();
}

void TCombineRunner::Cancel() {
    if (FJob) FJob->Cancel();
}

void TCombineRunner::Retire(std::unique_ptr<TCombineJob> job) {
    job->Cancel();
    FRetired.push_back(std::move(job));
}

void TCombineRunner::Handle(int message, std::uintptr_t id) {
    if (!FJob || FJob->Id() != id) {
        // A dropped job: gone once it has ended.
        if (message == cjEnded)
            std::erase_if(FRetired, [id](const auto& job) { return job->Id() == id; });
        return;
    }
    if (message != cjEnded) {
        if (FOnPercent) FOnPercent(message - cjPercent);
        return;
    }
    // The end message is the last thing a job posts, so this wait is short; after it the result
    // can be read.
    FJob->Join();
    const bool ok = FJob->Result();
    const bool cancelled = FJob->Cancelled();
    FJob.reset();
    // The callback may start the next job.
    const TOnEnded onEnded = std::move(FOnEnded);
    FOnPercent = nullptr;
    if (onEnded) onEnded(ok, cancelled);
}

} // namespace qv
