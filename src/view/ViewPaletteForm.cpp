/*
 * Runs a modal palette editor on an image borrowed for the length of Execute. DrawGrid paints the
 * entries into FGrid, which the picture widget shows; a press there reaches Image1MouseDown, which
 * picks and frames an entry, and btnEditClick writes a new colour to that entry and tells the
 * owner. FImage is null outside Execute, and the handlers then do nothing. FIndex counts as a
 * choice only while Edit Color... is enabled.
 */
#include "ViewPaletteForm.h"

#include "core/fimage.h"
#include "view/HelpViewer.h"
#include "view/PaletteGrid.h"
#include "view/SystemFont.h"

#include <QColorDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

namespace {

// The picture area: shows the grid image and hands presses to the window.
class TPaletteImage : public QWidget {
public:
    TPaletteImage(const QImage& grid, std::function<void(int, int)> pressed, QWidget* parent)
        : QWidget(parent), FGrid(grid), FPressed(std::move(pressed)) {
        setFixedSize(PaletteGridSide, PaletteGridSide);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(0, 0, FGrid);
    }
    void mousePressEvent(QMouseEvent* event) override {
        const QPoint p = event->position().toPoint();
        FPressed(p.x(), p.y());
    }

private:
    // A reference, so each paint shows what the window has drawn into its grid since; a copy would
    // keep the first picture.
    const QImage& FGrid;
    std::function<void(int, int)> FPressed;
};

QRect ToQRect(const TGridRect& r) {
    // The grid's rectangles end one past the last pixel, while a QRect built from two corners
    // includes both: Left 0 and Right 16 become 0 to 15, still 16 wide.
    return QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1));
}

QColor ColourOf(const RGBQUAD& entry) {
    return QColor(entry.rgbRed, entry.rgbGreen, entry.rgbBlue);
}

} // namespace

TfrmViewPalette::TfrmViewPalette(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmViewPalette"));
    setWindowTitle(QStringLiteral("Palette"));
    InstallHelpContext(this, ViewPaletteHelpContext);
    ApplySystemFont(this);
    FGrid = QImage(PaletteGridSide, PaletteGridSide, QImage::Format_RGB32);
    FGrid.fill(palette().color(QPalette::Button));

    Image1 = new TPaletteImage(FGrid, [this](int x, int y) { Image1MouseDown(x, y); }, this);
    Image1->setObjectName(QStringLiteral("Image1"));
    grpDetails = new QGroupBox(QStringLiteral("Palette Entry Details"), this);
    lblIndex = new QLabel(grpDetails);
    lblIndex->setObjectName(QStringLiteral("lblIndex"));
    lblValue = new QLabel(grpDetails);
    lblValue->setObjectName(QStringLiteral("lblValue"));
    btnEdit = new QPushButton(QStringLiteral("Edit Color..."), this);
    btnEdit->setObjectName(QStringLiteral("btnEdit"));
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    // This writes to both labels and the edit button, so it has to follow their creation.
    ResetDetails();

    auto* details = new QVBoxLayout(grpDetails);
    details->addWidget(lblIndex);
    details->addWidget(lblValue);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnEdit);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Image1, 0, Qt::AlignHCenter);
    layout->addWidget(grpDetails);
    layout->addLayout(buttons);
    // The window is held at the layout's own size and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    ChooseColor = [this](QColor& colour) {
        const QColor chosen = QColorDialog::getColor(colour, this);
        // A cancelled colour dialog returns an invalid colour; the caller's colour then stays
        // untouched.
        if (!chosen.isValid()) return false;
        colour = chosen;
        return true;
    };
    // The edit runs when the button comes up, as the press of a button does.
    connect(btnEdit, &QPushButton::clicked, this, &TfrmViewPalette::btnEditClick);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
}

int TfrmViewPalette::Execute(TFImage& image, std::function<void()> changed) {
    // The image is only borrowed and must outlive the call. It is set before DrawGrid, which
    // without it would paint an empty grid.
    FImage = &image;
    FChanged = std::move(changed);
    DrawGrid();
    const int result = exec();
    // exec returns once the window has closed; dropping both the pointer and the callback keeps
    // later events from reaching the caller's objects.
    FImage = nullptr;
    FChanged = nullptr;
    return result;
}

void TfrmViewPalette::DrawGrid() {
    const std::vector<RGBQUAD> entries = FImage ? PaletteOf(*FImage) : std::vector<RGBQUAD>();
    const QColor face = palette().color(QPalette::Button);
    // The whole grid is painted over, which also removes the red outline of an earlier press.
    FGrid.fill(face);
    QPainter painter(&FGrid);
    for (int slot = 0; slot < PaletteSlots; ++slot) {
        // Slots past the end of the palette take the button colour and so look empty: with 16
        // entries, slots 16 and up are blank.
        const QColor colour =
            slot < static_cast<int>(entries.size()) ? ColourOf(entries[slot]) : face;
        painter.fillRect(ToQRect(SwatchRect(slot)), colour);
    }
    // update only queues the repaint, so an outline drawn into FGrid right after this call is
    // shown as well.
    Image1->update();
}

void TfrmViewPalette::Image1MouseDown(int x, int y) {
    const TSwatchHit hit = SwatchAt(x, y);
    // A press outside the grid leaves the current choice and its outline as they are.
    if (!hit.OnGrid || !FImage) return;
    DrawGrid();
    const std::vector<RGBQUAD> entries = PaletteOf(*FImage);
    if (!hit.OnSlot || hit.Slot >= static_cast<int>(entries.size())) {
        // Nothing is chosen now: Edit Color... would otherwise change the entry of an earlier
        // press whose outline has just gone.
        ResetDetails();
        return;
    }
    FIndex = hit.Slot;
    lblIndex->setText(QString::fromStdString(IndexText(FIndex)));
    lblValue->setText(QString::fromStdString(ValueText(entries[FIndex])));
    QPainter painter(&FGrid);
    painter.setPen(Qt::red);
    painter.setBrush(Qt::NoBrush);
    // A pen of one pixel draws the outline on the rectangle's last row and column.
    const QRect r = ToQRect(hit.Outline);
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    btnEdit->setEnabled(true);
}

void TfrmViewPalette::btnEditClick() {
    if (!FImage) return;
    const std::vector<RGBQUAD> entries = PaletteOf(*FImage);
    // The palette is read afresh for each edit, and an index it no longer covers ends the edit
    // here.
    if (FIndex >= static_cast<int>(entries.size())) return;
    QColor colour = ColourOf(entries[FIndex]);
    if (!ChooseColor(colour)) return;
    const TBGR chosen{static_cast<std::uint8_t>(colour.blue()),
                      static_cast<std::uint8_t>(colour.green()),
                      static_cast<std::uint8_t>(colour.red())};
    // If the entry is not replaced, the grid stays as drawn and the owner is not told.
    if (!SetPaletteEntry(*FImage, FIndex, chosen)) return;
    DrawGrid();
    // This comes after the entry has been written, so the owner can redraw the image with the new
    // colour.
    if (FChanged) FChanged();
}

// QDialog's accept and reject both go through done, so the details are reset whether the window is
// closed by OK or by Escape.
void TfrmViewPalette::done(int result) {
    ResetDetails();
    QDialog::done(result);
}

void TfrmViewPalette::ResetDetails() {
    lblIndex->setText(QString::fromUtf8(IndexCaption));
    lblValue->setText(QString::fromUtf8(ValueCaption));
    // FIndex keeps its old value; the disabled button is what stops that entry from being edited.
    btnEdit->setEnabled(false);
}

} // namespace qv
