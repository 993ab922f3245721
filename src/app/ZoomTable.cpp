/*
 * Turns zoom factors into table steps, percentages, text and pixel rectangles, without touching a
 * window or keeping state. The caller holds an index and a factor: the stepping functions move the
 * index, ZoomIndexFor finds one for a factor off the table, and PaintBoxSide and PaintRects apply
 * the factor to the picture.
 */
#include "ZoomTable.h"

#include "view/NumberText.h"

#include <algorithm>
#include <cmath>

namespace qv {

// Must stay ascending, as ZoomIndexFor depends on it; DefaultZoomIndex and the positions in
// FixedZoomIndex point into it by number.
const std::array<float, 16> ZoomTable = {0.0625f, 0.125f, 0.25f, 0.5f, 0.67f, 0.75f, 1.0f,  2.0f,
                                         3.0f,    4.0f,   5.0f,  6.0f, 8.0f,  10.0f, 12.0f, 16.0f};

int ZoomIndexFor(float zoom) {
    int index = 0;
    for (int i = 0; i < static_cast<int>(ZoomTable.size()); ++i)
        if (ZoomTable[static_cast<std::size_t>(i)] <= zoom) index = i;
    return index;
}

float ZoomFromPercent(long double percent) {
    return static_cast<float>(percent / 100);
}

int ZoomInIndex(int index) {
    return std::min(index + 1, static_cast<int>(ZoomTable.size()) - 1);
}
int ZoomOutIndex(int index) {
    return std::max(index - 1, 0);
}

int FixedZoomIndex(std::string_view actionName) {
    static constexpr std::string_view prefix = "acnViewZoom";
    static constexpr int indexes[] = {0, 1, 2, 3, 6, 7, 9, 12, 15};
    if (actionName.size() != prefix.size() + 1 || !actionName.starts_with(prefix)) return -1;
    const char digit = actionName.back();
    if (digit < '1' || digit > '9') return -1;
    return indexes[digit - '1'];
}

std::optional<long double> FitPercent(int roomWidth, int roomHeight, int imageWidth,
                                      int imageHeight) {
    if (imageWidth == 0 || imageHeight == 0) return std::nullopt;
    const long double fw = static_cast<long double>(roomWidth) / imageWidth * 100;
    const long double fh = static_cast<long double>(roomHeight) / imageHeight * 100;
    // The tighter side decides. A 2000 x 2000 image in a 1000 x 500 room gives fw 50 and fh 25, so
    // 25 is returned.
    if (fw < fh && fw < 100) return fw;
    if (fw >= fh && fh < 100) return fh;
    return std::nullopt;
}

std::string ZoomText(float zoom) {
    // The two decimals bring a point, which stops the loop below before it eats whole digits:
    // "100.00" becomes "100." and then "100".
    std::string s = FixedText(static_cast<double>(zoom) * 100, 2);
    // "####.##": no trailing zeros in the decimals, no point without decimals, no leading zero.
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.') s.pop_back();
    if (s.starts_with("0.")) s.erase(0, 1);
    if (s.starts_with("-0.")) s.erase(1, 1);
    if (s == "0" || s == "-0") s.clear();
    return s + "%";
}

int PaintBoxSide(int imageSide, float zoom) {
    return static_cast<int>(std::nearbyint(static_cast<long double>(imageSide) * zoom));
}

namespace {

int ToImage(int v, float zoom) {
    return static_cast<int>(std::nearbyint(static_cast<long double>(v) / zoom));
}
int ToBox(int v, float zoom) {
    return static_cast<int>(std::nearbyint(static_cast<long double>(v) * zoom));
}

} // namespace

TPaintRects PaintRects(const TPaintView& v) {
    const int left = v.ScrollX, top = v.ScrollY;
    const int right = std::min(left + v.ClientWidth, v.BoxWidth);
    const int bottom = std::min(top + v.ClientHeight, v.BoxHeight);
    TPaintRects r;
    // At zoom 2, box columns 101 to 301 divide to 50.5 and 150.5, round to 50 and 150, and widen
    // to 49 and 151.
    r.Source.Left = std::max(ToImage(left, v.Zoom) - 1, 0);
    r.Source.Top = std::max(ToImage(top, v.Zoom) - 1, 0);
    r.Source.Right = std::min(ToImage(right, v.Zoom) + 1, v.ImageWidth);
    r.Source.Bottom = std::min(ToImage(bottom, v.Zoom) + 1, v.ImageHeight);
    // Scaled from the rounded Source, so both rectangles cover the same image pixels; in that
    // example 98 to 302.
    r.Dest = {ToBox(r.Source.Left, v.Zoom), ToBox(r.Source.Top, v.Zoom),
              ToBox(r.Source.Right, v.Zoom), ToBox(r.Source.Bottom, v.Zoom)};
    return r;
}

} // namespace qv
