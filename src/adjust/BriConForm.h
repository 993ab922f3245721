#pragma once
// The Brightness and Contrast dialog: brightness and contrast from -100 to 100, each a track bar
// paired with a spin edit. The display follows the controls live while "Preview" is checked; OK
// rewrites the pixels in the background and closes when they are done.
#include "BriConSession.h"
#include "QtDispatcher.h"

#include <QDialog>
#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QPushButton;
class QSlider;

namespace qv {

class TKivSpin;

class TfrmBriCon final : public QDialog {
    Q_OBJECT
public:
    // applyDisplayMode: the display-mode window applies its range (after OK on a grey image).
    TfrmBriCon(IAdjustHost& host, QWidget* parent = nullptr,
               std::function<void()> applyDisplayMode = {});
    ~TfrmBriCon() override;

    QGroupBox* grpBriCon;
    QSlider* trkBri;
    TKivSpin* edtBri;
    QSlider* trkCon;
    TKivSpin* edtCon;
    QCheckBox* chkPreview;
    QPushButton* btnReset;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    TBriConParams Params() const;
    TBriConSession* Session() const { return FSession.get(); }

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QSlider* MakeTrackBar(const char* name);
    TKivSpin* MakeSpin(const char* name);
    void RenderRequest();
    void trkBriChange(int position);
    void edtBriChange();
    void trkConChange(int position);
    void edtConChange();
    void chkPreviewClick(bool checked);
    void btnResetClick();
    void btnOKClick();
    void EnableControls(bool enabled);

    IAdjustHost& FHost;
    std::function<void()> FApplyDisplayMode;
    TQtDispatcher FDispatcher{this};
    std::unique_ptr<TBriConSession> FSession;
    int FLastBri = 0;
    int FBriBusy = 0;
};

} // namespace qv
