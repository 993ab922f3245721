// The median and mean filter against the definition written out here: each window's samples
// sorted (colour ones rounded first), or summed in order, over random planes of every kind and
// shapes smaller than the window, grey previews over the display range; the worker's run, its
// cancel and its progress.
#include "filters/MedianFilter.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <random>
#include <vector>

using namespace qv;

namespace {

// A plane of one kind with its facts; DataMin and DataMax are the samples' range.
struct TPlanes {
    TImageFacts Facts;
    std::unique_ptr<TDataContainer> Grey;
    std::unique_ptr<TDataContainerRGB> Colour;

    int Channels() const { return Grey ? 1 : 3; }
    float* Data() const { return Grey ? Grey->Data() : Colour->Data(); }
    std::size_t Samples() const {
        return static_cast<std::size_t>(Facts.Width) * Facts.Height * Channels();
    }
    float At(int x, int y, int c) const {
        return Data()[(static_cast<std::size_t>(y) * Facts.Width + x) * Channels() + c];
    }
    std::vector<float> Copy() const { return {Data(), Data() + Samples()}; }
};

template <class TValue> TPlanes MakePlanes(TImageKind kind, int w, int h, TValue value) {
    TPlanes p;
    p.Facts.Width = w;
    p.Facts.Height = h;
    p.Facts.Kind = kind;
    if (p.Facts.IsGrey())
        p.Grey = std::make_unique<TDataContainer>(w, h);
    else
        p.Colour = std::make_unique<TDataContainerRGB>(w, h);
    float* d = p.Data();
    for (std::size_t i = 0; i < p.Samples(); ++i)
        d[i] = value(i);
    const auto [low, high] = std::minmax_element(d, d + p.Samples());
    p.Facts.DataMin = p.Facts.DisplayMin = *low;
    p.Facts.DataMax = p.Facts.DisplayMax = *high;
    return p;
}

// Grey32 samples between low and high: with negative ones no 16-bit level holds them all.
TPlanes RandomPlanes(TImageKind kind, int w, int h, std::mt19937& random, float low = -300,
                     float high = 900) {
    std::uniform_int_distribution<int> word(0, kind == TImageKind::RGB24 ? 255 : 65535);
    std::uniform_real_distribution<float> real(low, high);
    return MakePlanes(kind, w, h, [&](std::size_t) {
        return kind == TImageKind::Grey32 ? real(random) : static_cast<float>(word(random));
    });
}

// The definition, sample by sample: colour channels rounded to 16-bit levels, grey samples as
// they are.
float Rounded(float v) {
    return std::nearbyint(std::clamp(std::isnan(v) ? 0.0f : v, 0.0f, 65535.0f));
}

// NaN below every number.
bool Below(float a, float b) {
    return std::isnan(a) ? !std::isnan(b) : a < b;
}

std::vector<float> Window(const TPlanes& p, int x, int y, int c, int n) {
    std::vector<float> window;
    const int h = n / 2;
    for (int j = -h; j <= h; ++j)
        for (int i = -h; i <= h; ++i)
            window.push_back(p.At(std::clamp(x + i, 0, p.Facts.Width - 1),
                                  std::clamp(y + j, 0, p.Facts.Height - 1), c));
    return window;
}

float MedianOf(const TPlanes& p, int x, int y, int c, int n) {
    std::vector<float> w = Window(p, x, y, c, n);
    if (!p.Grey)
        for (float& v : w)
            v = Rounded(v);
    std::sort(w.begin(), w.end(), Below);
    return w[w.size() / 2];
}

// Grey: the double sum in window order over n²; colour: the rounded values' integer sum.
double MeanOf(const TPlanes& p, int x, int y, int c, int n) {
    double sum = 0;
    long long whole = 0;
    for (float v : Window(p, x, y, c, n)) {
        sum += v;
        whole += static_cast<long long>(Rounded(v));
    }
    return p.Grey ? sum / (n * n) : static_cast<double>(whole);
}

// What the worker stores for sample (x, y, c).
float Expected(const TPlanes& p, int x, int y, int c, const TMedianParams& params) {
    const int n = params.Size;
    if (!p.Grey)
        return params.FilterType == 0
                   ? MedianOf(p, x, y, c, n)
                   : static_cast<float>(MeanOf(p, x, y, c, n)) / static_cast<float>(n * n);
    return params.FilterType == 0 ? MedianOf(p, x, y, c, n)
                                  : static_cast<float>(MeanOf(p, x, y, c, n));
}

std::uint8_t ExpectedByte(const TPlanes& p, int x, int y, int c, const TMedianParams& params) {
    const int n = params.Size;
    if (!p.Grey) {
        const float v = Expected(p, x, y, c, params);
        const int shift = p.Facts.Kind == TImageKind::RGB48 ? 8 : 0;
        return static_cast<std::uint8_t>(static_cast<int>(std::nearbyint(v)) >> shift);
    }
    // Grey: the value over the display range.
    const double low = p.Facts.DisplayMin, range = p.Facts.DisplayMax - low;
    double t = (Expected(p, x, y, c, params) - low) * 255 / range;
    if (!(t >= 0)) t = 0;
    if (t > 255) t = 255;
    return static_cast<std::uint8_t>(std::nearbyint(t));
}

void ExpectDefinition(const TPlanes& p, const TMedianParams& params, const char* what) {
    SCOPED_TRACE(testing::Message()
                 << what << ", " << p.Facts.Width << " x " << p.Facts.Height << ", "
                 << (params.FilterType ? "mean" : "median") << " " << params.Size);
    const int w = p.Facts.Width, h = p.Facts.Height, channels = p.Channels();
    // In bands of a few rows, by one object, as a preview computes them.
    TMedianFilterRows rows(params, p.Facts, p.Grey.get(), p.Colour.get());
    const std::size_t perRow = static_cast<std::size_t>(w) * channels;
    std::vector<float> out(p.Samples());
    std::vector<std::uint8_t> bgr(static_cast<std::size_t>(w) * h * 3);
    for (int first = 0; first < h; first += 5) {
        const int last = std::min(h, first + 5);
        rows.Values(first, last, out.data() + perRow * first);
        rows.Display(first, last, bgr.data() + std::size_t{3} * w * first, 3 * w);
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c) {
                const std::size_t i = (static_cast<std::size_t>(y) * w + x) * channels + c;
                const float expected = Expected(p, x, y, c, params);
                // A window holding NaN has a NaN mean.
                if (std::isnan(expected))
                    ASSERT_TRUE(std::isnan(out[i])) << "at " << x << ", " << y;
                else
                    ASSERT_EQ(out[i], expected) << "at " << x << ", " << y;
                // Colour bytes are blue, green, red; grey bytes the same thrice.
                const std::size_t b =
                    (static_cast<std::size_t>(y) * w + x) * 3 + (channels == 1 ? 0 : 2 - c);
                ASSERT_EQ(bgr[b], ExpectedByte(p, x, y, c, params)) << "byte at " << x << ", " << y;
            }
}

TEST(MedianFilter, EveryKindAndSizeFollowsTheDefinition) {
    std::mt19937 random(5);
    const TImageKind kinds[] = {TImageKind::Grey16, TImageKind::Grey32, TImageKind::RGB48,
                                TImageKind::RGB24};
    for (TImageKind kind : kinds)
        for (int type = 0; type <= 1; ++type)
            for (int n = 3; n <= 11; n += 2)
                ExpectDefinition(RandomPlanes(kind, 37, 23, random), {type, n}, "random");
    // Fractional samples within the 16-bit range: ordered as they are, not as 16-bit levels.
    for (int type = 0; type <= 1; ++type)
        for (int n = 3; n <= 11; n += 2)
            ExpectDefinition(RandomPlanes(TImageKind::Grey32, 37, 23, random, 0.3f, 2000.7f),
                             {type, n}, "fractional");
}

TEST(MedianFilter, ShapesNarrowerThanTheWindowRepeatTheirEdges) {
    std::mt19937 random(6);
    const struct { int w, h; } shapes[] = {{1, 1}, {1, 9}, {9, 1}, {2, 2}, {3, 5}, {300, 3}};
    for (const auto& s : shapes)
        for (TImageKind kind : {TImageKind::Grey16, TImageKind::Grey32, TImageKind::RGB48})
            for (int n : {3, 11})
                for (int type = 0; type <= 1; ++type)
                    ExpectDefinition(RandomPlanes(kind, s.w, s.h, random), {type, n}, "shape");
}

TEST(MedianFilter, FloatSamplesBeyondSixteenBitsAndUnorderedOnesFollowTheDefinition) {
    // Samples no 16-bit level can hold, infinities, and NaN, which is below every number.
    std::mt19937 random(8);
    std::uniform_real_distribution<float> wide(-1.0e6f, 1.0e6f);
    const float odd[] = {std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(), -2.5f, 1.0e20f, 0.5f};
    TPlanes p = MakePlanes(TImageKind::Grey32, 29, 17, [&](std::size_t i) {
        return i % 7 == 3 ? odd[i / 7 % 5] : wide(random);
    });
    p.Facts.DataMin = p.Facts.DisplayMin = -1.0e6f;
    p.Facts.DataMax = p.Facts.DisplayMax = 1.0e6f;
    for (int n = 3; n <= 11; n += 4)
        ExpectDefinition(p, {0, n}, "wide median");
    // The mean of windows holding NaN or infinities is NaN or infinite.
    for (int n = 3; n <= 11; n += 4)
        ExpectDefinition(p, {1, n}, "wide mean");
}

// A colour image of one value with a hot pixel and a line three pixels wide.
TEST(MedianFilter, ColourMedianRemovesAHotPixelAndKeepsAThreePixelLine) {
    TPlanes p = MakePlanes(TImageKind::RGB24, 12, 12, [](std::size_t i) {
        const std::size_t pixel = i / 3, x = pixel % 12, y = pixel / 12;
        if (x == 3 && y == 3) return 255.0f; // hot pixel
        if (x >= 7 && x <= 9) return 200.0f; // vertical line
        return i % 3 == 0 ? 40.0f : 60.0f;
    });
    ASSERT_TRUE(RunMedianFilter({0, 3}, p.Facts, nullptr, p.Colour.get(), TProgress()));
    EXPECT_EQ(p.Colour->GetRGB(3, 3).Red, 40.0f);
    EXPECT_EQ(p.Colour->GetRGB(3, 3).Green, 60.0f);
    for (int y = 0; y < 12; ++y)
        for (int x = 7; x <= 9; ++x)
            EXPECT_EQ(p.Colour->GetRGB(x, y).Blue, 200.0f) << x << ", " << y;
    EXPECT_EQ(p.Colour->GetRGB(6, 5).Blue, 60.0f);
}

TEST(MedianFilter, UniformColourStaysAsItIs) {
    TPlanes p = MakePlanes(TImageKind::RGB48, 20, 9,
                           [](std::size_t i) { return i % 3 == 1 ? 65535.0f : 1234.0f; });
    const std::vector<float> before = p.Copy();
    for (int type = 0; type <= 1; ++type) {
        ASSERT_TRUE(RunMedianFilter({type, 5}, p.Facts, nullptr, p.Colour.get(), TProgress()));
        EXPECT_EQ(p.Copy(), before);
    }
}

TEST(MedianFilter, GreyBandsKeepTheirLevels) {
    // Three uniform bands: 1000, 3000 and 5000 (DataMin 1000, DataMax 5000).
    TPlanes p = MakePlanes(TImageKind::Grey16, 30, 10, [](std::size_t i) {
        return 1000.0f + 2000.0f * static_cast<float>(i % 30 / 10);
    });
    for (int type = 0; type <= 1; ++type) {
        ASSERT_TRUE(RunMedianFilter({type, 3}, p.Facts, p.Grey.get(), nullptr, TProgress()));
        EXPECT_EQ(p.Grey->GetValue(2, 5), 1000.0f);
        EXPECT_EQ(p.Grey->GetValue(15, 5), 3000.0f);
        EXPECT_EQ(p.Grey->GetValue(27, 5), 5000.0f);
    }
}

// A float frame of small values (0 … 0.11, as a calibrated frame may hold) has medians of its
// own samples, not of their nearest whole numbers (which would all be 0).
TEST(MedianFilter, FloatFrameOfSmallValuesGivesItsTrueMedians) {
    const int w = 12, h = 9;
    TPlanes p = MakePlanes(TImageKind::Grey32, w, h, [](std::size_t i) {
        return static_cast<float>((i * 37) % 12) * 0.01f;
    });
    const TPlanes original = MakePlanes(TImageKind::Grey32, w, h, [&](std::size_t i) {
        return p.Data()[i];
    });
    ASSERT_TRUE(RunMedianFilter({0, 3}, p.Facts, p.Grey.get(), nullptr, TProgress()));
    int positive = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::vector<float> window = Window(original, x, y, 0, 3);
            std::nth_element(window.begin(), window.begin() + 4, window.end());
            ASSERT_EQ(p.At(x, y, 0), window[4]) << x << ", " << y;
            positive += window[4] > 0;
        }
    EXPECT_GT(positive, w * h / 2);
}

