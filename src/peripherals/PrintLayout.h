#pragma once
// Where the print dialog puts the image: on the printed page and in the page preview. The page is
// described in printer pixels as the printer reports it; the preview is the page reduced to at most
// 300 pixels on its longer side. Ratios and products are taken in long double and rounded ties to
// even, so the preview and the page agree with each other to the pixel on every platform.
//
// Rectangles are left, top, right, bottom in the coordinates of the canvas they are drawn on: the
// printer's canvas starts at the printable area's corner, the preview at its own corner.
#include <cstdint>

namespace qv {

// The printer's page in printer pixels.
struct TPrintGeometry {
    std::int32_t PhysicalWidth = 0;   // the whole paper
    std::int32_t PhysicalHeight = 0;
    std::int32_t PhysicalOffsetX = 0; // where the printable area starts on the paper
    std::int32_t PhysicalOffsetY = 0;
    std::int32_t PageWidth = 0;       // the printable area
    std::int32_t PageHeight = 0;

    std::int32_t RightMargin() const { return PhysicalWidth - PhysicalOffsetX - PageWidth; }
    std::int32_t BottomMargin() const { return PhysicalHeight - PhysicalOffsetY - PageHeight; }
    bool operator==(const TPrintGeometry&) const = default;
};

struct TPrintRect {
    std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    std::int32_t Width() const { return Right - Left; }
    std::int32_t Height() const { return Bottom - Top; }
    bool operator==(const TPrintRect&) const = default;
};

struct TPrintSize {
    std::int32_t Width = 0, Height = 0;
    bool operator==(const TPrintSize&) const = default;
};

// How the user placed the image: printer pixels per bitmap pixel, the shift on the page in printer
// pixels (ignored while centred), and whether it is centred.
struct TPrintPlacement {
    float Scale = 1;
    std::int32_t OffsetX = 0;
    std::int32_t OffsetY = 0;
    bool Centred = false;
    bool operator==(const TPrintPlacement&) const = default;
};

// The preview's frame: the size of the white square it sits in.
constexpr std::int32_t PreviewFrame = 301;
// The longer side of the page in the preview.
constexpr std::int32_t PreviewLongSide = 300;
// What one Move button shifts the image by, in printer pixels.
constexpr std::int32_t PrintMoveStep = 50;

// The scale track bar runs 1...160 (0.1 to 16 times), its spin edit 10...1600 per cent.
constexpr int ScaleTrackMin = 1;
constexpr int ScaleTrackMax = 160;
constexpr int ScaleTrackStart = 10;
float ScaleOfTrack(int position);          // position / 10
long double SpinOfTrack(int position);     // position x 10, per cent
int TrackOfSpin(long double percent);      // round(percent / 10), ties to even

// The preview shaped like the page; an empty page gives an empty preview.
TPrintSize PreviewSize(const TPrintGeometry& page);
// Offsets that no longer fit a (smaller) page: both go back to 0 when either lies beyond it.
void DropOffsetsBeyondPage(const TPrintGeometry& page, TPrintPlacement& placement);

// The image's rectangle on the printer's canvas for a bitmap of width x height pixels.
TPrintRect PrintedRect(const TPrintGeometry& page, TPrintSize bitmap,
                       const TPrintPlacement& placement);
// The same rectangle in a preview of the given size.
TPrintRect PreviewRect(const TPrintGeometry& page, TPrintSize preview, TPrintSize bitmap,
                       const TPrintPlacement& placement);
// Whether a preview point lies on the image, edges included; never while centred, so a press
// there starts no drag.
bool HitImage(const TPrintGeometry& page, TPrintSize preview, TPrintSize bitmap,
              const TPrintPlacement& placement, std::int32_t x, std::int32_t y);
// A drag by (dx, dy) preview pixels moves the image by this many printer pixels.
TPrintSize DragStep(const TPrintGeometry& page, TPrintSize preview, std::int32_t dx,
                    std::int32_t dy);

} // namespace qv
