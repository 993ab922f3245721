// The adaptive DW-MTM filter against its definition written out here (an insertion-sorted 3 x 3
// median, the band in extended precision, the differences from the median of the 5 x 5 window's
// samples within it summed in order, the colour clamp) on every kind, with bands from nothing to
// everything; planted impulse noise, a step edge, flat areas that keep their level; cancel.
#include "FilterPlanes.h"
#include "filters/DWMTMCommand.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

std::vector<float> Expected(const TFilterPlanes& p, const TDWMTMParams& q) {
    const long double band = static_cast<long double>(q.Threshold) * q.StdDev;
    std::vector<float> out;
    for (int y = 0; y < p.Facts.Height; ++y)
        for (int x = 0; x < p.Facts.Width; ++x)
            for (int c = 0; c < p.Channels(); ++c) {
                float small[9];
                int n = 0;
                for (int j = -1; j <= 1; ++j)
                    for (int i = -1; i <= 1; ++i) {
                        const float v = p.At(x + i, y + j, c);
                        int at = n++;
                        for (; at > 0 && small[at - 1] > v; --at)
                            small[at] = small[at - 1];
                        small[at] = v;
                    }
                const float m = small[4];
                const long double low = m - band, high = m + band;
                float sum = 0;
                int count = 0;
                for (int j = -2; j <= 2; ++j)
                    for (int i = -2; i <= 2; ++i) {
                        const float v = p.At(x + i, y + j, c);
                        if (low <= v && v <= high) {
                            sum += v - m;
                            ++count;
                        }
                    }
                const float mean = m + sum / static_cast<float>(count == 0 ? 1 : count);
                out.push_back(p.Grey ? mean
                                     : std::min(std::max(mean, 0.0f), p.Facts.ColourTop()));
            }
    return out;
}

TEST(DWMTMFilter, EveryKindMatchesTheDefinition) {
    std::mt19937 random(31);
    const int sizes[][2] = {{37, 23}, {1, 1}, {2, 3}, {4, 2}};
    const TDWMTMParams params[] = {{0, 1}, {50, 0}, {10, 1}, {3, 0.3f}, {100, 2.5f}, {30000, 10}};
    for (TImageKind kind : AllKinds)
        for (const auto& size : sizes)
            for (const TDWMTMParams& q : params) {
                // Narrow ranges, so that bands hold some of the window and leave out the rest.
                TFilterPlanes p = RandomFilterPlanes(kind, size[0], size[1], random, 20, 300);
                if (kind == TImageKind::Grey16 || kind == TImageKind::RGB48)
                    for (float* v = p.Data(); v != p.Data() + p.Samples(); ++v)
                        *v = std::fmod(*v, 400.0f);
                p = MakeFilterPlanes(kind, size[0], size[1],
                                     [&](int x, int y, int c) { return p.At(x, y, c); });
                const std::vector<float> expected = Expected(p, q);
                ASSERT_TRUE(RunDWMTM(q, p.Facts, p.Grey.get(), p.Colour.get(), TProgress()));
                ASSERT_EQ(p.Copy(), expected)
                    << "kind " << static_cast<int>(kind) << ", " << size[0] << " x " << size[1]
                    << ", sigma " << q.StdDev << ", k " << q.Threshold;
            }
}

TEST(DWMTMFilter, ManyRowsOnThePoolMatchTheDefinition) {
    std::mt19937 random(32);
    for (TImageKind kind : {TImageKind::Grey32, TImageKind::RGB48}) {
        TFilterPlanes p = RandomFilterPlanes(kind, 211, 433, random, -50, 400);
        const TDWMTMParams q{40, 1.5f};
        const std::vector<float> expected = Expected(p, q);
        ASSERT_TRUE(RunDWMTM(q, p.Facts, p.Grey.get(), p.Colour.get(), TProgress()));
        EXPECT_EQ(p.Copy(), expected);
    }
}

// Hot and cold pixels planted on a flat colour background, none within two pixels of another,
// go; a sharp vertical step keeps its two sides.
TEST(DWMTMFilter, RemovesPlantedImpulsesAndKeepsAStepSharp) {
    std::mt19937 random(33);
    std::uniform_int_distribution<int> level(0, 255);
    std::vector<int> planted(30 * 20, -1);
    for (int y = 1; y < 20; y += 3)
        for (int x = (y % 2) * 2; x < 30; x += 3)
            planted[static_cast<std::size_t>(y) * 30 + x] = level(random) < 128 ? 0 : 255;
    TFilterPlanes noisy = MakeFilterPlanes(TImageKind::RGB24, 30, 20, [&](int x, int y, int c) {
        const int v = planted[static_cast<std::size_t>(y) * 30 + x];
        return v < 0 || c == 1 ? 120.0f + c : static_cast<float>(v);
    });
    ASSERT_TRUE(RunDWMTM({8, 1}, noisy.Facts, nullptr, noisy.Colour.get(), TProgress()));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(noisy.At(x, y, c), 120.0f + c) << x << ", " << y;

    TFilterPlanes step = MakeFilterPlanes(
        TImageKind::RGB48, 10, 6, [](int x, int, int) { return x < 5 ? 1000.0f : 30000.0f; });
    const std::vector<float> before = step.Copy();
    ASSERT_TRUE(RunDWMTM({100, 2}, step.Facts, nullptr, step.Colour.get(), TProgress()));
    EXPECT_EQ(step.Copy(), before);
}

// A flat 500 with a cold and a hot corner (data range 100 … 900) stays 500, corners included
// (each is an impulse); a float image of one value that single precision cannot sum exactly, and
// every sample of a wide band, stays that value.
TEST(DWMTMFilter, FlatAreasKeepTheirLevel) {
    TFilterPlanes p = MakeFilterPlanes(TImageKind::Grey16, 12, 12, [](int x, int y, int) {
        return x == 0 && y == 0 ? 100.0f : x == 11 && y == 11 ? 900.0f : 500.0f;
    });
    ASSERT_TRUE(RunDWMTM({10, 1}, p.Facts, p.Grey.get(), nullptr, TProgress()));
    EXPECT_EQ(p.Copy(), std::vector<float>(144, 500.0f));

    const float level = 0.1234567f;
    TFilterPlanes flat =
        MakeFilterPlanes(TImageKind::Grey32, 37, 5, [&](int, int, int) { return level; });
    ASSERT_TRUE(RunDWMTM({1000, 10}, flat.Facts, flat.Grey.get(), nullptr, TProgress()));
    EXPECT_EQ(flat.Copy(), std::vector<float>(37 * 5, level));
}

TEST(DWMTMFilter, InvalidOrCancelledRunsLeaveThePlanes) {
    std::mt19937 random(34);
    TFilterPlanes p = RandomFilterPlanes(TImageKind::Grey16, 300, 2000, random);
    const std::vector<float> before = p.Copy();
    bool result = true;
    const int last = RunCancelledAtFirstReport(
        [&](const TProgress& progress) {
            return RunDWMTM({500, 1}, p.Facts, p.Grey.get(), nullptr, progress);
        },
        result);
    EXPECT_FALSE(result);
    EXPECT_LT(last, 100);
    EXPECT_FALSE(RunDWMTM({-1, 1}, p.Facts, p.Grey.get(), nullptr, TProgress()));
    EXPECT_FALSE(RunDWMTM({10, 11}, p.Facts, p.Grey.get(), nullptr, TProgress()));
    EXPECT_EQ(p.Copy(), before);
}

} // namespace
