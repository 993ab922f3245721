#pragma once
// The luminance and chrominance split of colour pixels that the luminance-only commands share:
// Y = 0.299 R + 0.587 G + 0.114 B, U = -0.147 R - 0.289 G + 0.436 B, V = 0.615 R - 0.515 G - 0.100
// B and back R = Y + 1.14 V, G = Y - 0.395 U - 0.581 V, B = Y + 2.032 U, on raw channel values,
// each result computed in extended precision and stored in single. The pair is not an exact
// inverse, and has no offset, so it applies to differences of pixels as well.
#include "DataContainer.h"

#include <cstddef>

namespace qv {

// Both convert count pixels of three floats in place; the first also from in to out (in may be
// out).
void RGBToYUV(float* pixels, std::size_t count);
void RGBToYUV(const float* in, float* out, std::size_t count);
void YUVToRGB(float* pixels, std::size_t count);
// The Y of count pixels (three floats each) into y: what RGBToYUV puts first.
void RGBToLuminance(const float* pixels, std::size_t count, float* y);

} // namespace qv
