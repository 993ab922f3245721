#pragma once
// A run of samples looked up in a 65536-entry table at their levels, eight at a time on
// processors with AVX2: out[i] = table[level], the level being the sample limited to 0 … 65535
// (NaN to 0) and rounded ties to even, exactly as TPointTable::Lookup takes it.
namespace qv {

using TLookUpRun = void (*)(const float* table, const float* in, float* out, int samples);

// Null when the processor lacks AVX2.
TLookUpRun Avx2LookUp();

} // namespace qv