TEST(MedianFilter, GreyImageOfOneLevelIsLeftAsItIs) {
    TPlanes p = MakePlanes(TImageKind::Grey16, 8, 8, [](std::size_t) { return 700.0f; });
    for (int type = 0; type <= 1; ++type) {
        ASSERT_TRUE(RunMedianFilter({type, 3}, p.Facts, p.Grey.get(), nullptr, TProgress()));
        const std::vector<float> after = p.Copy();
        for (float v : after)
            ASSERT_EQ(v, 700.0f);
    }
}

TEST(MedianFilter, WholeRunEqualsTheRowsAndReportsEachPercentOnce) {
    std::mt19937 random(10);
    TPlanes p = RandomPlanes(TImageKind::Grey16, 301, 257, random);
    const TMedianParams params{0, 7};
    std::vector<float> rows(p.Samples());
    TMedianFilterRows(params, p.Facts, p.Grey.get(), nullptr)
        .Values(0, p.Facts.Height, rows.data());
    std::vector<int> reports;
    const TProgress progress([&](int percent) { reports.push_back(percent); }, nullptr);
    ASSERT_TRUE(RunMedianFilter(params, p.Facts, p.Grey.get(), nullptr, progress));
    EXPECT_EQ(p.Copy(), rows);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), 100);
    EXPECT_EQ(std::count(reports.begin(), reports.end(), 100), 1);
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
}

TEST(MedianFilter, CancelledRunLeavesThePlaneAsItWas) {
    std::mt19937 random(12);
    for (TImageKind kind : {TImageKind::Grey16, TImageKind::RGB24}) {
        TPlanes p = RandomPlanes(kind, 200, 1000, random);
        const std::vector<float> before = p.Copy();
        std::atomic<bool> cancel{false};
        int last = 0;
        const TProgress progress(
            [&](int percent) {
                last = percent;
                cancel = true;
            },
            &cancel);
        EXPECT_FALSE(RunMedianFilter({0, 5}, p.Facts, p.Grey.get(), p.Colour.get(), progress));
        EXPECT_LT(last, 100);
        EXPECT_EQ(p.Copy(), before);
    }
}

} // namespace
