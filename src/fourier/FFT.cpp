/*
 * Runs the 2-D transform as blocks of rows and then blocks of columns, through the function
 * pointers of a kernel set. FFT2DWith checks the sides, builds a TTransform2D with the
 * bit-reversal tables and the work buffer, and picks the pair of passes for the direction. The
 * blocks of one pass are shared out among threads, each with its own slot of the buffer; the
 * columns start only after an uncancelled row pass, since they read what it wrote. FFT1D
 * transforms a single line with the same bit reversal and twiddle factors.
 */
#include "FFT.h"

#include "FFTKernels.h"
#include "core/PageBuffer.h"
#include "core/ParallelRows.h"

#include <atomic>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

namespace qv {

namespace {

// The smallest exponent whose power of two reaches side: 8 gives 3, and 1 gives 0, for which
// BitReversal makes a table of one entry.
int StagesOf(int side) {
    int stages = 0;
    while ((1 << stages) < side)
        ++stages;
    return stages;
}

// Bit b moves to bit stages - 1 - b: with 3 stages, 3 (011) becomes 6 (110). Reversing twice gives
// i back, which lets FFT1D permute by swapping pairs.
int ReverseBits(int i, int stages) {
    int r = 0;
    for (int b = 0; b < stages; ++b)
        r |= ((i >> b) & 1) << (stages - 1 - b);
    return r;
}

std::vector<int> BitReversal(int stages) {
    std::vector<int> order(std::size_t{1} << stages);
    for (int i = 0; i < static_cast<int>(order.size()); ++i)
        order[i] = ReverseBits(i, stages);
    return order;
}

// One 2-D transform: the block passes over rows and columns on the program's threads, each thread
// with its own part of one work buffer made once for the transform.
class TTransform2D {
public:
    TTransform2D(TDataContainer& plane, const TFFTKernels& kernels, const TProgress& progress)
        : FKernels(kernels), FProgress(progress), FRowOrder(BitReversal(StagesOf(plane.Width()))),
          FColumnOrder(BitReversal(StagesOf(plane.Height()))) {
        FBlock.Width = plane.Width();
        FBlock.Height = plane.Height();
        FBlock.Data = plane.Data();
        FBlock.Spectrum = reinterpret_cast<float*>(plane.Spectrum());
        FBlock.RowOrder = FRowOrder.data();
        FBlock.ColumnOrder = FColumnOrder.data();
        FBlock.RowStages = StagesOf(plane.Width());
        FBlock.ColumnStages = StagesOf(plane.Height());
        const int lanes = FKernels.Lanes;
        // Rounded up so that a partly filled block still counts: 4 rows on 16 lanes give (4 + 15)
        // / 16 = 1 block.
        FRowBlocks = (FBlock.Height + lanes - 1) / lanes;
        FColumnBlocks = (FBlock.Width + lanes - 1) / lanes;
        // Each slot: the real and the imaginary parts, each on its own cache lines.
        FSlotFloats =
            Aligned(static_cast<std::size_t>(lanes) * std::max(FBlock.Width, FBlock.Height));
        FSlots = HardwareThreads();
        // The extra 16 floats (64 bytes) make room for Slot, which may move the start up by as
        // much as 63 bytes.
        FBuffer.Allocate((2 * FSlotFloats * FSlots + LineFloats) * sizeof(float));
    }

    bool Ok() const { return !FBuffer.Empty(); }

    bool Run(TFFTBlockPass rows, TFFTBlockPass columns) {
        const int lanes = FKernels.Lanes;
        return Pass(rows, FRowBlocks, static_cast<long long>(lanes) * FBlock.Width) &&
               Pass(columns, FColumnBlocks, static_cast<long long>(lanes) * FBlock.Height);
    }

private:
    static constexpr std::size_t LineFloats = 16;
    static std::size_t Aligned(std::size_t floats) {
        return (floats + LineFloats - 1) / LineFloats * LineFloats;
    }

    // Rounds the buffer's address up to a multiple of 64, as 100 + 63 = 163 becomes 128, then
    // steps over i slots of two parts each.
    float* Slot(int i) const {
        auto base = reinterpret_cast<std::uintptr_t>(FBuffer.Data());
        base = (base + 63) & ~std::uintptr_t{63};
        return reinterpret_cast<float*>(base) + 2 * FSlotFloats * static_cast<std::size_t>(i);
    }

