/*
 * Builds the Align and Stack dialog and drives a stacking run from it. The constructor makes and
 * connects the widgets; after that small handlers keep OK in step with the chosen files, the sigma
 * box with the method, and the marker with the tracked point and region. btnOKClick copies the
 * choices into locals, hands them to AlignAndStack on a worker thread and acts on the outcome when
 * the run is over. FDispatcher brings the run's messages, status texts and marker moves back to
 * the main thread, where the widgets live. FRunning and FCancel tie Cancel to the run.
 */
#include "StackForm.h"

#include "core/TaskThread.h"
#include "core/fimage.h"
#include "view/DialogButtons.h"
#include "view/HelpViewer.h"
#include "view/KivSpin.h"
#include "view/QtBitmap.h"
#include "view/SystemFont.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// Indexed by the checked id of AlignButtons, so the order must match the captions given to
// grpAlign: id 1, "256 x 256", gives 256.
constexpr int RegionSides[] = {128, 256, 512};

// The run's message boxes, shown by the main thread while the run waits for the answer.
class TMainThreadSink final : public IMessageSink {
public:
    // Both references are kept, not copied, so the dispatcher and the target must outlive the
    // sink; btnOKClick makes it as a local for one run.
    TMainThreadSink(TDispatcher& dispatcher, IMessageSink& target)
        : FDispatcher(dispatcher), FTarget(target) {}
    int Show(const TMessage& message) override {
        // The lambda writes to this local by reference, so Call must not return while the lambda
        // can still run. The start value gives a defined answer even if the lambda is not run.
        int answer = mbOK;
        FDispatcher.Call([&] { answer = FTarget.Show(message); });
        return answer;
    }

private:
    TDispatcher& FDispatcher;
    IMessageSink& FTarget;
};

QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
    auto* button = new QPushButton(QString::fromLatin1(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

TKivSpin* Spin(QWidget* parent, const char* name, long double max, long double value) {
    auto* spin = new TKivSpin(parent);
    spin->setObjectName(QString::fromLatin1(name));
    spin->SetDataType(TSpinDataType::dtFloat);
    spin->SetFloatFormat(QStringLiteral("0.00"));
    spin->SetIncrement(1);
    spin->SetMinValue(0);
    spin->SetMaxValue(max);
    spin->SetValue(value);
    return spin;
}

// Button ids count from 0 in the order of items. Callers cast the checked id to TStackMethod or
// index RegionSides with it, so changing the order of the captions changes their meaning. The list
// must hold at least one item, because button 0 is checked at the end.
QGroupBox* RadioGroup(QWidget* parent, const char* name, const char* title,
                      std::initializer_list<const char*> items, QButtonGroup*& buttons) {
    auto* box = new QGroupBox(QString::fromLatin1(title), parent);
    box->setObjectName(QString::fromLatin1(name));
    // The box owns the button group through Qt's parent link, so the pointer handed back is valid
    // as long as the box is.
    buttons = new QButtonGroup(box);
    auto* layout = new QVBoxLayout(box);
    int id = 0;
    for (const char* item : items) {
        auto* radio = new QRadioButton(QString::fromLatin1(item), box);
        buttons->addButton(radio, id++);
        layout->addWidget(radio);
    }
    // The group is exclusive by default: once one button is checked one stays checked, and
    // checkedId() does not give -1 to Params or DrawMarker.
    buttons->button(0)->setChecked(true);
    return box;
}

} // namespace

// The position is in the label's own coordinates. They match the picture's pixels because the
// pixmap is aligned to the top left and is not scaled, however far the scroll area has moved.
void TStackImage::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    emit Clicked(p.x(), p.y());
}

