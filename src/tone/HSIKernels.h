#pragma once
// The hue/saturation/lightness row: pixels of red, green, blue floats through the adjustment of
// HSI.h, several pixels per vector instruction. Every kernel gives exactly what the scalar
// AdjustHSI gives: the same double operations in the same order for every value it keeps,
// branches turned into selects, so no pattern of pixels costs a misprediction.
namespace qv {

// The constants of one parameter set.
struct THSIConstants {
    double Top = 255;         // A
    double SaturationAdd = 0; // Ss / 100
    double HueShift = 0;      // Hs
    float Lightness = 0;      // Ls
    double Blend = 0;         // v = A |Ls| / 100, in single precision
};

using THSIRow = void (*)(const THSIConstants& k, const float* in, float* out, int pixels);

// SSE2 (two pixels a step) on x86-64, plain code elsewhere.
THSIRow BaselineHSIRow();
// Null when the processor lacks AVX2 (four pixels) or AVX-512 F (eight pixels).
THSIRow Avx2HSIRow();
THSIRow Avx512HSIRow();
// The fastest this processor runs.
THSIRow BestHSIRow();

namespace detail {
THSIRow Avx2HSIKernel();
THSIRow Avx512HSIKernel();
} // namespace detail

} // namespace qv
