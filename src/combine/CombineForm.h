#pragma once
// The base of the RGB and LRGB Combine dialogs: the input frames and their groups, the checks
// before anything is computed, and the combination run by OK. The result is built as a new image
// beside the current one; the main window installs it once the dialog returns OK, so a cancelled
// or failed combination leaves the current image untouched.
//
// While the combination runs only Cancel answers (it stops the run and the dialog stays open);
// the status line follows the run.
#include "CombineFormParts.h"
#include "CombineInput.h"
#include "CombineRows.h"
#include "core/errors.h"
#include "CombinedImage.h"
#include "core/fimage.h"

#include <QDialog>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QGroupBox;
class QLabel;
class QLayout;
class QPushButton;
class QScrollArea;

namespace qv {

class TCombineForm : public QDialog {
    Q_OBJECT
public:
    // The image OK made; null before (and after it is taken).
    std::unique_ptr<TFImage> TakeResult() { return std::move(FResult); }
    bool Combining() const { return FCombining; }
    // A preview, an alignment or the combination is running.
    bool Busy() const { return FRunner.Busy(); }
    const TCombineInput& Input(int i) const { return FInputs[static_cast<std::size_t>(i)]; }

    // The preview group: the picture in a scroll box, and the Preview button.
    QGroupBox* grpPreview;
    QScrollArea* ScrollBox1;
    TCombinePicture* Image1;
    QPushButton* btnPreview;
    QLabel* lblStatus;
    QPushButton* btnOK;
    QPushButton* btnCancel;

protected:
    // channels: the group titles' colour names ("Red", "Green", ...), in input order.
    TCombineForm(IMessageSink& messages, QWidget* parent, const QString& caption, int helpContext,
                 const std::vector<QString>& channels, const QString& previewCaption);
    ~TCombineForm() override;

    int Channels() const { return static_cast<int>(FInputs.size()); }
    TChannelControls& Channel(int i) { return FChannels[static_cast<std::size_t>(i)]; }
    const TChannelControls& Channel(int i) const { return FChannels[static_cast<std::size_t>(i)]; }
    IMessageSink& Messages() const { return FMessages; }
    TCombineRunner& Runner() { return FRunner; }

    // The open dialog of input i and the load of the file chosen. True when a file was chosen
    // (loaded or not: a failed load leaves the input empty, its message shown).
    bool OpenChannel(int i);
    bool AllLoaded() const;
    // Before a preview, an alignment or the combination: all of one size ("All images must have
    // the same dimensions.") and none black. False after the error box.
    bool CheckDimensions();
    bool CheckInputs();

    // OK: the whole image by rows at the output depth (24 or 48), then the new image named name.
    void RunCombination(TCombineRow rows, int width, int height, int bpp,
                        const std::string& name);
    // The dialog's body: the inputs on the left, the preview group on the right, and the button
    // row below (leftButton, when given, at its left; OK and Cancel at its right).
    void LayOutDialog(QLayout* inputs, QWidget* leftButton);
    // After the base has loaded input i, opened(i) follows; changed follows any change of an
    // input's intensity or offsets.
    void ConnectChannels(const std::function<void(int)>& opened,
                         const std::function<void()>& changed);
    // Enables the dialog's controls for its state; called when a run starts and ends.
    virtual void EnableControls() = 0;
    void reject() override;
    void SetStatus(const QString& text);

private:
    IMessageSink& FMessages;
    std::vector<QString> FNames;
    std::vector<TChannelControls> FChannels;
    std::vector<TCombineInput> FInputs;
    bool FCombining = false;
    std::unique_ptr<TFImage> FResult;
    // Last: its jobs stop before anything they read goes.
    TCombineRunner FRunner{this};
};

} // namespace qv
