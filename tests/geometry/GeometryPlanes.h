#pragma once
// What the resize and rotate tests share: planes of random samples, plane comparison and a
// progress that records what it was told.
#include "core/DataContainer.h"
#include "core/Progress.h"

#include <atomic>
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
