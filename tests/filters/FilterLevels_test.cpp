// The noise filters keep the data's levels on every kind: a sky with one star comes back with its
// sky at exactly its level wherever the filter's window does not reach the star, and the star is
// not made brighter than it was.
#include "FilterPlanes.h"
#include "filters/DWMTMFilter.h"
#include "filters/MedianFilter.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

using namespace qv;
using namespace qv::test;

namespace {

struct TSkyKind {
    TImageKind Kind;
    float Sky[3]; // per channel (grey uses the first)
    float Star;
};

// A Grey32 sky that no float sum of its samples holds exactly.
const TSkyKind SkyKinds[] = {
    {TImageKind::Grey16, {1000, 0, 0}, 40000},
    {TImageKind::Grey32, {0.0123f, 0, 0}, 0.9f},
    {TImageKind::RGB24, {30, 40, 50}, 250},
    {TImageKind::RGB48, {1000, 1200, 1400}, 60000},
};

struct TFilterCase {
    const char* Name;
    int Reach; // how far from a pixel its window reads
    std::function<bool(TFilterPlanes&)> Run;
};

bool Median(TFilterPlanes& p, int type, int size) {
    return RunMedianFilter({type, size}, p.Facts, p.Grey.get(), p.Colour.get(), TProgress());
}

bool Adaptive(TFilterPlanes& p, float sigma, float k) {
    return RunDWMTM({sigma, k}, p.Facts, p.Grey.get(), p.Colour.get(), TProgress());
}

const TFilterCase Filters[] = {
    {"median 3", 1, [](TFilterPlanes& p) { return Median(p, 0, 3); }},
    {"median 11", 5, [](TFilterPlanes& p) { return Median(p, 0, 11); }},
    {"mean 3", 1, [](TFilterPlanes& p) { return Median(p, 1, 3); }},
    {"mean 7", 3, [](TFilterPlanes& p) { return Median(p, 1, 7); }},
    {"adaptive, narrow band", 2, [](TFilterPlanes& p) { return Adaptive(p, 5, 1); }},
    {"adaptive, every sample", 2, [](TFilterPlanes& p) { return Adaptive(p, 30000, 10); }},
};

TEST(FilterLevels, SkyKeepsItsLevelAroundAStarOnEveryKind) {
    const int w = 31, h = 21, cx = 15, cy = 10;
    for (const TSkyKind& kind : SkyKinds)
        for (const TFilterCase& filter : Filters) {
            SCOPED_TRACE(std::string(filter.Name) + ", kind " +
                         std::to_string(static_cast<int>(kind.Kind)));
            // A 3 x 3 star: its peak, half of it on its edges, a quarter on its corners.
            TFilterPlanes p = MakeFilterPlanes(kind.Kind, w, h, [&](int x, int y, int c) {
                const int dx = std::abs(x - cx), dy = std::abs(y - cy);
                const float sky = kind.Sky[c];
                if (dx > 1 || dy > 1) return sky;
                return sky + (kind.Star - sky) / static_cast<float>(1 << (dx + dy));
            });
            ASSERT_TRUE(filter.Run(p));
            const int near = 1 + filter.Reach;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    for (int c = 0; c < p.Channels(); ++c) {
                        const float v = p.At(x, y, c);
                        if (std::abs(x - cx) > near || std::abs(y - cy) > near)
                            ASSERT_EQ(v, kind.Sky[c]) << "sky at " << x << ", " << y;
                        else
                            ASSERT_TRUE(v >= kind.Sky[c] && v <= kind.Star)
                                << v << " near the star at " << x << ", " << y;
                    }
        }
}

} // namespace
