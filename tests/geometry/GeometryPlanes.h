#pragma once
// What the resize and rotate tests share: planes of random samples, plane comparison, the
// resampling of one pixel written out plainly, and a progress that records what it was told.
#include "core/DataContainer.h"
#include "core/Progress.h"
#include "geometry/Resample.h"

#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <vector>

namespace qv::test {

// Samples over the whole 16-bit range with fractions, a few negative, seeded per size.
inline void FillRandom(float* data, std::size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> level(-500.0f, 66000.0f);
    for (std::size_t i = 0; i < count; ++i)
        data[i] = level(random);
}

inline std::unique_ptr<TDataContainer> RandomGrey(int width, int height) {
    auto plane = std::make_unique<TDataContainer>(width, height);
    FillRandom(plane->Data(), static_cast<std::size_t>(width) * height, width * 7919u + height);
    return plane;
}

inline std::unique_ptr<TDataContainerRGB> RandomColour(int width, int height) {
    auto plane = std::make_unique<TDataContainerRGB>(width, height);
    FillRandom(plane->Data(), static_cast<std::size_t>(width) * height * 3,
               width * 104729u + height);
    return plane;
}

// Channel c of a colour plane as a grey plane.
inline std::unique_ptr<TDataContainer> Channel(const TDataContainerRGB& colour, int c) {
    auto grey = std::make_unique<TDataContainer>(colour.Width(), colour.Height());
    for (int y = 0; y < colour.Height(); ++y)
        for (int x = 0; x < colour.Width(); ++x)
            grey->SetValue(x, y, colour.Row(y)[3 * x + c]);
    return grey;
}

// Every sample equal, bit for bit (0 and -0 apart; NaN equal to NaN), naming the first that is not.
template <class TPlane, class Expected>
::testing::AssertionResult SamplesAre(const TPlane& plane, int channels, Expected&& expected) {
    for (int y = 0; y < plane.Height(); ++y)
        for (int x = 0; x < plane.Width(); ++x)
            for (int c = 0; c < channels; ++c) {
                const float got = plane.Row(y)[channels * x + c];
                const float want = expected(x, y, c);
                if (got != want && !(got != got && want != want))
                    return ::testing::AssertionFailure()
                           << "at (" << x << ", " << y << ") channel " << c << ": " << got
                           << " instead of " << want;
            }
    return ::testing::AssertionSuccess();
}

constexpr TResampleKernel AllKernels[] = {
    TResampleKernel::NearestNeighbor, TResampleKernel::Bilinear, TResampleKernel::Lagrange,
    TResampleKernel::Bicubic,         TResampleKernel::Mitchell, TResampleKernel::BSpline};

// The weight of a tap at distance t.
inline double KernelWeight(TResampleKernel kernel, double t) {
    switch (kernel) {
    case TResampleKernel::Bilinear:
        return t < 1 ? 1 - t : 0;
    case TResampleKernel::Bicubic: // cubic convolution, a = -1
        return t < 1 ? 1 - 2 * t * t + t * t * t : t < 2 ? -(t - 1) * (t - 2) * (t - 2) : 0;
    case TResampleKernel::Mitchell: // B = C = 1/3, as (1/6)(...) of the usual form
        return t < 1   ? (7 * t * t * t - 12 * t * t + 16.0 / 3) / 6
               : t < 2 ? (-7.0 / 3 * t * t * t + 12 * t * t - 20 * t + 32.0 / 3) / 6
                       : 0;
    case TResampleKernel::Lagrange:
        return t < 1 ? (t - 2) * (t + 1) * (t - 1) / 2 : t < 2 ? -(t - 3) * (t - 2) * (t - 1) / 6 : 0;
    default: // cubic B-spline
        return t < 1 ? 2.0 / 3 - t * t + t * t * t / 2 : t < 2 ? (2 - t) * (2 - t) * (2 - t) / 6 : 0;
    }
}

// Channel c of the plane read at (fx, fy) in pixel-index terms: 0 outside the pixels' area;
// inside, the nearest sample or the kernel's weighted sum over the whole neighbourhood, a sample
// beyond an edge taken from its mirror image in that edge. In double precision.
template <class TPlane>
double PlainSample(const TPlane& plane, int channels, TResampleKernel kernel, double fx, double fy,
                   int c) {
    const int w = plane.Width(), h = plane.Height();
    if (fx < -0.5 || fx >= w - 0.5 || fy < -0.5 || fy >= h - 0.5) return 0;
    auto at = [&](int i, int j) {
        auto mirror = [](int k, int size) {
            while (k < 0 || k >= size)
                k = k < 0 ? -1 - k : 2 * size - 1 - k;
            return k;
        };
        return static_cast<double>(plane.Row(mirror(j, h))[channels * mirror(i, w) + c]);
    };
    if (kernel == TResampleKernel::NearestNeighbor)
        return at(std::min(w - 1, static_cast<int>(std::floor(fx + 0.5))),
                  std::min(h - 1, static_cast<int>(std::floor(fy + 0.5))));
    double sum = 0;
    for (int j = static_cast<int>(std::floor(fy)) - 2; j <= std::floor(fy) + 3; ++j)
        for (int i = static_cast<int>(std::floor(fx)) - 2; i <= std::floor(fx) + 3; ++i)
            sum += at(i, j) * KernelWeight(kernel, std::fabs(fx - i)) *
                   KernelWeight(kernel, std::fabs(fy - j));
    return sum;
}

// Every sample within `tolerance` of the expected one, naming the first that is not.
template <class TPlane, class Expected>
::testing::AssertionResult SamplesNear(const TPlane& plane, int channels, double tolerance,
                                       Expected&& expected) {
    for (int y = 0; y < plane.Height(); ++y)
        for (int x = 0; x < plane.Width(); ++x)
            for (int c = 0; c < channels; ++c) {
                const double got = plane.Row(y)[channels * x + c];
                const double want = expected(x, y, c);
                if (!(std::fabs(got - want) <= tolerance))
                    return ::testing::AssertionFailure()
                           << "at (" << x << ", " << y << ") channel " << c << ": " << got
                           << " instead of " << want;
            }
    return ::testing::AssertionSuccess();
}

// The percentages a run reported, and a cancel that can be set from the report.
struct TRecordedProgress {
    std::vector<int> Percents;
    std::atomic<bool> Cancel{false};
    int CancelAt = 101;

    TProgress Progress() {
        return TProgress(
            [this](int percent) {
                Percents.push_back(percent);
                if (percent >= CancelAt) Cancel.store(true);
            },
            &Cancel);
    }
};

} // namespace qv::test
