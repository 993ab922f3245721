#pragma once
// Convolution filters: a 5 x 5 kernel of single-precision weights (row by row, top row first)
// weighs the samples around each pixel; the weight in row k, column l (each -2 … 2) takes the
// sample k rows below and l columns right of it, the image's edge samples repeated outside it.
// The kernel is not mirrored. The sum is formed in single precision, row by row and each row
// left to right, then divided by the kernel's divisor: the sum of its weights, or 1 when that
// sum is 0. Colour channels are filtered separately.
//
// Grey results are held to the image's data range and kept from going below 0 (GreyClamp.h);
// colour results to the kind's channel range. The preview shows grey through the image's display
// range, colour as the kind's bytes.
//
// The twelve built-in kernels and the user's own kernels (the custom filter) share all of this.
#include "adjust/PlaneProcess.h"
#include "core/Progress.h"

#include <array>
#include <string>

namespace qv {

using TKernel = std::array<float, 25>;

struct TNamedKernel {
    const char* Name;
    TKernel Weights;
};

// In the order of the dialog's list.
constexpr int BuiltInKernelCount = 12;
const std::array<TNamedKernel, BuiltInKernelCount>& BuiltInKernels();

// The sum of the weights in grid order in single precision, or 1 when it is 0.
float KernelDivisor(const TKernel& kernel);

// The custom filter's grid as a kernel: an all-zero grid is the identity (centre weight 1).
TKernel AssembleKernel(const TKernel& grid);

// Why a kernel cannot be used, as a sentence for the user; empty when it can. Refused: weights
// that are not numbers in -16383 … 16383, and weights whose single-precision sum is not 0 but a
// rounding residue of a sum meant to be 0 (dividing by it would magnify the image a
// million-fold); weights summing to exactly 0 are divided by 1 and are fine.
std::string KernelProblem(const TKernel& kernel);

struct TConvolutionParams {
    TKernel Kernel = BuiltInKernels()[0].Weights;
    bool operator==(const TConvolutionParams&) const = default;
};

// The custom filter's parameters as its dialog opens: the empty grid, hence the identity.
TConvolutionParams CustomFilterDefaults();

// The whole image on the program's threads into a new plane that then takes the given one's
// place. Exactly one of grey and colour, the one of facts' kind. Progress after each row y is
// y of Height. False, the planes unchanged, when cancelled or when memory could not be had.
bool RunConvolution(const TConvolutionParams& params, const TImageFacts& facts,
                    TDataContainer* grey, TDataContainerRGB* colour, const TProgress& progress);

} // namespace qv
