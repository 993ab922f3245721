#pragma once
// Pixel Math: one operator with a constant V applied to every sample (every channel of a colour
// image).
//
// Colour channels are whole numbers and their results single precision; grey samples (16-bit or
// float) give double-precision results. Mod, And, Or and Xor work on whole numbers: round(V) and,
// for grey, round(v). The results are then clamped to the kind's range (NaN to 0; float grey above
// 2e32, or infinite, to 2e32) and, for the integer kinds, rounded.
//
// Guards, so that every constant gives a sound result: Divide and Mod take a V of 0 as 1, Mod a
// divisor round(V) of 0 as 1; Log raises a negative grey sample to 0. The whole-number operators
// work on 128-bit integers, which hold every rounded value of the value edit's range (|V| up to
// 2e32) exactly, so And, Or, Xor and Mod never overflow; magnitudes beyond 2^126 (huge float
// samples) are taken as 2^126.
#include "AdjustSession.h"

namespace qv {

enum class TPixelOperator { Add, Subtract, Multiply, Divide, Mod, Log, And, Or, Xor };

struct TPixelMathParams {
    TPixelOperator Operator = TPixelOperator::Add;
    float Value = 1;
    bool operator==(const TPixelMathParams&) const = default;
};

// The value edit's range.
constexpr float PixelMathValueLimit = 2e32f;

std::unique_ptr<TPlaneProcess> MakePixelMathProcess(const TPixelMathParams& params,
                                                    const TImageFacts& facts);

// The whole command over an image's planes (see CommandRun.h); progress counts row indices.
bool RunPixelMath(const TPixelMathParams& params, const TImageFacts& facts, TPlanes planes,
                  const TProgress& progress);

using TPixelMathSession = TAdjustSessionOf<TPixelMathParams, MakePixelMathProcess>;

// Message base of the Pixel Math dialog (its worker's messages; it has no preview).
constexpr int PixelMathMessageBase = 0x4D;

} // namespace qv
