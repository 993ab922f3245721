/*
 * Turns mouse positions on the zoomed paint box into outlines, status text and image coordinates.
 * During a drag, DragOutline and DragStatusText work from box pixels; FinishDrag then rewrites
 * Start and End as image pixels, the form SelectionOutline expects and scales back by the zoom.
 * Both outline paths end in ToolOutline, so a tool has the same kind of shape before and after the
 * release. The ant patterns and the magnifier arithmetic stand apart from the selection. Nothing
 * is remembered here between calls: the caller holds the selection and the phase.
 */
#include "Selection.h"

#include "view/PixelInfo.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace qv {

namespace {

int Limit(int v, int low, int high) {
    if (v < low) return low;
    return v > high ? high : v;
}

// The product is cut toward zero, not rounded: image pixel 3 at zoom 1.5 is 4.5 and lands on box
// pixel 4.
int ToBox(int v, float zoom) {
    return static_cast<int>(std::trunc(static_cast<long double>(v) * zoom));
}

// A line position of the line tools, kept on the paint box with half a pixel to spare.
int LinePosition(int v, int h, int boxSide) {
    // With h = 2 and a box side of 100, a position of -3 becomes 2 and one of 101 becomes 97.
    if (v < 0) return h;
    if (v > boxSide - 1) return boxSide - 1 - h;
    return v;
}

TOutline Rectangle(int x1, int y1, int x2, int y2) {
    return {TOutline::Rectangle, x1, y1, x2, y2};
}

TOutline Line(int x1, int y1, int x2, int y2) {
    return {TOutline::Line, x1, y1, x2, y2};
}

// The outline of each tool from two corners already on the grid; the far corner of the rectangle
// and the free line is limited by the caller's rule.
TOutline ToolOutline(int tool, int x1, int y1, int x2, int y2, const TBoxGeometry& g) {
    const int h = HalfPixel(g.Zoom);
    switch (tool) {
    case stRectangle:
        return Rectangle(x1, y1, x2, y2);
    case stHorzLine: {
        // y2 is the top edge of an image pixel, so adding half a pixel puts the line through its
        // middle: at zoom 4 the mouse at 10 snaps to 8 and the line runs at 10.
        const int y = LinePosition(y2 + h, h, g.BoxHeight);
        return Line(0, y, g.BoxWidth - 1, y);
    }
    case stVertLine: {
        const int x = LinePosition(x2 + h, h, g.BoxWidth);
        return Line(x, 0, x, g.BoxHeight - 1);
    }
    case stFreeLine:
        return Line(x1 + h, y1 + h, x2 + h, y2 + h);
    // A tool without an outline, such as stPhotometry, gets the kind None.
    default:
        return {};
    }
}

// One axis of the magnifier's source: half each way around v, pushed back inside 0..side - 1.
std::pair<int, int> MagnifierSpan(int v, int half, int side) {
    int low = v - half, high;
    // Near an edge the span slides instead of shrinking. With half 10 and side 100, v = 3 gives 0
    // to 20 and v = 95 gives 79 to 99. Only an image too small for the span shortens it: side 15
    // and v = 3 give 0 to 14.
    if (low < 0) {
        low = 0;
        high = std::min(side - 1, 2 * half);
    } else {
        high = v + half;
        if (high > side - 1) {
            high = side - 1;
            low = std::max(high - 2 * half, 0);
        }
    }
    // An image one pixel across would otherwise give nothing to show.
    if (high <= low) high = low + 1;
    return {low, high};
}

} // namespace

void ClearSelection(TSelection& selection) {
    // The default point is (-1, -1), and SelectionOutline takes that value in both Start and End
    // to mean there is nothing to draw.
    selection.Start = selection.End = selection.ImageStart = selection.ImageEnd = TSelPoint{};
    selection.HasSelection = false;
}

