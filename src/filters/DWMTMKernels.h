#pragma once
// The two heavy steps of the DW-MTM row for processors with AVX-512 F, sixteen samples a step:
// the 3 x 3 medians and the band means. Each gives exactly the floats of the eight-lane code in
// DWMTMCommand.cpp (the same comparisons and selections, the band sum added in the same order)
// for the samples it does: whole groups of sixteen from the first, the count of them returned;
// the rest are the caller's.
namespace qv {

// rows: the five padded rows around the row (PaddedRows.h); samples: width x channels.
using TRowMediansKernel = int (*)(const float* const rows[5], int channels, int samples,
                                  float* out);
using TBandMeansKernel = int (*)(const float* const rows[5], int channels, int samples,
                                 const float* medians, const float* low, const float* high,
                                 float* out);

// Null when the processor lacks AVX-512 F.
TRowMediansKernel Avx512RowMedians();
TBandMeansKernel Avx512BandMeans();

namespace detail {
TRowMediansKernel Avx512RowMediansKernel();
TBandMeansKernel Avx512BandMeansKernel();
} // namespace detail

} // namespace qv
