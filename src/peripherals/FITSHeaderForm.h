#pragma once
// TfrmFITSHeader: the modal view of the current image's FITS header, one card a line in a
// fixed-pitch font so that the columns of the cards line up.
#include "core/FITS.h"

#include <QDialog>

class QListWidget;
class QPushButton;

namespace qv {

constexpr int FITSHeaderHelpContext = 480;

class TfrmFITSHeader : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFITSHeader(QWidget* parent = nullptr);

    // The list shows these lines in order; an image without a header shows none.
    void ShowHeader(const TFITSHeader& header);

    QListWidget* lstHeader;
    QPushButton* btnOK;
};

} // namespace qv