// At zoom 3, box pixel 10 lies in image pixel 3, whose left edge is 9.
int SnapToPixel(int v, float zoom) {
    return ToBox(BoxToImage(v, zoom), zoom);
}

int HalfPixel(float zoom) {
    // In the default rounding mode nearbyint takes a tie to the even number: zoom 1 gives 0, zoom
    // 3 gives 2 and zoom 5 gives 2.
    return static_cast<int>(std::nearbyint(static_cast<long double>(zoom) / 2));
}

TOutline DragOutline(int tool, TSelPoint start, TSelPoint end, const TBoxGeometry& g) {
    const int x1 = SnapToPixel(start.X, g.Zoom), y1 = SnapToPixel(start.Y, g.Zoom);
    int x2 = SnapToPixel(end.X, g.Zoom), y2 = SnapToPixel(end.Y, g.Zoom);
    if (tool == stRectangle) {
        // The limit is BoxWidth itself, not BoxWidth - 1, because the right edge of a rectangle is
        // exclusive. The start corner is not limited.
        x2 = Limit(x2, 0, g.BoxWidth);
        y2 = Limit(y2, 0, g.BoxHeight);
    }
    TOutline outline = ToolOutline(tool, x1, y1, x2, y2, g);
    // The free line is limited after ToolOutline has moved it by half a pixel, while the
    // rectangle, which is not moved, was limited before.
    if (tool == stFreeLine) {
        outline.X2 = Limit(outline.X2, 0, g.BoxWidth);
        outline.Y2 = Limit(outline.Y2, 0, g.BoxHeight);
    }
    return outline;
}

std::string DragStatusText(TSelPoint start, TSelPoint end, const TBoxGeometry& g) {
    const auto inX = [&](int v) { return Limit(BoxToImage(v, g.Zoom), 0, g.ImageWidth - 1); };
    const auto inY = [&](int v) {
        const int y = Limit(BoxToImage(v, g.Zoom), 0, g.ImageHeight - 1);
        // The row is turned after it has been limited, so it stays inside the image: with a height
        // of 100, row 0 reads as 99.
        return g.FlipRows ? g.ImageHeight - 1 - y : y;
    };
    const int x1 = inX(start.X), y1 = inY(start.Y), x2 = inX(end.X), y2 = inY(end.Y);
    std::ostringstream text;
    // W and H are differences of the pixel numbers shown, so columns 10 to 14 give W: 4, and
    // dragging backwards gives the same.
    text << "Selection: [" << x1 << ", " << y1 << "] - [" << x2 << ", " << y2 << "] "
         << "W: " << std::abs(x2 - x1) << " H:" << std::abs(y2 - y1);
    return text.str();
}

void FinishDrag(TSelection& s, TSelPoint end, const TBoxGeometry& g) {
    s.End = end;
    // ImageStart has to be taken before Start is converted below, since Start still holds box
    // pixels here.
    s.ImageStart = {std::max(BoxToImage(s.Start.X, g.Zoom), 0),
                    std::max(BoxToImage(s.Start.Y, g.Zoom), 0)};
    s.ImageEnd = {Limit(BoxToImage(end.X, g.Zoom), 0, g.ImageWidth - 1),
                  Limit(BoxToImage(end.Y, g.Zoom), 0, g.ImageHeight - 1)};
    s.Start = {BoxToImage(s.Start.X, g.Zoom), BoxToImage(s.Start.Y, g.Zoom)};
    s.End = {BoxToImage(s.End.X, g.Zoom), BoxToImage(s.End.Y, g.Zoom)};
    // Only the rectangle is put in order; a line keeps its direction. At zoom 2 a drag from 20
    // back to 10 converts to 10 and 5 and is stored as 5 to 10. ImageStart and ImageEnd keep the
    // order of the drag.
    if (s.SelectionTool == stRectangle) {
        if (s.End.X < s.Start.X) std::swap(s.Start.X, s.End.X);
        if (s.End.Y < s.Start.Y) std::swap(s.Start.Y, s.End.Y);
    }
    s.Start = {std::max(s.Start.X, 0), std::max(s.Start.Y, 0)};
    // End may equal the image size, one past the last pixel, while ImageEnd above stops at the
    // last pixel.
    s.End = {std::min(s.End.X, g.ImageWidth), std::min(s.End.Y, g.ImageHeight)};
    s.HasSelection = true;
    // A horizontal or vertical line is fixed by a single point, so a plain click is enough for
    // those tools.
    const bool needsExtent = s.SelectionTool == stRectangle || s.SelectionTool == stFreeLine;
    if (needsExtent && s.Start == s.End) ClearSelection(s);
}

