#pragma once
// The image a combination makes: 24-bit or 48-bit colour at 72 dots per inch, holding the
// values of the combined plane, its screen bitmap rendered and its file name set. Built beside
// the current image, so that it only replaces it once it is whole.
#include "core/DataContainer.h"
#include "core/fimage.h"

#include <memory>
#include <string>

namespace qv {

// bpp 24 or 48; null when memory lacks.
std::unique_ptr<TFImage> CombinedImage(const TDataContainerRGB& plane, int bpp,
                                       const std::string& fileName, IMessageSink& messages);

} // namespace qv
