#pragma once
// LRGB Combine: red, green and blue frames give the colour, a luminance frame the brightness.
// Each colour sample is normalised to its frame's maximum, the pixel is taken into HSV (the item
// the dialog labels "HSL") or CIE L*a*b*, its brightness is replaced by the luminance over its
// maximum, and the colour taken back is scaled so that the frame with the largest maximum reaches
// full scale S (255 for 24-bit colour and for the preview, 65535 for 48-bit).
//
// Frames are read through whole-pixel offsets as in RGB Combine (0 outside a frame). With
// "Normalize background", each colour frame's minimum is taken off its samples and the luminance
// above its background level is stretched onto [min background of the colour frames, M]; below
// that level it is black.
#include "CombineRows.h"
#include "ColourSpaces.h"
#include "core/DataContainer.h"

namespace qv {

enum class TLRGBColourSpace { HSL, Lab };

struct TLRGBChannel {
    const TDataContainer* Plane = nullptr;
    double Max = 0, Min = 0; // the frame's largest and smallest sample; Max above 0
    double Background = 0;   // BackgroundLevel of the frame
    double Intensity = 1;
    int OffsetX = 0, OffsetY = 0;
    bool operator==(const TLRGBChannel&) const = default;
};

struct TLRGBCombineParams {
    TLRGBChannel Red, Green, Blue, Luminance; // planes of one size
    TLRGBColourSpace ColourSpace = TLRGBColourSpace::HSL;
    bool NormalizeBackground = true;
    int FullScale = 255;
    bool operator==(const TLRGBCombineParams&) const = default;
};

// The pixel rule with its constants worked out once.
class TLRGBCombine {
public:
    explicit TLRGBCombine(const TLRGBCombineParams& params);

    // Step 1, a colour frame's sample at output (x, y): round((sample - Min) * k) (Min taken off
    // only with the background normalised), not below 0.
    double ColourSample(const TLRGBChannel& channel, int x, int y) const;
    // Step 2, the luminance at output (x, y): stretched, not below 0 (NaN too), times k.
    double Luminance(int x, int y) const;
    // Steps 3 to 5: the output channels of colour samples r, g, b and luminance l.
    TColourTriple Pixel(double r, double g, double b, double l) const;

    void Row(int y, int x0, int x1, float* rgb) const;

    double MaxOfColours() const { return FM; }

private:
    TLRGBCombineParams FParams;
    double FM;                   // max(Rmax, Gmax, Bmax)
    double FScaleR, FScaleG, FScaleB; // channel max / M * S
    double FMinBackground;
};

TCombineRow LRGBCombineRows(const TLRGBCombineParams& params);

} // namespace qv
