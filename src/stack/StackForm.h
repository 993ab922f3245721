#pragma once
// The Align and Stack dialog: a reference image and a list of frames, the method, the sample
// region, the noise threshold and the highest-value clip; the user clicks the object to track on
// the reference. OK runs the stack on a worker thread: the status label follows it, the marker
// follows the object, Cancel stops it, and every message box of the run shows on the main
// thread. A run that needs another object keeps the dialog open; a stacked result closes it with
// OK, and the main window takes Result() as its new image. Made each time the command runs.
#include "AlignStack.h"
#include "adjust/QtDispatcher.h"

#include <QDialog>
#include <QLabel>
#include <atomic>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSlider;
class QTabWidget;

namespace qv {

class TKivSpin;

// The reference at 1:1; a click picks the object.
class TStackImage final : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void Clicked(int x, int y);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

class TfrmStack final : public QDialog {
    Q_OBJECT
public:
    explicit TfrmStack(IMessageSink& messages, QWidget* parent = nullptr);
    ~TfrmStack() override;

    QTabWidget* pgcOptions;
    QLineEdit* edtRefImage;
    QPushButton* btnRefImage;
    QListWidget* lstFiles;
    QPushButton* btnAdd;
    QPushButton* btnRemove;
    QPushButton* btnRemoveAll;
    QGroupBox* radMethod;
    QButtonGroup* MethodButtons;
    TKivSpin* edtSigma;
    QLabel* lblSigma;
    QGroupBox* grpAlign;
    QButtonGroup* AlignButtons;
    QSlider* trkNoise;
    TKivSpin* edtNoise;
    QCheckBox* chkClip;
    QScrollArea* sbxImage;
    TStackImage* Image1;
    QLabel* lblStatus;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    // The reference and frames as the buttons would set them (the open dialog's choice).
    bool SetReference(const std::string& name);
    void AddFiles(const QStringList& names);
    TStackParams Params() const;
    QPoint TrackedPoint() const { return FTracked; }
    void Track(int x, int y);
    bool Running() const { return FRunning; }
    // The stacked image of a run that closed the dialog with OK; no plane otherwise.
    const TStackResult& Result() const { return FResult; }

protected:
    void reject() override;

private:
    QStringList ChooseFiles(bool many);
    void EnableOK();
    void EnableSigma();
    void DrawMarker(const TFImage& image, int x, int y);
    void btnOKClick();

    IMessageSink& FMessages;
    TQtDispatcher FDispatcher{this};
    std::unique_ptr<TFImage> FReference;
    bool FReferenceChosen = false;
    QPoint FTracked{0, 0};
    std::atomic<bool> FCancel{false};
    bool FRunning = false;
    TStackResult FResult;
};

} // namespace qv
