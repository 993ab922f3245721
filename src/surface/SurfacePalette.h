#pragma once
// The four colour ramps that colour the surface by height: 256 entries each, entry 0 for the
// lowest point and 255 for the highest.
#include "SurfaceSettings.h"

#include <array>
#include <cstdint>
#include <string>

namespace qv {

struct TRGB8 {
    std::uint8_t Red = 0, Green = 0, Blue = 0;
    bool operator==(const TRGB8&) const = default;
};

using TSurfacePalette = std::array<TRGB8, 256>;

// The ramp as the palette list names it: "Green to Red", "Fire", "Rainbow", "Chroma".
std::string RampName(TSurfaceRamp ramp);
// The ramp's entries as they are used. Each ramp is a straight run between five fixed colours at
// entries 0, 64, 128, 192 and 255 (Rainbow is stored from red to purple and read backwards).
TSurfacePalette BuildPalette(TSurfaceRamp ramp);

} // namespace qv
