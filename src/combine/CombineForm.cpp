/*
 * Carries what the combine dialogs share: loading a frame per channel, checking the frames, and
 * running the combination as a job whose end closes the dialog. Opening a file fills that
 * channel's input, the checks read those inputs, and the run leaves its image in FResult for the
 * owner to take. A derived class arranges the widgets, hooks its own reactions to the channels and
 * supplies EnableControls. FCombining marks a running combination and decides whether Cancel stops
 * the run or closes the dialog.
 */
#include "CombineForm.h"

#include "adjust/AdjustSession.h"
#include "view/HelpViewer.h"
#include "view/KivSpin.h"
#include "view/SystemFont.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace qv {

// Creates the widgets but gives the dialog no layout; LayOutDialog does that later. FInputs gets
// its full size here, so channel i keeps its slot for the dialog's life. Only the Open buttons and
// Cancel are connected; OK starts disabled, and OK and Preview get no reaction here.
TCombineForm::TCombineForm(IMessageSink& messages, QWidget* parent, const QString& caption,
                           int helpContext, const std::vector<QString>& channels,
                           const QString& previewCaption)
    : QDialog(parent), FMessages(messages), FNames(channels), FInputs(channels.size()) {
    setWindowTitle(caption);
    InstallHelpContext(this, helpContext);
    ApplySystemFont(this);
    for (std::size_t i = 0; i < channels.size(); ++i) {
        FChannels.push_back(MakeChannelGroup(this, channels[i] + QStringLiteral(" Image"), channels[i]));
        connect(FChannels[i].Open, &QPushButton::clicked, this,
                [this, i] { OpenChannel(static_cast<int>(i)); });
    }
    grpPreview = new QGroupBox(previewCaption, this);
    grpPreview->setObjectName(QStringLiteral("grpPreview"));
    ScrollBox1 = new QScrollArea(grpPreview);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setMinimumSize(320, 240);
    Image1 = new TCombinePicture;
    // The scroll area takes ownership of the picture, which is why it is made without a parent.
    ScrollBox1->setWidget(Image1);
    btnPreview = new QPushButton(QStringLiteral("Preview"), grpPreview);
    btnPreview->setObjectName(QStringLiteral("btnPreview"));
    lblStatus = new QLabel(QStringLiteral("Idle"), this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnOK->setEnabled(false);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnCancel, &QPushButton::clicked, this, &TCombineForm::reject);
}

TCombineForm::~TCombineForm() = default;

void TCombineForm::LayOutDialog(QLayout* inputs, QWidget* leftButton) {
    auto* body = new QHBoxLayout;
    body->addLayout(inputs);
    body->addWidget(grpPreview, 1);
    auto* buttons = new QHBoxLayout;
    if (leftButton) buttons->addWidget(leftButton);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
}

// The opened callback follows the click, not a successful load: it runs as well when the file
// dialog was cancelled or the load failed, so it has to look at the input's state itself.
void TCombineForm::ConnectChannels(const std::function<void(int)>& opened,
                                   const std::function<void()>& changed) {
    for (int i = 0; i < Channels(); ++i) {
        // Connected after the base's own load, so the input is there when opened runs.
        connect(Channel(i).Open, &QPushButton::clicked, this, [opened, i] { opened(i); });
        for (TKivSpin* spin : {Channel(i).Intensity, Channel(i).OffX, Channel(i).OffY})
            connect(spin, &TKivSpin::Change, this, changed);
    }
}

bool TCombineForm::OpenChannel(int i) {
    const QString name = ChooseCombineFile(this);
    if (name.isEmpty()) return false;
    // Set before the load, so the field shows the chosen name even when the load then fails.
    Channel(i).File->setText(name);
    // The old frame goes first; a job still reading it keeps its own reference.
    LoadCombineInput(name.toStdString(), FMessages, FInputs[static_cast<std::size_t>(i)]);
    return true;
}

bool TCombineForm::AllLoaded() const {
    for (const TCombineInput& input : FInputs)
        if (!input.Loaded()) return false;
    return true;
}

bool TCombineForm::CheckDimensions() {
    std::vector<const TCombineInput*> inputs;
    for (const TCombineInput& input : FInputs) inputs.push_back(&input);
    if (SameDimensions(inputs)) return true;
    ShowError(FMessages, DifferentDimensionsText);
    return false;
}

// Stops at the first failed check, so at most one error box appears. The test is written as !(Max
// > 0) so that a NaN maximum would be refused as well.
bool TCombineForm::CheckInputs() {
    if (!CheckDimensions()) return false;
    // A frame whose brightest sample is not above 0 gives no scale (a division by 0).
    for (int i = 0; i < Channels(); ++i)
        if (!(Input(i).Range.Max > 0)) {
            ShowError(FMessages, BlackInputText(
                                     FNames[static_cast<std::size_t>(i)].toLower().toStdString(),
                                     Input(i)));
            return false;
        }
    return true;
}

// Starts the job and leaves the outcome to the last callback, which stores the image and closes
// the dialog, or keeps it open for another try.
void TCombineForm::RunCombination(TCombineRow rows, int width, int height, int bpp,
                                  const std::string& name) {
    // Set before EnableControls, which is to see the running state, and before the job starts, so
    // that reject already cancels rather than closes.
    FCombining = true;
    EnableControls();
    SetStatus(QStringLiteral("Doing initial calculations..."));
    // A shared holder, because one callback fills the plane and another uses it when this method's
    // locals are gone.
    auto plane = std::make_shared<std::unique_ptr<TDataContainerRGB>>();
    // The work callback captures the rows, the size and the holder but not the dialog; members are
    // touched only in the other two.
    FRunner.Start(
        [rows = std::move(rows), width, height, plane](const TProgress& progress) {
            *plane = CombineImage(width, height, rows, progress);
            return *plane != nullptr;
        },
        [this](int percent) { SetStatus(QStringLiteral("Working: %1%").arg(percent)); },
        [this, plane, bpp, name](bool ok, bool cancelled) {
            // A Cancel pressed before the end was seen still counts.
            if (ok && !cancelled) FResult = CombinedImage(**plane, bpp, name, FMessages);
            // Frees the plane as soon as the image has been built from it, and also after a
            // cancel.
            plane->reset();
            FCombining = false;
            SetStatus(QStringLiteral("Idle"));
            EnableControls();
            // Tests the image rather than ok, so a null from CombinedImage ends in the error box
            // too. After a cancel no message is shown.
            if (FResult) {
                accept();
                return;
            }
            if (!cancelled) ShowError(FMessages, NotEnoughMemoryText);
        });
}

// Stopping a run only asks for it; the end callback resets the status and controls. A preview or
// an alignment does not set FCombining, so Cancel closes the dialog during those.
void TCombineForm::reject() {
    // Esc and Cancel stop a running combination; the dialog stays for another try.
    if (FCombining) {
        FRunner.Cancel();
        return;
    }
    QDialog::reject();
}

void TCombineForm::SetStatus(const QString& text) {
    lblStatus->setText(text);
}

} // namespace qv
