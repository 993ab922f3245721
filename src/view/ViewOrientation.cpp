/*
 * Decides whether an image is shown upside down and mirrors rows between the view and the image.
 * Columns are left alone.
 */
#include "ViewOrientation.h"

#include <algorithm>

namespace qv {

bool IsFITSFrame(const TFImage& image) {
    return image.IsGrey && !image.Header.empty();
}

bool ShowsRowOneAtBottom(const TFImage& image, bool fitsRowOneAtBottom) {
    return fitsRowOneAtBottom && IsFITSFrame(image);
}

int ViewRowToImageRow(int row, int height, bool flipped) {
    return flipped ? height - 1 - row : row;
}

TSelection SelectionInImage(const TSelection& view, int height, bool flipped) {
    if (!flipped || !view.HasSelection) return view;
    TSelection image = view;
    // Line ends may sit on the far edge (row height); they stay inside the image.
    const auto turnRow = [height](int y) { return std::max(0, height - 1 - y); };
    if (view.SelectionTool == stRectangle) {
        // End.Y is exclusive, so the edges mirror without the - 1 used for single rows, and they
        // trade places to stay in order: at height 100, 10 to 30 becomes 70 to 90.
        image.Start.Y = height - view.End.Y;
        image.End.Y = height - view.Start.Y;
    } else {
        image.Start.Y = turnRow(view.Start.Y);
        image.End.Y = turnRow(view.End.Y);
    }
    image.ImageStart.Y = turnRow(view.ImageStart.Y);
    image.ImageEnd.Y = turnRow(view.ImageEnd.Y);
    return image;
}

} // namespace qv