// FReference holds an image from the start, not null, because DrawMarker dereferences it even when
// a region button is clicked before a reference is chosen.
TfrmStack::TfrmStack(IMessageSink& messages, QWidget* parent)
    : QDialog(parent), FMessages(messages), FReference(std::make_unique<TFImage>(messages)) {
    setObjectName(QStringLiteral("frmStack"));
    setWindowTitle(QStringLiteral("Align and Stack Images"));
    InstallHelpContext(this, 561);

    pgcOptions = new QTabWidget(this);
    // Made without a parent; addTab below gives the page to the tab widget, which then owns it.
    // The advanced page is handled the same way.
    auto* stacking = new QWidget;
    auto* images = new QGroupBox(QStringLiteral("Images to Stack"), stacking);
    edtRefImage = new QLineEdit(images);
    edtRefImage->setObjectName(QStringLiteral("edtRefImage"));
    // The user cannot type here, so the name comes from SetReference, which writes it only after
    // the file has loaded.
    edtRefImage->setReadOnly(true);
    btnRefImage = Button(images, "btnRefImage", "Set...");
    lstFiles = new QListWidget(images);
    lstFiles->setObjectName(QStringLiteral("lstFiles"));
    btnAdd = Button(images, "btnAdd", "Add...");
    btnRemove = Button(images, "btnRemove", "Remove");
    btnRemoveAll = Button(images, "btnRemoveAll", "Remove All");
    auto* imageGrid = new QGridLayout(images);
    imageGrid->addWidget(new QLabel(QStringLiteral("Reference Image"), images), 0, 0);
    imageGrid->addWidget(edtRefImage, 1, 0);
    imageGrid->addWidget(btnRefImage, 1, 1);
    imageGrid->addWidget(new QLabel(QStringLiteral("Images"), images), 2, 0);
    imageGrid->addWidget(lstFiles, 3, 0, 3, 1);
    imageGrid->addWidget(btnAdd, 3, 1);
    imageGrid->addWidget(btnRemove, 4, 1);
    imageGrid->addWidget(btnRemoveAll, 5, 1, Qt::AlignTop);
    // The captions follow the order of TStackMethod, since the button id is cast to it.
    radMethod = RadioGroup(stacking, "radMethod", "Stacking Method",
                           {"Add", "Mean", "Median", "Sigma Clip"}, MethodButtons);
    auto* sigmaGroup = new QGroupBox(QStringLiteral("Sigma Clipping"), stacking);
    lblSigma = new QLabel(QStringLiteral("Sigma"), sigmaGroup);
    edtSigma = Spin(sigmaGroup, "edtSigma", 15, 3);
    auto* sigmaLayout = new QHBoxLayout(sigmaGroup);
    sigmaLayout->addWidget(lblSigma);
    sigmaLayout->addWidget(edtSigma);
    auto* stackingLayout = new QGridLayout(stacking);
    stackingLayout->addWidget(images, 0, 0, 1, 2);
    stackingLayout->addWidget(radMethod, 1, 0);
    stackingLayout->addWidget(sigmaGroup, 1, 1, Qt::AlignTop);
    pgcOptions->addTab(stacking, QStringLiteral("Stacking Options"));

    auto* advanced = new QWidget;
    grpAlign = RadioGroup(advanced, "grpAlign", "Alignment Sample Region",
                          {"128 x 128", "256 x 256", "512 x 512"}, AlignButtons);
    trkNoise = new QSlider(Qt::Horizontal, advanced);
    trkNoise->setObjectName(QStringLiteral("trkNoise"));
    // The slider works in tenths of the threshold: position 25 stands for 2.5, and 100 for the
    // spin box's maximum of 10.
    trkNoise->setRange(0, 100);
    trkNoise->setTickInterval(5);
    trkNoise->setTickPosition(QSlider::TicksBelow);
    edtNoise = Spin(advanced, "edtNoise", 10, 0);
    chkClip = new QCheckBox(QStringLiteral("Clip highest value"), advanced);
    chkClip->setObjectName(QStringLiteral("chkClip"));
    auto* advancedLayout = new QGridLayout(advanced);
    advancedLayout->addWidget(grpAlign, 0, 0, 1, 2);
    advancedLayout->addWidget(new QLabel(QStringLiteral("Noise threshold"), advanced), 1, 0);
    advancedLayout->addWidget(trkNoise, 2, 0);
    advancedLayout->addWidget(edtNoise, 2, 1);
    advancedLayout->addWidget(chkClip, 3, 0, 1, 2);
    advancedLayout->setRowStretch(4, 1);
    pgcOptions->addTab(advanced, QStringLiteral("Advanced Options"));

    auto* referenceGroup = new QGroupBox(QStringLiteral("Reference Image"), this);
    sbxImage = new QScrollArea(referenceGroup);
    Image1 = new TStackImage(sbxImage);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The scroll area takes ownership of the label. It does not resize its widget by default, so
    // DrawMarker has to give the label the picture's size itself.
    sbxImage->setWidget(Image1);
    sbxImage->setMinimumSize(320, 320);
    auto* referenceLayout = new QVBoxLayout(referenceGroup);
    referenceLayout->addWidget(sbxImage, 1);
    referenceLayout->addWidget(
        new QLabel(QStringLiteral("Click on the object to track."), referenceGroup));
    auto* statusGroup = new QGroupBox(QStringLiteral("Status"), this);
    lblStatus = new QLabel(QStringLiteral("Idle."), statusGroup);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    auto* statusLayout = new QVBoxLayout(statusGroup);
    statusLayout->addWidget(lblStatus);

    const TDialogButtons buttons = MakeDialogButtons(this);
    btnOK = buttons.OK;
    btnCancel = buttons.Cancel;
    btnOK->setEnabled(false);
    auto* right = new QVBoxLayout;
    right->addWidget(referenceGroup, 1);
    right->addWidget(statusGroup);
    right->addWidget(buttons.Box);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(pgcOptions);
    layout->addLayout(right, 1);
    ApplySystemFont(this);

    connect(btnRefImage, &QPushButton::clicked, this, [this] {
        const QStringList names = ChooseFiles(false);
        if (!names.isEmpty()) SetReference(names.first().toStdString());
    });
    connect(btnAdd, &QPushButton::clicked, this, [this] { AddFiles(ChooseFiles(true)); });
    connect(btnRemove, &QPushButton::clicked, this, [this] {
        // Deleting an item also takes it out of the list. With no current item the pointer is null
        // and the delete does nothing.
        delete lstFiles->currentItem();
        EnableOK();
    });
    connect(btnRemoveAll, &QPushButton::clicked, this, [this] {
        lstFiles->clear();
        EnableOK();
    });
    connect(MethodButtons, &QButtonGroup::idClicked, this, &TfrmStack::EnableSigma);
    connect(AlignButtons, &QButtonGroup::idClicked, this,
            [this] { DrawMarker(*FReference, FTracked.x(), FTracked.y()); });
    // Slider and spin box follow each other, and each writes only when the rounded tenths differ,
    // which ends the exchange. Moving the slider to 25 sets the box to 2.5, which maps back to 25.
    // Typing 2.54 moves the slider to 25, and as 25.4 rounds to 25 the typed value is kept.
    connect(trkNoise, &QSlider::valueChanged, this, [this](int position) {
        if (std::nearbyint(edtNoise->Value() * 10) != position)
            edtNoise->SetValue(position / 10.0L);
    });
    connect(edtNoise, &TKivSpin::Change, this, [this] {
        const int position = static_cast<int>(std::nearbyint(edtNoise->Value() * 10));
        if (trkNoise->value() != position) trkNoise->setValue(position);
    });
    connect(Image1, &TStackImage::Clicked, this, &TfrmStack::Track);
    connect(btnOK, &QPushButton::clicked, this, &TfrmStack::btnOKClick);
    // idClicked comes only from clicks, not from the setChecked in RadioGroup, so the first state
    // has to be set here.
    EnableSigma();
}

