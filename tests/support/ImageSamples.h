#pragma once
// An image's size, kind and every stored byte as one string, for comparing two results exactly.
#include "core/fimage.h"

#include <string>

namespace qv::test {

inline std::string Samples(const TFImage& image) {
    std::string out = KindName(image.Kind()) + " " + std::to_string(image.Width) + "x" +
                      std::to_string(image.Height) + ":";
    for (int y = 0; y < image.Height; ++y)
        out.append(reinterpret_cast<const char*>(image.Row(y)),
                   static_cast<std::size_t>(image.Width) * image.BPP / 8);
    return out;
}

} // namespace qv::test
