#pragma once
// The dialog side of every processing command built on the adjustment protocol: "Preview",
// "Reset", "OK" and "Cancel", the session's start at showing and its end at closing, closing
// refused while the worker runs. A command's dialog adds its group boxes, says how its controls
// become a parameter record and what Reset does.
#include "AdjustSession.h"
#include "QtDispatcher.h"

#include <QDialog>
#include <memory>
#include <vector>

class QCheckBox;
class QGroupBox;
class QPushButton;
class QVBoxLayout;

namespace qv {

// The column beside a processing dialog's parameters: "OK" (the default button), "Cancel",
// "Reset" and, at the bottom, "Preview" checked. Cancel rejects the dialog; the rest is the
// dialog's to connect.
struct TAdjustButtons {
    QVBoxLayout* Column;
    QPushButton* OK;
    QPushButton* Cancel;
    QPushButton* Reset;
    QCheckBox* Preview;
};
TAdjustButtons MakeAdjustButtons(QDialog* dialog);

// Makes the column and hands its buttons to the dialog's members of the usual names.
template <class TDialog>
QVBoxLayout* MakeAdjustButtonsOf(TDialog* dialog) {
    const TAdjustButtons b = MakeAdjustButtons(dialog);
    dialog->btnOK = b.OK;
    dialog->btnCancel = b.Cancel;
    dialog->btnReset = b.Reset;
    dialog->chkPreview = b.Preview;
    return b.Column;
}

class TfrmAdjust : public QDialog {
    Q_OBJECT
public:
    TfrmAdjust(IAdjustHost& host, QWidget* parent, const QString& caption, int helpContext);
    ~TfrmAdjust() override;

    QCheckBox* chkPreview;
    QPushButton* btnReset;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    IProcessSession* Session() const { return FSession.get(); }
    // Hands the controls' values to the preview thread (nothing while Preview is unchecked).
    void RequestPreview();

public slots:
    void done(int result) override;

protected:
    IAdjustHost& Host() const { return FHost; }
    // Where the command puts its group boxes, above the buttons.
    QVBoxLayout* Body() const { return FBody; }
    // Group boxes holding parameters: disabled while the worker runs.
    void AddParameterGroup(QGroupBox* group);

    virtual std::unique_ptr<IProcessSession> MakeSession(TDispatcher& dispatcher) = 0;
    // Ranges that depend on the image, before the first preview.
    virtual void SetUpForImage() {}
    // The typed calls into the session with the controls' values.
    virtual void SendPreviewParams() = 0;
    virtual bool SendOK() = 0;
    virtual void ResetControls() = 0;

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void btnOKClick();
    void chkPreviewClick(bool checked);
    void EnableControls(bool enabled);

    IAdjustHost& FHost;
    TQtDispatcher FDispatcher{this};
    std::unique_ptr<IProcessSession> FSession;
    QVBoxLayout* FBody;
    std::vector<QGroupBox*> FGroups;
};

} // namespace qv
