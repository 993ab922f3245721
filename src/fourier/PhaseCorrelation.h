#pragma once
// Phase correlation of two square sample regions: where the object of a frame lies relative to
// the same object in a reference, in whole pixels. Align and Stack tracks a star with it and the
// colour combines align their channels with it.
#include "core/DataContainer.h"
#include "core/Progress.h"

namespace qv {

// reference and frame: planes of a x a (a power of two) whose spectra ForwardFFT2D has written.
// The normalised cross-power spectrum R·conj(I) / (|R| + i|I|) (0 where both magnitudes are 0) is
// transformed back and its highest sample found, rows then columns from (0, 0), a later equal
// sample winning. A peak past the middle wraps round: column c gives dx = a - c when c > a/2,
// else -c; rows likewise give dy. A frame whose object lies 3 pixels right and 2 below its place
// in the reference gives (3, 2). False when the sides differ or are no transform side, when the
// work plane cannot be had or when progress says to stop; dx and dy are then unchanged.
bool PhaseShift(const TDataContainer& reference, const TDataContainer& frame, int& dx, int& dy,
                const TProgress& progress = TProgress());

} // namespace qv
