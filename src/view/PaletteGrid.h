#pragma once
// The palette window's grid of swatches: 16 columns of 16, one per palette entry, and the change of
// one entry in the image's own colour table. The grid is drawn by the window; where each swatch
// sits, which swatch a press lands on and the texts that tell an entry are fixed here.
#include <FreeImage.h>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

class TFImage;
struct TBGR;

constexpr int PaletteGridSide = 291;
constexpr int PaletteColumns = 16;
constexpr int PaletteSlots = 256;
constexpr int SwatchPitch = 18;
constexpr int SwatchOrigin = 3;
constexpr int SwatchSide = 15;

// Right and bottom are exclusive.
struct TGridRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const TGridRect&) const = default;
};

// The 15 x 15 square of slot i (0...255).
TGridRect SwatchRect(int slot);

// Where a press at (x, y) on the grid lands.
struct TSwatchHit {
    bool OnGrid = false;  // within 2 < x <= 288 and 2 < y <= 288: the press counts
    bool OnSlot = false;  // and it is in one of the 16 columns and rows
    int Slot = 0;         // x div 18 + (y div 18) x 16
    TGridRect Outline;    // the red square drawn round the slot
};
TSwatchHit SwatchAt(int x, int y);

// The image's colour table as it is now: up to 256 entries; empty without a palette.
std::vector<RGBQUAD> PaletteOf(const TFImage& image);

// Writes one entry of the image's own colour table. False, and nothing written, when the image
// has no palette or the entry is past its colours.
bool SetPaletteEntry(TFImage& image, int index, TBGR colour);

// "Index: 5" and "Value: R: 255 G: 0 B: 0"; the bare captions when nothing is chosen.
constexpr const char* IndexCaption = "Index: ";
constexpr const char* ValueCaption = "Value: ";
std::string IndexText(int index);
std::string ValueText(const RGBQUAD& entry);

} // namespace qv
