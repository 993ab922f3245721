#pragma once
// TfrmFileProperties: the modal window of what the file system and the desktop know of the
// current image's file: its name, type and icon, folder, size, times and attributes.
#include <QDialog>
#include <string>

class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace qv {

constexpr int FilePropertiesHelpContext = 340;

class TfrmFileProperties : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFileProperties(QWidget* parent = nullptr);

    // Fills the window from the file; an empty name, or a file that cannot be looked at, leaves
    // it as it was.
    void ShowFile(const std::string& name);

    QTabWidget* PageControl1;
    QLabel* Image1;
    QLabel* lblName;
    QLabel* lblType;
    QLabel* lblLocation;
    QLabel* lblSize;
    QLabel* lblCreated;
    QLabel* lblModified;
    QLabel* lblAccessed;
    // Linux has no archive or system flag: those two stay unticked. Read only is the owner's
    // missing write permission, hidden a name that starts with a dot.
    QCheckBox* chkReadOnly;
    QCheckBox* chkArchive;
    QCheckBox* chkHidden;
    QCheckBox* chkSystem;
    QPushButton* btnOK;
};

} // namespace qv
