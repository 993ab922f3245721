/*
 * Shows the facts of one file on a single tab, for reading only. The constructor builds the
 * widgets with placeholder texts, and ShowFile later overwrites them from one QFileInfo, the name
 * helpers of FileFacts and the desktop's icon and type databases. A name that fails the checks at
 * its start changes nothing, so the window keeps the placeholders or the facts of the file shown
 * before.
 */
#include "FilePropertiesForm.h"

#include "FileFacts.h"
#include "view/DialogButtons.h"
#include "view/HelpViewer.h"
#include "view/SystemFont.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QMimeDatabase>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qv {
namespace {

// The dashes stand until ShowFile supplies a value. Mouse selection lets the user copy a text such
// as the folder, which a plain label would not allow.
QLabel* ValueLabel(const char* name, QWidget* parent) {
    auto* label = new QLabel(QStringLiteral("---"), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Disabled so that the user cannot tick it; setChecked from code still works, and nothing here
// writes an attribute back to the file.
QCheckBox* AttributeBox(const char* name, const QString& caption, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEnabled(false);
    return box;
}

QFrame* Line(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// A time as the desktop writes dates and times; "---" when the file system keeps none.
QString TimeText(const QDateTime& time) {
    return time.isValid() ? QLocale::system().toString(time.toLocalTime(), QLocale::ShortFormat)
                          : QStringLiteral("---");
}

} // namespace

TfrmFileProperties::TfrmFileProperties(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmFileProperties"));
    setWindowTitle(QStringLiteral("Properties"));
    ApplySystemFont(this);
    InstallHelpContext(this, FilePropertiesHelpContext);
    resize(360, 471);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* general = new QWidget(PageControl1);
    PageControl1->addTab(general, QStringLiteral("General"));

    Image1 = new QLabel(general);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(32, 32);
    // This name and the plain window title are what the user sees if no file has been shown yet.
    lblName = new QLabel(QStringLiteral("Untitled"), general);
    lblName->setObjectName(QStringLiteral("lblName"));
    lblType = ValueLabel("lblType", general);
    lblLocation = ValueLabel("lblLocation", general);
    // Wrapping at a fixed width lets a long folder continue on further lines instead of stretching
    // the window sideways.
    lblLocation->setWordWrap(true);
    lblLocation->setFixedWidth(257);
    lblSize = ValueLabel("lblSize", general);
    lblCreated = ValueLabel("lblCreated", general);
    lblModified = ValueLabel("lblModified", general);
    lblAccessed = ValueLabel("lblAccessed", general);
    chkReadOnly = AttributeBox("chkReadOnly", QStringLiteral("Read only"), general);
    chkArchive = AttributeBox("chkArchive", QStringLiteral("Archive"), general);
    chkHidden = AttributeBox("chkHidden", QStringLiteral("Hidden"), general);
    chkSystem = AttributeBox("chkSystem", QStringLiteral("System"), general);

    // These inner layouts are made without a parent; adding them to the page layout below hands
    // them over. Their widgets already belong to the General page.
    auto* heading = new QHBoxLayout;
    heading->addWidget(Image1);
    heading->addWidget(lblName, 1);
    auto* facts = new QFormLayout;
    facts->addRow(QStringLiteral("Type:"), lblType);
    facts->addRow(QStringLiteral("Location:"), lblLocation);
    facts->addRow(QStringLiteral("Size:"), lblSize);
    auto* times = new QFormLayout;
    times->addRow(QStringLiteral("Created:"), lblCreated);
    times->addRow(QStringLiteral("Modified:"), lblModified);
    times->addRow(QStringLiteral("Accessed:"), lblAccessed);
    auto* attributes = new QGridLayout;
    attributes->addWidget(new QLabel(QStringLiteral("Attributes:"), general), 0, 0);
    attributes->addWidget(chkReadOnly, 0, 1);
    attributes->addWidget(chkArchive, 0, 2);
    attributes->addWidget(chkHidden, 1, 1);
    attributes->addWidget(chkSystem, 1, 2);

    auto* page = new QVBoxLayout(general);
    page->addLayout(heading);
    page->addWidget(Line(general));
    page->addLayout(facts);
    page->addWidget(Line(general));
    page->addLayout(times);
    page->addWidget(Line(general));
    page->addLayout(attributes);
    // The stretch takes the spare height, so the rows stay together at the top when the window
    // grows.
    page->addStretch(1);

    const TDialogButtons buttons = MakeDialogButtons(this, false);
    btnOK = buttons.OK;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addWidget(buttons.Box);
    // Closing is all that OK does, as there are no edits to keep.
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
}

void TfrmFileProperties::ShowFile(const std::string& name) {
    // Both checks come before the first widget is touched, so the window never mixes the facts of
    // two files.
    if (name.empty()) return;
    const QFileInfo info(QString::fromStdString(name));
    // QFileInfo follows symbolic links here, so a link whose target is gone counts as missing.
    if (!info.exists()) return;
    const QString fileName = QString::fromStdString(FileNamePart(name));
    setWindowTitle(fileName + QStringLiteral(" Properties"));
    // For "/data/photo.jpg" the title reads "photo.jpg Properties", this label "photo.jpg" and the
    // location "/data/".
    lblName->setText(fileName);
    lblLocation->setText(QString::fromStdString(FolderPart(name)));
    // QFileInfo gives a signed size while the text helper takes an unsigned one, hence the cast.
    lblSize->setText(QString::fromStdString(FileSizeText(static_cast<std::uint64_t>(info.size()))));
    // File systems that keep no birth time give the last change of the entry instead.
    const QDateTime born = info.birthTime();
    // When neither time is valid, TimeText puts the dashes here.
    lblCreated->setText(TimeText(born.isValid() ? born : info.metadataChangeTime()));
    lblModified->setText(TimeText(info.lastModified()));
    lblAccessed->setText(TimeText(info.lastRead()));
    // This looks at the owner's permission bit, not at whether the current user may write: mode
    // 0444 ticks the box, mode 0644 does not.
    chkReadOnly->setChecked(!info.permission(QFileDevice::WriteOwner));
    // Tested on the bare name, so "/data/.cache/photo.jpg" is not ticked although its folder
    // starts with a dot.
    chkHidden->setChecked(fileName.startsWith(QLatin1Char('.')));
    chkArchive->setChecked(false);
    chkSystem->setChecked(false);
    // The size asked for matches the fixed 32 by 32 label.
    Image1->setPixmap(QFileIconProvider().icon(info).pixmap(32, 32));
    // The lookup may read the start of the file as well as its name. The comment is the readable
    // description of the type, not its "image/..." name.
    lblType->setText(QMimeDatabase().mimeTypeForFile(info).comment());
}

} // namespace qv
