#pragma once
// TfrmViewPalette: the modal window of Edit Palette. It shows the colour table of the current
// 8-bit palettised image as a 16 x 16 grid of swatches, tells the index and colour of the swatch
// pressed and replaces that colour through the colour dialog; the owner redraws the image at once.
// The window is created once; the labels and Edit Color... are reset whenever it closes.
#include <QDialog>
#include <QImage>
#include <functional>

class QColor;
class QGroupBox;
class QLabel;
class QPushButton;

namespace qv {

class TFImage;

constexpr int ViewPaletteHelpContext = 121;

class TfrmViewPalette : public QDialog {
    Q_OBJECT
public:
    explicit TfrmViewPalette(QWidget* parent = nullptr);

    // Shows the window modally on the image's palette; changed runs after every edit of an entry.
    int Execute(TFImage& image, std::function<void()> changed);

    // The colour dialog: starts at colour, writes the choice back and returns true when confirmed.
    // Replaceable so that tests answer it.
    std::function<bool(QColor& colour)> ChooseColor;

    // The grid as drawn last.
    const QImage& Grid() const { return FGrid; }
    int Index() const { return FIndex; }

    QWidget* Image1;
    QGroupBox* grpDetails;
    QLabel* lblIndex;
    QLabel* lblValue;
    QPushButton* btnEdit;
    QPushButton* btnOK;

    void Image1MouseDown(int x, int y);
    void btnEditClick();

protected:
    void done(int result) override;

private:
    void DrawGrid();
    void ResetDetails();

    TFImage* FImage = nullptr;
    std::function<void()> FChanged;
    QImage FGrid;
    int FIndex = 0;
};

} // namespace qv