    // Blocks 0 … count - 1 of one pass; false when progress says to stop.
    bool Pass(TFFTBlockPass pass, int count, long long pixelsPerBlock) {
        std::atomic<int> slots{0};
        std::atomic<bool> stopped{false};
        ParallelRows(count, pixelsPerBlock, FSlots, [&](int first, int last) {
            TFFTBlock block = FBlock;
            // Each call of the lambda takes the next number, so no two share a slot. This relies
            // on ParallelRows making at most FSlots calls in a pass; one more would reach past the
            // buffer.
            block.Re = Slot(slots++);
            block.Im = block.Re + FSlotFloats;
            // stopped is shared, so one thread noticing the cancellation ends the others before
            // their next block; a block already begun is finished.
            for (int b = first; b < last && !stopped; ++b) {
                if (FProgress.Cancelled()) {
                    stopped = true;
                    break;
                }
                pass(block, b * FKernels.Lanes);
                // FBlocksDone runs on across both passes: with 8 lanes a 512 x 256 plane counts to
                // 32 + 64 = 96.
                FProgress.Count(++FBlocksDone, FRowBlocks + FColumnBlocks);
            }
        });
        return !stopped;
    }

    const TFFTKernels& FKernels;
    const TProgress& FProgress;
    std::vector<int> FRowOrder;
    std::vector<int> FColumnOrder;
    TFFTBlock FBlock;
    int FRowBlocks = 0;
    int FColumnBlocks = 0;
    std::size_t FSlotFloats = 0;
    int FSlots = 1;
    TPageBuffer FBuffer;
    std::atomic<int> FBlocksDone{0};
};

} // namespace

bool FFT2DWith(const TFFTKernels& kernels, TDataContainer& plane, TFFTDirection direction,
               const TProgress& progress) {
    if (!plane.Ok() || !IsFFTSide(plane.Width()) || !IsFFTSide(plane.Height())) return false;
    // The order tables are vectors and may throw, while the work buffer reports failure through
    // Ok(); both end as false.
    try {
        TTransform2D transform(plane, kernels, progress);
        if (!transform.Ok()) return false;
        return direction == TFFTDirection::Forward
                   ? transform.Run(kernels.ForwardRows, kernels.ForwardColumns)
                   : transform.Run(kernels.InverseRows, kernels.InverseColumns);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool IsFFTSide(int side) {
    // A power of two has a single bit set, so 8 & 7 is 0 but 6 & 5 is 4. Zero would pass that
    // test, hence the lower bound.
    return side >= 1 && side <= FFTMaxSide && (side & (side - 1)) == 0;
}

bool ForwardFFT2D(TDataContainer& plane, const TProgress& progress) {
    return FFT2DWith(BestFFTKernels(), plane, TFFTDirection::Forward, progress);
}

bool InverseFFT2D(TDataContainer& plane, const TProgress& progress) {
    return FFT2DWith(BestFFTKernels(), plane, TFFTDirection::Inverse, progress);
}

void FFT1D(TFFTDirection direction, int stages, std::complex<float>* a) {
    const int n = 1 << stages;
    for (int i = 0; i < n; ++i) {
        const int r = ReverseBits(i, stages);
        // Swapping only when i < r handles each pair once; a second swap would undo the first.
        if (i < r) std::swap(a[i], a[r]);
    }
    const TFFTTwiddles& tw = FFTTwiddles(direction);
    // Each stage joins runs of L points into runs of 2L; for n = 8, L is 1, 2 and 4. With j
    // outside k, a factor is loaded once for all its butterflies.
    for (int s = 0, L = 1; L < n; ++s, L *= 2) {
        for (int j = 0; j < L; ++j) {
            const TFFTComplex u{tw.Re[TFFTTwiddles::Offset(s) + j],
                                tw.Im[TFFTTwiddles::Offset(s) + j]};
            for (int k = j; k < n; k += 2 * L) {
                const TFFTComplex t = Multiply(u, {a[k + L].real(), a[k + L].imag()});
                // Written before a[k], whose old value both results need.
                a[k + L] = {a[k].real() - t.Re, a[k].imag() - t.Im};
                a[k] = {a[k].real() + t.Re, a[k].imag() + t.Im};
            }
        }
    }
    if (direction == TFFTDirection::Inverse) {
        const float scale = 1.0f / static_cast<float>(n);
        for (int i = 0; i < n; ++i)
            a[i] = {a[i].real() * scale, a[i].imag() * scale};
    }
}

} // namespace qv
