#pragma once
// The median filter's inner loops: the medians of one row of n x n windows over rows of integer
// keys, many windows per vector instruction. Keys are 16-bit (unsigned samples biased by -32768,
// so that signed comparisons order them) or 32-bit (floats mapped to integers in the same order).
//
// Conventions of every kernel: rows[j], j = 0 … n - 1 from the top, each point at the first key
// of a padded row; the window of output x covers keys x … x + n - 1 of every row. A row is read
// up to MedianKeySlack keys past key width + n - 1, and out is written up to MedianKeySlack keys
// past key width (those extra keys are garbage). scratch holds MedianScratchKeys(n) keys and is
// the kernel's own while it runs.
#include <cstddef>
#include <cstdint>

namespace qv {

constexpr int MedianKeySlack = 32;
// Outputs per tile, and the keys per row of a tile's scratch.
constexpr int MedianTile = 128;
constexpr int MedianTileStride(int n) {
    return MedianTile + n + 2 * MedianKeySlack;
}

using TMedianRow16 = void (*)(const std::int16_t* const* rows, int width, std::int16_t* out,
                              std::int16_t* scratch);
using TMedianRow32 = void (*)(const std::int32_t* const* rows, int width, std::int32_t* out,
                              std::int32_t* scratch);

// One instruction set's kernels, indexed by the window size n (odd, 3 … 11).
struct TMedianKernels {
    const char* Name = "";
    TMedianRow16 Row16[12] = {};
    TMedianRow32 Row32[12] = {};
};

std::size_t MedianScratchKeys(int n);

// SSE2 on x86-64 (every such processor has it), plain code elsewhere.
const TMedianKernels& BaselineMedianKernels();
// Null when the processor lacks AVX2.
const TMedianKernels* Avx2MedianKernels();
// Null when the processor lacks AVX-512 F and BW.
const TMedianKernels* Avx512MedianKernels();
// The fastest set this processor runs.
const TMedianKernels& BestMedianKernels();

namespace detail {
// Defined where each instruction set is compiled in; used through the functions above.
TMedianKernels MakeBaselineMedianKernels();
TMedianKernels MakeAvx2MedianKernels();
TMedianKernels MakeAvx512MedianKernels();
} // namespace detail

} // namespace qv
