#pragma once
// The grey result of the convolution filters and the unsharp mask as the image keeps it: a value
// below 0 (or NaN) becomes 0, then it is held to the image's data range (DataMin … DataMax, the
// low bound tested first). The convolution filters then keep it from going below 0 once more
// (which matters only for an image whose data lie below 0). Rounding is the write-back's.
#include "adjust/PlaneProcess.h"

namespace qv {

inline float ClampToData(float v, const TImageFacts& facts) {
    if (!(v >= 0)) v = 0;
    if (!(v >= facts.DataMin)) v = facts.DataMin;
    return v > facts.DataMax ? facts.DataMax : v;
}

inline void ClampRowToData(float* row, int width, const TImageFacts& facts) {
    for (int x = 0; x < width; ++x)
        row[x] = ClampToData(row[x], facts);
}

inline void ClampRowToDataNonNegative(float* row, int width, const TImageFacts& facts) {
    for (int x = 0; x < width; ++x) {
        const float v = ClampToData(row[x], facts);
        row[x] = v >= 0 ? v : 0.0f;
    }
}

// A colour result held to 0 … top (the kind's channel range), low bound first, not rounded.
inline void ClampRowToColour(float* rgb, int samples, float top) {
    for (int i = 0; i < samples; ++i) {
        float v = rgb[i];
        if (!(v >= 0)) v = 0;
        rgb[i] = v > top ? top : v;
    }
}

inline void ClampRowToColour(float* rgb, int samples, const TImageFacts& facts) {
    ClampRowToColour(rgb, samples, facts.ColourTop());
}

} // namespace qv