TfrmStack::~TfrmStack() = default;

// Gives an empty list when the user cancels. The reference button tests for that; for AddFiles it
// simply adds nothing.
QStringList TfrmStack::ChooseFiles(bool many) {
    QFileDialog dialog(this, QStringLiteral("Open"));
    dialog.setObjectName(QStringLiteral("OpenDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(many ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("fts"));
    dialog.setNameFilters(
        {QStringLiteral("FITS Files (*.fts *.fit *.fits)"), QStringLiteral("All Files (*)")});
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

bool TfrmStack::SetReference(const std::string& name) {
    // Loaded into a separate image, so a failed load leaves the old reference, its name and the
    // marker as they were.
    auto image = std::make_unique<TFImage>(FMessages);
    if (image->LoadFromFile(name) < 0) return false;
    image->ComputeDisplayRange();
    image->UpdateBitmap();
    FReference = std::move(image);
    edtRefImage->setText(QString::fromStdString(name));
    FReferenceChosen = true;
    // The tracked point is kept when the reference changes, so the marker appears at the same
    // coordinates on the new picture.
    DrawMarker(*FReference, FTracked.x(), FTracked.y());
    EnableOK();
    return true;
}

// The names go in as given: no file is opened here, and a name added twice is listed twice.
void TfrmStack::AddFiles(const QStringList& names) {
    lstFiles->addItems(names);
    EnableOK();
}

void TfrmStack::EnableOK() {
    // FRunning is tested because changing the list also ends up here, and that must not turn OK
    // back on during a run.
    btnOK->setEnabled(FReferenceChosen && lstFiles->count() > 0 && !FRunning);
}

void TfrmStack::EnableSigma() {
    const bool sigma = MethodButtons->checkedId() == static_cast<int>(TStackMethod::SigmaClip);
    edtSigma->setEnabled(sigma);
    lblSigma->setEnabled(sigma);
}

TStackParams TfrmStack::Params() const {
    TStackParams params;
    params.Method = static_cast<TStackMethod>(MethodButtons->checkedId());
    params.Sigma = std::clamp(static_cast<float>(edtSigma->Value()), 0.0f, 15.0f);
    params.Region = RegionSides[AlignButtons->checkedId()];
    // The box allows fractions but the parameter is whole: 2.7 gives 3, and in the default
    // rounding mode a half goes to the even number, so 2.5 gives 2.
    params.Noise = std::clamp(static_cast<int>(std::nearbyint(edtNoise->Value())), 0, 10);
    params.ClipHighest = chkClip->isChecked();
    return params;
}

void TfrmStack::Track(int x, int y) {
    FTracked = {x, y};
    DrawMarker(*FReference, x, y);
}

// The picture with, when a point is tracked, a white circle of radius 10 about it and the
// sample region's square.
void TfrmStack::DrawMarker(const TFImage& image, int x, int y) {
    if (image.ScreenBitmap.Empty()) {
        Image1->clear();
        return;
    }
    // Made afresh from the screen bitmap each time, so the previous marker disappears and the
    // reference itself is never painted on.
    QPixmap pixmap = QPixmap::fromImage(ScreenImage(image.ScreenBitmap));
    // FTracked starts as (0, 0), which stands for no tracked point; a zero in either coordinate
    // draws no marker.
    if (x != 0 && y != 0) {
        const int a = RegionSides[AlignButtons->checkedId()];
        QPainter painter(&pixmap);
        painter.setPen(Qt::white);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QPoint(x, y), 10, 10);
        // With a = 128 and x = 200 the left edge is at 136 and the right one at 264.
        painter.drawRect(x - a / 2, y - a / 2, a, a);
    }
    Image1->setPixmap(pixmap);
    Image1->resize(pixmap.size());
}

// Cancel stops a run under way; otherwise it closes the dialog.
void TfrmStack::reject() {
    // Setting the flag only asks the run to stop. The dialog has to stay open until btnOKClick
    // gets control back, because the worker uses its members and that method's locals. Escape and
    // the window's close button come here too, through QDialog.
    if (FRunning)
        FCancel.store(true);
    else
        QDialog::reject();
}

// The reference goes first in the list of names, the frames follow in list order. Everything the
// run needs from the widgets is read before it starts, so the worker does not touch them and later
// edits do not reach it.
void TfrmStack::btnOKClick() {
    std::vector<std::string> names{edtRefImage->text().toStdString()};
    for (int i = 0; i < lstFiles->count(); ++i)
        names.push_back(lstFiles->item(i)->text().toStdString());
    const TStackParams params = Params();
    const QPoint point = FTracked;
    FRunning = true;
    // Clears a Cancel left by an earlier run, which would otherwise count against this one.
    FCancel.store(false);
    btnOK->setEnabled(false);
    // Without this a click during the run would change FTracked and move the marker that the run
    // is moving.
    Image1->setEnabled(false);
    TMainThreadSink sink(FDispatcher, FMessages);
    // The observer only draws at the run's positions and leaves FTracked alone, so the user's own
    // point is still there if the run ends without a result.
    const TStackObserver observer{
        [this](const std::string& status) {
            FDispatcher.Call([&] { lblStatus->setText(QString::fromStdString(status)); });
        },
        [this](int, int u, int v) { FDispatcher.Call([&] { DrawMarker(*FReference, u, v); }); }};
    // If the worker never sets an outcome, the default branch below keeps the dialog open.
    TStackOutcome outcome = TStackOutcome::Refused;
    TStackResult result;
    // The lambdas write to outcome and result by reference, so this call must not return before
    // the worker has finished.
    RunOffMainThread(
        FDispatcher,
        [&](const TProgress& progress) {
            outcome = AlignAndStack(sink, names, point.x(), point.y(), params, result, progress,
                                    observer);
            return outcome == TStackOutcome::Stacked;
        },
        [](int) {}, &FCancel);
    // Must come before EnableOK, which keeps OK off while FRunning is set.
    FRunning = false;
    lblStatus->setText(QStringLiteral("Idle."));
    Image1->setEnabled(true);
    EnableOK();
    switch (outcome) {
    case TStackOutcome::Stacked:
        // Stored before accept(), so that the result is in place when the caller sees the dialog
        // closed.
        FResult = std::move(result);
        accept();
        break;
    // Closes with OK but leaves FResult unset, so a caller has to look at Result() and not only at
    // the dialog's return code.
    case TStackOutcome::NotGrey:
        accept();
        break;
    case TStackOutcome::NoObject:
        // Forgets the point and its marker; the dialog stays open for the user to click another
        // object.
        FTracked = {0, 0};
        DrawMarker(*FReference, 0, 0);
        break;
    default:
        // Puts the marker back from where the run last drew it to the user's point, ready for
        // another try.
        DrawMarker(*FReference, FTracked.x(), FTracked.y());
        break;
    }
}

} // namespace qv
