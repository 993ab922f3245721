/*
 * Maps palette slots to squares and mouse presses back to slots, and reads and writes the image's
 * colour table. SwatchAt undoes the layout of SwatchRect with the same pitch, so the two must
 * change together.
 */
#include "PaletteGrid.h"

#include "core/fimage.h"

#include <algorithm>

namespace qv {

TGridRect SwatchRect(int slot) {
    // Slot 17 is column 1, row 1: 3 + 18 = 21, so the square runs from 21 to 36 both ways.
    const int x = SwatchOrigin + SwatchPitch * (slot % PaletteColumns);
    const int y = SwatchOrigin + SwatchPitch * (slot / PaletteColumns);
    return {x, y, x + SwatchSide, y + SwatchSide};
}

TSwatchHit SwatchAt(int x, int y) {
    TSwatchHit hit;
    constexpr int last = PaletteColumns * SwatchPitch; // 288
    hit.OnGrid = 2 < x && x <= last && 2 < y && y <= last;
    if (!hit.OnGrid) return hit;
    const int column = x / SwatchPitch, row = y / SwatchPitch;
    // The last pixel column and row of the area lie past the 16th swatch; they would name the
    // first slot of the next row (or wrap to slot 0), so they name none.
    hit.OnSlot = column < PaletteColumns && row < PaletteColumns;
    hit.Slot = column + row * PaletteColumns;
    // A press at (25, 40) gives slot 33 and the outline 20, 38, 37, 55, one pixel outside the
    // swatch at 21, 39, 36, 54.
    const int left = x - x % SwatchPitch + 2, top = y - y % SwatchPitch + 2;
    hit.Outline = {left, top, left + 17, top + 17};
    return hit;
}

std::vector<RGBQUAD> PaletteOf(const TFImage& image) {
    const RGBQUAD* palette = image.GetPalette();
    if (!palette) return {};
    const unsigned colours = std::min(image.GetColorsUsed(), unsigned(PaletteSlots));
    // The result is a copy, so later SetPaletteEntry calls do not show in it.
    return {palette, palette + colours};
}

bool SetPaletteEntry(TFImage& image, int index, TBGR colour) {
    RGBQUAD* palette = image.GetPalette();
    if (!palette || index < 0 || static_cast<unsigned>(index) >= image.GetColorsUsed()) return false;
    palette[index].rgbBlue = colour.Blue;
    palette[index].rgbGreen = colour.Green;
    palette[index].rgbRed = colour.Red;
    return true;
}

std::string IndexText(int index) {
    return IndexCaption + std::to_string(index);
}

std::string ValueText(const RGBQUAD& entry) {
    return std::string(ValueCaption) + "R: " + std::to_string(entry.rgbRed) +
           " G: " + std::to_string(entry.rgbGreen) + " B: " + std::to_string(entry.rgbBlue);
}

} // namespace qv
