/*
 * Holds the built-in kernels and the rules that the built-in and custom filters share. A custom
 * grid passes through AssembleKernel and is then judged by KernelProblem, which must add the
 * weights exactly as KernelDivisor does, because that sum becomes the divisor. RunConvolution then
 * runs the process over a whole image.
 */
#include "ConvFilter.h"

#include "ConvCommand.h"

#include <cmath>
#include <cstdio>

namespace qv {

namespace {

// The 3 x 3 kernels sit in the middle of the 5 x 5 grid, with a ring of zeros.
constexpr TKernel Small(float a, float b, float c, float d, float e, float f, float g, float h,
                        float i) {
    // In grid order a lands at index 6, e at the centre 12 and i at 18.
    return {0, 0, 0, 0, 0, //
            0, a, b, c, 0, //
            0, d, e, f, 0, //
            0, g, h, i, 0, //
            0, 0, 0, 0, 0};
}

// The weights add up to 31, which becomes the divisor, so a flat area keeps its value.
constexpr TKernel BlurStrong = {1, 1, 1, 1, 1, //
                                1, 1, 2, 1, 1, //
                                1, 2, 3, 2, 1, //
                                1, 1, 2, 1, 1, //
                                1, 1, 1, 1, 1};

// The position is the kernel's identity: the dialog uses its list row as the index here, and entry
// 0 is the default of TConvolutionParams.
constexpr std::array<TNamedKernel, BuiltInKernelCount> Kernels = {{
    {"Sharpen - Mild", Small(0, -1, 0, -1, 5, -1, 0, -1, 0)},
    {"Sharpen - Strong", Small(-1, -1, -1, -1, 9, -1, -1, -1, -1)},
    {"Blur - Mild", Small(1, 2, 1, 2, 3, 2, 1, 2, 1)},
    {"Blur - Strong", BlurStrong},
    {"Point Detector", Small(-1, -1, -1, -1, 8, -1, -1, -1, -1)},
    {"Vertical Edge Detector", Small(-1, 2, -1, -1, 2, -1, -1, 2, -1)},
    {"Horizontal Edge Detector", Small(-1, -1, -1, 2, 2, 2, -1, -1, -1)},
    {"Laplacian", Small(0, -1, 0, -1, 4, -1, 0, -1, 0)},
    {"Prewitt - North", Small(-1, -2, -1, 0, 0, 0, 1, 2, 1)},
    {"Prewitt - South", Small(1, 2, 1, 0, 0, 0, -1, -2, -1)},
    {"Prewitt - East", Small(1, 0, -1, 2, 0, -2, 1, 0, -1)},
    {"Prewitt - West", Small(-1, 0, 1, -2, 0, 2, -1, 0, 1)},
}};

constexpr float WeightLimit = 16383;
// A sum smaller than this share of the weights' sizes is what rounding leaves of a zero sum.
constexpr double ResidueShare = 1e-5;

} // namespace

const std::array<TNamedKernel, BuiltInKernelCount>& BuiltInKernels() {
    return Kernels;
}

float KernelDivisor(const TKernel& kernel) {
    float sum = 0;
    for (float w : kernel)
        sum += w;
    // Edge detectors such as the Laplacian (4 - 4 = 0) are thus divided by 1.
    return sum == 0 ? 1.0f : sum;
}

TKernel AssembleKernel(const TKernel& grid) {
    // Negative zero also counts as 0. A NaN does not, so such a grid is returned as it is and
    // KernelProblem refuses it.
    for (float w : grid)
        if (w != 0) return grid;
    TKernel identity{};
    identity[12] = 1;
    return identity;
}

TConvolutionParams CustomFilterDefaults() {
    return {AssembleKernel(TKernel{})};
}

std::string KernelProblem(const TKernel& kernel) {
    char text[200];
    double size = 0;
    for (int i = 0; i < 25; ++i) {
        const float w = kernel[static_cast<std::size_t>(i)];
        // Written as a negated range test so that NaN, which fails every comparison, is refused
        // too.
        if (!(w >= -WeightLimit && w <= WeightLimit)) {
            // Index 7 is reported as weight 8, row 2, column 3.
            std::snprintf(text, sizeof text,
                          "Weight %d (row %d, column %d) must be a number from -16383 to 16383.",
                          i + 1, i / 5 + 1, i % 5 + 1);
            return text;
        }
        size += std::fabs(w);
    }
    // Added in float and in grid order like the divisor; a sum in double could miss the residue.
    float sum = 0;
    for (float w : kernel)
        sum += w;
    // With sizes adding up to 50, a nonzero sum below 0.0005 is refused.
    if (sum != 0 && std::fabs(sum) < ResidueShare * size) {
        std::snprintf(text, sizeof text,
                      "The weights add up to %g, which is only rounding left of a zero sum: "
                      "dividing by it would magnify the image. Make them add up to exactly 0 "
                      "or to a clearly larger number.",
                      static_cast<double>(sum));
        return text;
    }
    return {};
}

bool RunConvolution(const TConvolutionParams& params, const TImageFacts& facts,
                    TDataContainer* grey, TDataContainerRGB* colour, const TProgress& progress) {
    return RunCommand<TConvolutionParams, MakeConvolutionProcess>(
        params, facts, {grey, colour}, progress, TProgressRule::RowIndex);
}

} // namespace qv
