/*
 * Carries an image through float planes around a command: For supplies planes that fit, ReadPlanes
 * fills them, and WriteBack stores the result and renews the display range.
 */
#include "RecipeRuns.h"

#include "core/ThreadHelper.h"

namespace qv {

// Exactly one of the two pointers is set, and WriteBack picks its conversion by that.
TImagePlanes::TImagePlanes(const TImageFacts& facts) {
    if (facts.IsGrey())
        Grey = std::make_unique<TDataContainer>(facts.Width, facts.Height);
    else
        Colour = std::make_unique<TDataContainerRGB>(facts.Width, facts.Height);
}

TImagePlanes& TPlaneStore::For(const TImageFacts& facts) {
    // Planes whose memory could not be had are not kept, so the next call tries again.
    if (!FPlanes || !FPlanes->Ok() || FWidth != facts.Width || FHeight != facts.Height ||
        FGrey != facts.IsGrey()) {
        FPlanes.reset(); // the old planes go before the new are had
        FPlanes = std::make_unique<TImagePlanes>(facts);
        FWidth = facts.Width;
        FHeight = facts.Height;
        FGrey = facts.IsGrey();
    }
    return *FPlanes;
}

bool ReadPlanes(const TFImage& image, TImagePlanes& planes) {
    if (!planes.Ok()) return false;
    ImageToPlanes(image, planes.Grey.get(), planes.Colour.get());
    return true;
}

void WriteBack(TFImage& image, const TImagePlanes& planes) {
    if (planes.Grey)
        PlaneToImage(image, *planes.Grey);
    else
        PlanesToImage(image, *planes.Colour);
    image.ComputeDisplayRange();
}

} // namespace qv
