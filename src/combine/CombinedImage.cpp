/*
 * Makes a finished colour image from a combined plane, returning it only after its pixels are
 * filled and its screen bitmap rendered from them.
 */
#include "CombinedImage.h"

#include "core/ThreadHelper.h"

namespace qv {

namespace {
// 72 dots per inch / 0.0254 m = 2834.6, rounded up.
constexpr int Resolution72 = 2835; // dots per metre
}

std::unique_ptr<TFImage> CombinedImage(const TDataContainerRGB& plane, int bpp,
                                       const std::string& fileName, IMessageSink& messages) {
    auto image = std::make_unique<TFImage>(messages);
    if (image->AllocateRGB(plane.Width(), plane.Height(), Resolution72, Resolution72, bpp) != 0)
        return nullptr;
    PlanesToImage(*image, plane);
    image->FileName = fileName;
    if (image->UpdateBitmap() != 0) return nullptr;
    return image;
}

} // namespace qv
