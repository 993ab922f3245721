#pragma once
// The unsharp mask as a processing command: its set-up (Prepare) computes the blur of the grey
// plane or of the colour image's luminance; its rows, in place, convert a colour row to Y, U, V,
// sharpen Y and convert back.
#include "UnsharpMask.h"
#include "adjust/AdjustSession.h"

namespace qv {

// One row sharpened against its blur (width floats): grey k x in - (k - 1) x blur, not clamped;
// colour in R, G, B converted to Y, U, V, Y sharpened, back in R, G, B and held to 0 … top
// (rgb may be in).
void SharpenGreyRow(float k, const float* in, const float* blur, float* out, int width);
void SharpenColourRow(float k, float top, const float* in, const float* blur, float* rgb,
                      int width);
// The colour row the same way on every processor: the reference of the faster kernels.
void PortableColourSharpenRow(float k, float top, const float* in, const float* blur,
                              float* rgb, int width);
// The luminance of count pixels (RGBToLuminance, YUV.h), on the fastest kernel.
void Luminance(const float* pixels, std::size_t count, float* y);

std::unique_ptr<TPlaneProcess> MakeUnsharpProcess(const TUnsharpParams& params,
                                                  const TImageFacts& facts);

using TUnsharpPreviewThread = TPreviewThreadOf<TUnsharpParams, MakeUnsharpProcess>;
using TUnsharpThread = TWorkerThreadOf<TUnsharpParams, MakeUnsharpProcess>;
using TUnsharpSession = TAdjustSessionOf<TUnsharpParams, MakeUnsharpProcess>;

constexpr int UnsharpMessageBase = 0x15;

} // namespace qv