TOutline SelectionOutline(const TSelection& s, const TBoxGeometry& g) {
    // The test reads the points, not HasSelection, so the points must be reset along with the
    // flag, as ClearSelection does.
    if (s.Start == TSelPoint{} && s.End == TSelPoint{}) return {};
    const int l = ToBox(std::max(s.Start.X, 0), g.Zoom);
    const int t = ToBox(std::max(s.Start.Y, 0), g.Zoom);
    const int r = Limit(ToBox(std::min(s.End.X, g.ImageWidth), g.Zoom), 0, g.BoxWidth);
    const int b = Limit(ToBox(std::min(s.End.Y, g.ImageHeight), g.Zoom), 0, g.BoxHeight);
    return ToolOutline(s.SelectionTool, l, t, r, b, g);
}

int NextAntPhase(int phase) {
    return phase <= 0 ? AntPatternCount - 1 : phase - 1;
}

const std::array<std::string_view, AntPatternCount> AntPatternText = {
    "----XXXX---XXXX---XXXX---XXXX---XXXX----XXX----XXX----XXX----XXX",
    "---XXXX---XXXX---XXXX---XXXX----XXX----XXX----XXX----XXX----XXXX",
    "--XXXX---XXXX---XXXX----XXX----XXX----XXX----XXX----XXXX---XXXX-",
    "-XXXX---XXXX----XXX----XXX----XXX----XXX----XXXX---XXXX---XXXX--",
    "XXXX----XXX----XXX----XXX----XXX----XXXX---XXXX---XXXX---XXXX---",
    "XXX----XXX----XXX----XXX----XXXX---XXXX---XXXX---XXXX---XXXX----",
    "XX----XXX----XXX----XXXX---XXXX---XXXX---XXXX---XXXX----XXX----X",
    "X----XXX----XXXX---XXXX---XXXX---XXXX---XXXX----XXX----XXX----XX",
};

TAntPattern BuildAntPattern(std::string_view text) {
    TAntPattern pattern{};
    // A text shorter than 64 characters leaves the rest at 0, black, and characters past the 64th
    // are ignored.
    for (std::size_t i = 0; i < pattern.size() && i < text.size(); ++i)
        pattern[i] = text[i] == '-' ? 255 : 0;
    return pattern;
}

int MagnifierFactor(std::string_view zoomText) {
    constexpr std::pair<std::string_view, int> factors[] = {
        {"200%", 4}, {"400%", 8}, {"800%", 16}, {"1600%", 32}, {"3200%", 64}};
    for (const auto& [text, factor] : factors)
        if (zoomText == text) return factor;
    // The match is exact, so a text outside the table, such as "100%", also gives 2.
    return 2;
}

TMagSource MagnifierSource(int x, int y, int factor, int areaWidth, int areaHeight, int imageWidth,
                           int imageHeight) {
    // The area divided by the factor is the reach to each side: an area 200 wide at factor 4
    // reaches 50, so x = 300 in an image 1000 wide gives 250 to 350. The factor must not be 0.
    const auto [left, right] = MagnifierSpan(x, areaWidth / factor, imageWidth);
    const auto [top, bottom] = MagnifierSpan(y, areaHeight / factor, imageHeight);
    return {left, top, right, bottom};
}

} // namespace qv
