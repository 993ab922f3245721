/*
 * Computes the filter's response H at an offset from the spectrum's centre and runs it over a grey
 * plane, a colour image's luminance or its three channels. RunFFTFilter gets the work planes once
 * and reuses them for the channels; FilterPlane hands the gain and the upper limit to
 * FilterInFrequency as callbacks.
 */
#include "FFTFilter.h"

#include "FrequencyFilter.h"
#include "core/Precise.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

template <class T> T Power(T x, int n) {
    T p = 1;
    for (int i = 0; i < n; ++i)
        p *= x;
    return p;
}

// D: the distance rounded to single precision (the squares are exact integers).
float Distance(int du, int dv) {
    // Widened before multiplying, so that the squares of large offsets cannot overflow int.
    const long long s = static_cast<long long>(du) * du + static_cast<long long>(dv) * dv;
    return ExtendedToFloat([&] { return std::sqrt(static_cast<double>(s)); },
                           [&] { return std::sqrt(static_cast<long double>(s)); });
}

// 1 / (1 + (a / b)^(2n)) plus e, in extended precision, rounded once.
float Butterworth(float a, float b, int n, float e) {
    // b must not be 0: the highpass gain tests d first, and RunFFTFilter returns early for a
    // lowpass with cutoff 0. With a = 10, b = 20, n = 1 and e = 1 the result is 1 + 1 / 1.25 =
    // 1.8.
    return ExtendedToFloat(
        [&] { return e + 1.0 / (1.0 + Power(static_cast<double>(a) / b, 2 * n)); },
        [&] { return e + 1.0L / (1.0L + Power(static_cast<long double>(a) / b, 2 * n)); });
}

// Starting from 0 makes a wholly negative plane give 0; a NaN never passes the comparison.
float LargestFromZero(const TDataContainer& plane) {
    const float* p = plane.Data();
    float m = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(plane.Width()) * plane.Height(); ++i)
        if (p[i] > m) m = p[i];
    return m;
}

bool FilterPlane(const TFFTFilterParams& params, TDataContainer& plane, const TFrequencyWork& work,
                 const TProgress& progress) {
    // Measured before the filtering overwrites the plane, since the limit is the input's largest
    // sample.
    const float m = LargestFromZero(plane);
    TFrequencySteps steps;
    steps.Gain = [&params](int du, int dv) { return FFTFilterGain(params, du, dv); };
    steps.After = [m](float v) { return v > m ? m : v; };
    return FilterInFrequency(plane, work, steps, progress);
}

bool IsHighpass(int kind) {
    return kind == IdealHighpass || kind == ButterworthHighpass;
}

} // namespace

float FFTFilterCutoff(const TFFTFilterParams& params) {
    // A greater strength means a smaller cutoff: 10 gives 90, so a lowpass then removes more and a
    // highpass less.
    return 100.0f - params.Strength;
}

float FFTFilterGain(const TFFTFilterParams& params, int du, int dv) {
    const float d = Distance(du, dv);
    const float d0 = FFTFilterCutoff(params);
    const float e = params.Emphasis;
    switch (params.Kind) {
    case IdealLowpass:
        return d <= d0 ? 1.0f : 0.0f;
    case IdealHighpass:
        return d > d0 ? static_cast<float>(static_cast<long double>(e) + 1) : e;
    case ButterworthLowpass:
        return Butterworth(d, d0, params.Order, 0);
    default:
        // At the centre D0 / D would divide by zero; the fraction tends to 0 there, which leaves
        // e.
        return d != 0 ? Butterworth(d0, d, params.Order, e) : e;
    }
}

bool RunFFTFilter(const TFFTFilterParams& params, const TImageFacts& facts, TPlanes planes,
                  const TProgress& progress) {
    const bool grey = facts.IsGrey();
    const TFrequencyWork work(facts.Width, facts.Height, !grey);
    if (!work.Ok()) return false;
    // D / D0 divides by zero: the filtering ends before it changes a sample.
    if (params.Kind == ButterworthLowpass && FFTFilterCutoff(params) == 0) {
        progress.Set(1);
        return true;
    }
    if (grey) return FilterPlane(params, *planes.Grey, work, progress);
    TDataContainerRGB& colour = *planes.Colour;
    const auto filter = [&](TDataContainer& channel, int, const TProgress& step) {
        return FilterPlane(params, channel, work, step);
    };
    // Lowpass kinds go channel by channel, highpass kinds through the luminance alone.
    return FilterColour(colour, work, filter, !IsHighpass(params.Kind), progress);
}

} // namespace qv
