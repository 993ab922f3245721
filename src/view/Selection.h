#pragma once
// The selection on the main window's paint box and the arithmetic behind it: snapping the mouse to
// the pixel grid, the inverting outline drawn while dragging, the image rectangle taken when the
// button is released, the marching-ants outline drawn afterwards and the magnifying glass's source
// rectangle.
//
// Coordinates: "box" values are paint-box pixels (image pixels x Zoom); "image" values are image
// pixels, trunc(box / Zoom). Quotients and products are formed in extended precision and
// truncated toward zero.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

// Selection tools; 5 is the photometry mode of the paint box.
enum TSelectionTool : int {
    stRectangle = 0,
    stHorzLine = 1,
    stVertLine = 2,
    stFreeLine = 3,
    stPhotometry = 5,
};

struct TSelPoint {
    int X = -1;
    int Y = -1;
    bool operator==(const TSelPoint&) const = default;
};

// While dragging, Start and End are paint-box pixels; once the button is up they are image
// pixels (for the rectangle Start is the top left). ImageStart and ImageEnd keep the corners as
// released, inside the image, for the line plot.
struct TSelection {
    int SelectionTool = stRectangle;
    TSelPoint Start, End;
    TSelPoint ImageStart, ImageEnd;
    bool HasSelection = false;
};

// All coordinates -1, no selection; the tool stays.
void ClearSelection(TSelection& selection);

// A paint-box coordinate on the pixel grid: trunc(trunc(v / zoom) x zoom).
int SnapToPixel(int v, float zoom);
// Half an image pixel on screen: round(zoom / 2).
int HalfPixel(float zoom);

// A shape of an outline in paint-box pixels. A rectangle's Right and Bottom are exclusive, as on
// a canvas (the outline covers Left..Right - 1); a line includes both ends.
struct TOutline {
    enum TKind { None, Rectangle, Line };
    TKind Kind = None;
    int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    bool operator==(const TOutline&) const = default;
};

struct TBoxGeometry {
    float Zoom = 1;
    int BoxWidth = 0, BoxHeight = 0;     // the paint box
    int ImageWidth = 0, ImageHeight = 0; // the image
    bool FlipRows = false;               // the image is shown upside down (ViewOrientation.h)
};

// The inverting outline while dragging from start to end (paint-box pixels). Lines run through
// the centres of image pixels; the line tools span the whole paint box.
TOutline DragOutline(int tool, TSelPoint start, TSelPoint end, const TBoxGeometry& g);

// Status panel 0 while dragging: "Selection: [x1, y1] - [x2, y2] W: w H:h" with both corners in
// image pixels inside the image (rows counted from the bottom when the view is upside down).
std::string DragStatusText(TSelPoint start, TSelPoint end, const TBoxGeometry& g);

// The button came up at end (paint-box pixels) after a drag that began at selection.Start:
// converts the selection to image pixels and sets HasSelection. A rectangle or free line of no
// extent (a click) leaves no selection.
void FinishDrag(TSelection& selection, TSelPoint end, const TBoxGeometry& g);

// The marching-ants outline of a finished selection; None without one.
TOutline SelectionOutline(const TSelection& selection, const TBoxGeometry& g);

// The ants move one step each tick: phase - 1, from 0 back to 7.
int NextAntPhase(int phase);

// The eight 8 x 8 outline patterns, row by row: '-' white, 'X' black. Each is the one before
// shifted left by one pixel, so stepping backwards through them moves the stripes.
constexpr int AntPatternCount = 8;
extern const std::array<std::string_view, AntPatternCount> AntPatternText;
using TAntPattern = std::array<std::uint8_t, 64>; // 255 white, 0 black
TAntPattern BuildAntPattern(std::string_view text);

// The magnifying glass: the enlargement factor of a zoom choice ("200%" 4 ... "3200%" 64; 2
// without a choice) and the part of the image it shows around pixel (x, y). The rectangle's Right
// and Bottom are exclusive; it holds 2 x (area / k) pixels each way wherever the image is that big.
int MagnifierFactor(std::string_view zoomText);
struct TMagSource {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const TMagSource&) const = default;
};
TMagSource MagnifierSource(int x, int y, int factor, int areaWidth, int areaHeight, int imageWidth,
                           int imageHeight);

} // namespace qv
