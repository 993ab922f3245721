/*
 * Finds the whole-pixel offset between two equal squares by phase correlation. PhaseShift checks
 * the sides, has CrossPower fill a work plane's spectrum from the two input spectra, transforms
 * that back and scans it for the highest sample, whose column and row Wrap turns into signed
 * shifts. Both inputs must already hold their spectra and are only read.
 */
#include "PhaseCorrelation.h"

#include "FFT.h"

#include <cmath>
#include <cstddef>

namespace qv {

namespace {

// Q := R·conj(I) / (|R| + i|I|), the complex division written out in single precision.
void CrossPower(const std::complex<float>* r, const std::complex<float>* f, std::complex<float>* q,
                std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const float rr = r[i].real(), ri = r[i].imag();
        const float fr = f[i].real(), fi = f[i].imag();
        const float pr = rr * fr + ri * fi;
        const float pi = ri * fr - rr * fi;
        const float r2 = rr * rr + ri * ri;
        const float f2 = fr * fr + fi * fi;
        const float denominator = r2 + f2;
        // Both magnitudes are 0 here, and dividing would put NaN into the spectrum.
        if (denominator == 0) {
            q[i] = {0, 0};
            continue;
        }
        const float c = std::sqrt(r2), d = std::sqrt(f2);
        const float divisor = c * c + d * d;
        q[i] = {(pr * c + pi * d) / divisor, (pi * c - pr * d) / divisor};
    }
}

// With side 256, peak 253 gives 3, peak 4 gives -4 and the exact middle, 128, gives -128.
int Wrap(int peak, int side) {
    return peak > side / 2 ? side - peak : -peak;
}

} // namespace

bool PhaseShift(const TDataContainer& reference, const TDataContainer& frame, int& dx, int& dy,
                const TProgress& progress) {
    const int a = reference.Width();
    if (!IsFFTSide(a) || reference.Height() != a || frame.Width() != a || frame.Height() != a)
        return false;
    TDataContainer work(a, a);
    if (!work.Ok() || progress.Cancelled()) return false;
    const std::size_t count = static_cast<std::size_t>(a) * a;
    CrossPower(reference.Spectrum(), frame.Spectrum(), work.Spectrum(), count);
    if (!InverseFFT2D(work, progress)) return false;

    // Starting at 0 leaves negative samples out; with no others the peak stays at (0, 0).
    float best = 0;
    int peakX = 0, peakY = 0;
    for (int y = 0; y < a; ++y) {
        const float* row = work.Row(y);
        for (int x = 0; x < a; ++x)
            if (row[x] >= best) {
                best = row[x];
                peakX = x;
                peakY = y;
            }
    }
    dx = Wrap(peakX, a);
    dy = Wrap(peakY, a);
    return true;
}

} // namespace qv
