#pragma once
// What the RGB and LRGB Combine dialogs share: the group of controls of one input frame, the
// picture the preview is shown in, the file dialog of the inputs, and the runner that computes
// previews, the alignment and the combination off the main thread.
#include "CombineJob.h"
#include "adjust/QtDispatcher.h"
#include "core/ScreenBitmap.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace qv {

class TKivSpin;

// "File", "Open...", "Relative intensity" 0.1 … 10 and "Offset X", "Offset Y" -32767 … 32767,
// named after the channel: edtRedFile, btnOpenRed, edtRedIntensity, edtRedOffX, edtRedOffY.
struct TChannelControls {
    QGroupBox* Group = nullptr;
    QLineEdit* File = nullptr;
    QPushButton* Open = nullptr;
    TKivSpin* Intensity = nullptr;
    TKivSpin* OffX = nullptr;
    TKivSpin* OffY = nullptr;

    double IntensityValue() const;
    // The offsets rounded to whole pixels.
    int OffsetX() const;
    int OffsetY() const;
    void SetOffsets(int x, int y);
};
TChannelControls MakeChannelGroup(QWidget* parent, const QString& title, const QString& channel);

// The name filters of the inputs' open dialog: FITS and TIFF first.
QStringList CombineOpenFilters();
// The open dialog; an empty string when nothing was chosen.
QString ChooseCombineFile(QWidget* parent);

// The preview: a 24-bit picture shown at a whole zoom factor, with an optional unfilled white
// square over it. A press reports the picture position under the mouse.
class TCombinePicture final : public QWidget {
    Q_OBJECT
public:
    explicit TCombinePicture(QWidget* parent = nullptr);

    // The picture takes the bitmap's pixels.
    void SetBitmap(TScreenBitmap bitmap);
    const TScreenBitmap& Bitmap() const { return FBitmap; }
    // The widget becomes round(width x zoom) by round(height x zoom).
    void SetPictureSize(int width, int height, int zoom);
    int Zoom() const { return FZoom; }
    // Picture coordinates; none clears it.
    void SetMarker(std::optional<QRect> marker);
    std::optional<QRect> Marker() const { return FMarker; }

signals:
    void Pressed(int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    TScreenBitmap FBitmap;
    int FZoom = 1;
    std::optional<QRect> FMarker;
};

// Runs one job at a time off the main thread; starting another drops the running one (its
// messages are ignored from then on and it is joined once it has ended). Callbacks run on the
// main thread from the dialog's event loop.
class TCombineRunner {
public:
    using TOnPercent = std::function<void(int percent)>;
    // ok: the body returned true; cancelled: Cancel was called.
    using TOnEnded = std::function<void(bool ok, bool cancelled)>;

    explicit TCombineRunner(QObject* receiver);
    // Stops every job and waits for them.
    ~TCombineRunner();

    void Start(TCombineJob::TBody body, TOnPercent onPercent, TOnEnded onEnded);
    // The running job stops at its next check; its end is still reported.
    void Cancel();
    bool Busy() const { return FJob != nullptr; }

private:
    void Handle(int message, std::uintptr_t id);
    void Retire(std::unique_ptr<TCombineJob> job);

    TQtDispatcher FDispatcher;
    std::uintptr_t FNextId = 1;
    std::unique_ptr<TCombineJob> FJob;
    TOnPercent FOnPercent;
    TOnEnded FOnEnded;
    std::vector<std::unique_ptr<TCombineJob>> FRetired;
};

} // namespace qv
