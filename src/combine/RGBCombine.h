#pragma once
// RGB Combine: three grey frames as the red, green and blue channels of a colour image. Each
// channel is scaled so that its frame's largest sample reaches full scale S (255 for 24-bit
// colour and for the preview, 65535 for 48-bit), times a relative intensity, and read through a
// whole-pixel offset: output (x, y) takes the frame's sample at (x - OffsetX, y - OffsetY), 0
// where that lies outside the frame.
#include "CombineRows.h"
#include "core/DataContainer.h"

#include <array>

namespace qv {

struct TCombineChannel {
    const TDataContainer* Plane = nullptr;
    double Max = 0; // the largest sample, counted from 0; must be above 0
    double Intensity = 1;
    int OffsetX = 0, OffsetY = 0;
    bool operator==(const TCombineChannel&) const = default;
};

struct TRGBCombineParams {
    std::array<TCombineChannel, 3> Channels; // red, green, blue; planes of one size
    int FullScale = 255;
    bool operator==(const TRGBCombineParams&) const = default;
};

// round(k * round(sample * S / max)), then clamped to 0 … S (NaN gives 0).
double RGBChannelValue(float sample, double max, double intensity, double fullScale);

// One output row, columns x0 … x1 - 1 (TCombineRow's contract).
void RGBCombineRow(const TRGBCombineParams& params, int y, int x0, int x1, float* rgb);
TCombineRow RGBCombineRows(const TRGBCombineParams& params);

} // namespace qv
