/*
 * Computes where the image goes, in plain numbers and without touching a printer or widget.
 * PrintedRect works in printer pixels, while PreviewRect applies the same placement with its parts
 * scaled to the size PreviewSize chose. HitImage tests a mouse point against the uncentred preview
 * rectangle, and DragStep turns mouse movement back into printer pixels. No state is kept between
 * calls.
 */
#include "PrintLayout.h"

#include <cmath>

namespace qv {

namespace {

// nearbyint follows the current rounding mode, by default to nearest with ties to even: 2.5 gives
// 2 and 3.5 gives 4. The result must fit 32 bits, or the cast is undefined.
std::int32_t Round(long double v) {
    return static_cast<std::int32_t>(std::nearbyint(v));
}

bool EmptyPage(const TPrintGeometry& page) {
    return page.PageWidth <= 0 || page.PageHeight <= 0;
}

// Preview pixels per printer pixel, and what the page's fixed parts become in the preview.
struct TPreviewScale {
    // The two ratios can differ slightly, as the preview's shorter side is rounded: a 1001 x 2000
    // page becomes 150 x 300, so Kx is about 0.14985 and Ky 0.15.
    long double Kx, Ky;
    std::int32_t OffsetX, OffsetY; // the physical offsets
    std::int32_t ImageWidth, ImageHeight;

    // Divides by both page sides, so callers rule out an empty page first.
    TPreviewScale(const TPrintGeometry& page, TPrintSize preview, TPrintSize bitmap, float scale)
        : Kx(static_cast<long double>(preview.Width) / page.PageWidth),
          Ky(static_cast<long double>(preview.Height) / page.PageHeight),
          OffsetX(Round(Kx * page.PhysicalOffsetX)), OffsetY(Round(Ky * page.PhysicalOffsetY)),
          ImageWidth(Round(static_cast<long double>(bitmap.Width) * scale * Kx)),
          ImageHeight(Round(static_cast<long double>(bitmap.Height) * scale * Ky)) {}
};

// The not-centred rectangle of the preview: the top-left corner at the physical offset, the
// bottom-right at the image's size, both moved by the user's shift.
TPrintRect ShiftedPreviewRect(const TPreviewScale& k, const TPrintPlacement& placement) {
    const std::int32_t sx = Round(k.Kx * placement.OffsetX);
    const std::int32_t sy = Round(k.Ky * placement.OffsetY);
    return {k.OffsetX + sx, k.OffsetY + sy, k.ImageWidth + sx, k.ImageHeight + sy};
}

} // namespace

float ScaleOfTrack(int position) {
    return static_cast<float>(position) / 10;
}

long double SpinOfTrack(int position) {
    return static_cast<long double>(position) * 10;
}

int TrackOfSpin(long double percent) {
    // A tie goes to the even position: 245 per cent gives 24, 255 gives 26.
    return Round(percent / 10);
}

TPrintSize PreviewSize(const TPrintGeometry& page) {
    if (EmptyPage(page)) return {};
    const long double w = page.PageWidth, h = page.PageHeight;
    // A page of 4800 x 6000 becomes 240 x 300; a square one takes the last return and becomes 300
    // x 300.
    if (page.PageHeight > page.PageWidth) return {Round(w / h * PreviewLongSide), PreviewLongSide};
    return {PreviewLongSide, Round(h / w * PreviewLongSide)};
}

void DropOffsetsBeyondPage(const TPrintGeometry& page, TPrintPlacement& placement) {
    if (placement.OffsetX > page.PageWidth || placement.OffsetY > page.PageHeight)
        placement.OffsetX = placement.OffsetY = 0;
}

TPrintRect PrintedRect(const TPrintGeometry& page, TPrintSize bitmap,
                       const TPrintPlacement& placement) {
    const std::int32_t c = page.PhysicalOffsetX, d = page.PhysicalOffsetY;
    const std::int32_t w = Round(static_cast<long double>(bitmap.Width) * placement.Scale);
    const std::int32_t h = Round(static_cast<long double>(bitmap.Height) * placement.Scale);
    if (placement.Centred) {
        // With a page 4800 wide, margins of 100 and an image 1000 wide, left is 100 + 3600 / 2 =
        // 1900 and right 2900. A wider image gives a negative term and overhangs both sides.
        const std::int32_t left = c + (page.PageWidth - c - page.RightMargin() - w) / 2;
        const std::int32_t top = d + (page.PageHeight - d - page.BottomMargin() - h) / 2;
        return {left, top, left + w, top + h};
    }
    // The shift is added to both edges, so moving never changes the size.
    return {c + placement.OffsetX, d + placement.OffsetY, w + placement.OffsetX,
            h + placement.OffsetY};
}

TPrintRect PreviewRect(const TPrintGeometry& page, TPrintSize preview, TPrintSize bitmap,
                       const TPrintPlacement& placement) {
    if (EmptyPage(page)) return {};
    const TPreviewScale k(page, preview, bitmap, placement.Scale);
    if (!placement.Centred) return ShiftedPreviewRect(k, placement);
    // Follows the centring in PrintedRect, with each term scaled and rounded before the halving.
    const std::int32_t left =
        k.OffsetX +
        (preview.Width - k.OffsetX - Round(k.Kx * page.RightMargin()) - k.ImageWidth) / 2;
    const std::int32_t top =
        k.OffsetY +
        (preview.Height - k.OffsetY - Round(k.Ky * page.BottomMargin()) - k.ImageHeight) / 2;
    return {left, top, left + k.ImageWidth, top + k.ImageHeight};
}

bool HitImage(const TPrintGeometry& page, TPrintSize preview, TPrintSize bitmap,
              const TPrintPlacement& placement, std::int32_t x, std::int32_t y) {
    if (placement.Centred || EmptyPage(page)) return false;
    // The same rectangle PreviewRect returns when not centred, so the area that can be grabbed
    // matches the drawn image.
    const TPrintRect r = ShiftedPreviewRect(TPreviewScale(page, preview, bitmap, placement.Scale),
                                            placement);
    return r.Left <= x && x <= r.Right && r.Top <= y && y <= r.Bottom;
}

TPrintSize DragStep(const TPrintGeometry& page, TPrintSize preview, std::int32_t dx,
                    std::int32_t dy) {
    // Guards the divisions below; PreviewSize gives such a size for an empty page.
    if (preview.Width <= 0 || preview.Height <= 0) return {};
    // A page 4800 wide shown at 240 gives a factor of 20, so dragging by 3 moves the image by 60.
    const long double fx = static_cast<long double>(page.PageWidth) / preview.Width;
    const long double fy = static_cast<long double>(page.PageHeight) / preview.Height;
    return {Round(fx * dx), Round(fy * dy)};
}

} // namespace qv
