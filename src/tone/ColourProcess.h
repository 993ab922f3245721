#pragma once
// The base of the colour-only commands (hue/saturation/lightness, colour balance): their dialogs
// open on colour images only, so grey planes, should they come, pass through unchanged.
#include "adjust/PlaneProcess.h"

#include <cstring>

namespace qv {

class TColourProcess : public TPlaneProcess {
public:
    void GreyRow(const TDataContainer& in, int y, float* out) const final {
        std::memcpy(out, in.Row(y), sizeof(float) * static_cast<std::size_t>(in.Width()));
    }
    void GreyDisplay(const float* row, std::uint8_t* bgr, int width) const final {
        LinearGreyDisplay(row, bgr, width, 0, 65535);
    }
};

} // namespace qv
