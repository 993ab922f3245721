#pragma once
// Zoom arithmetic of the main window: the table of zoom steps, fitting a picture to the window,
// the paint box size and the part of the screen bitmap a paint copies.
//
// Zoom factors are single-precision (screen pixels per image pixel); percentages and quotients are
// computed in extended precision and rounded to nearest, ties to even.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

extern const std::array<float, 16> ZoomTable;
constexpr int DefaultZoomIndex = 6; // factor 1

// The largest index whose factor is not above zoom; 0 when even the first is above it.
int ZoomIndexFor(float zoom);
// The factor of a zoom in percent.
float ZoomFromPercent(long double percent);
// One step along the table, held at its ends.
int ZoomInIndex(int index);
int ZoomOutIndex(int index);
// The table index of a fixed-level action (acnViewZoom1 ... acnViewZoom9); -1 for other names.
int FixedZoomIndex(std::string_view actionName);

// The percentage that fits a picture into the room left for it (the window's client size less the
// bars and a margin of 20 each way), or none when it fits at 100 % (the fit never enlarges). None
// too for a picture without pixels.
std::optional<long double> FitPercent(int roomWidth, int roomHeight, int imageWidth,
                                      int imageHeight);

// Status panel 2: zoom x 100 with up to two decimals and no trailing zeros, then "%"
// (6.25%, 67%, 100%, 13.33%).
std::string ZoomText(float zoom);

// A side of the paint box: round(side x zoom).
int PaintBoxSide(int imageSide, float zoom);

struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0; // Right and Bottom exclusive
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool Empty() const { return Right <= Left || Bottom <= Top; }
    bool operator==(const TRect&) const = default;
};

// What a paint copies: Source in image pixels, stretched onto Dest in paint-box pixels.
struct TPaintRects {
    TRect Source;
    TRect Dest;
};

struct TPaintView {
    int ScrollX = 0, ScrollY = 0;          // scroll positions of the scroll box
    int ClientWidth = 0, ClientHeight = 0; // the scroll box's visible area
    int BoxWidth = 0, BoxHeight = 0;       // the paint box
    int ImageWidth = 0, ImageHeight = 0;
    float Zoom = 1;
};

// The visible part of the paint box mapped back to image pixels, widened by one pixel on every
// side so partly visible pixels are drawn whole, and kept inside the picture. The visible part ends
// at the paint box's last pixel, so the last column and row are drawn at every zoom.
TPaintRects PaintRects(const TPaintView& view);

} // namespace qv
