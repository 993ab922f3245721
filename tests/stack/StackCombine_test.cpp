// Each stacking method against a plain computation written here (std::sort, one pixel at a
// time, the same single-precision operations in the same order), over many pixels of random
// values with outliers planted, and the cases worked out by hand.
#include "stack/StackCombine.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <random>

using namespace qv;

namespace {

float Sum(const std::vector<float>& v) {
    float s = 0;
    for (float x : v)
        s += x;
    return s;
}

float MeanOf(const std::vector<float>& v) {
    return Sum(v) / static_cast<float>(v.size());
}

float DeviationOf(const std::vector<float>& v, float m) {
    float s = 0;
    for (float x : v)
        s += (x - m) * (x - m);
    return std::sqrt(s / static_cast<float>(v.size()));
}

float Expected(std::vector<float> v, const TStackParams& p) {
    const bool sorts =
        p.ClipHighest || (p.Method != TStackMethod::Add && p.Method != TStackMethod::Mean);
    if (sorts) std::sort(v.begin(), v.end());
    if (p.ClipHighest && !v.empty()) v.pop_back();
    if (v.empty()) return 0;
    switch (p.Method) {
    case TStackMethod::Add:
        return Sum(v);
    case TStackMethod::Mean:
        return MeanOf(v);
    case TStackMethod::Median:
        return v[(v.size() - 1) / 2];
    case TStackMethod::SigmaClip: {
        std::vector<float> first(v.begin(), v.end() - (v.size() > 1 ? 1 : 0));
        float m = MeanOf(first), s = DeviationOf(first, m);
        for (int pass = 0; pass < 3; ++pass) {
            if (s == 0) return m;
            std::vector<float> kept;
            for (float x : v)
                if (m - p.Sigma * s < x && x < m + p.Sigma * s) kept.push_back(x);
            if (kept.empty()) return 0;
            v = kept;
            m = MeanOf(v);
            s = DeviationOf(v, m);
        }
        return m;
    }
    }
    return -1;
}

} // namespace

TEST(StackCombine, EveryMethodMatchesAPlainComputationOverManyPixels) {
    std::mt19937 random(5);
    std::normal_distribution<float> sky(1000, 30);
    std::uniform_int_distribution<int> pick(0, 99);
    constexpr int Pixels = 301;
    for (int n : {1, 2, 3, 4, 5, 8, 16, 17, 40}) {
        // Rows of frame values, an outlier (a cosmic ray, a satellite) at about one value in ten.
        std::vector<std::vector<float>> frames(n, std::vector<float>(Pixels));
        for (auto& frame : frames)
            for (float& v : frame)
                v = pick(random) < 10 ? 60000.0f : std::round(sky(random) * 4) / 4;
        for (TStackMethod method :
             {TStackMethod::Add, TStackMethod::Mean, TStackMethod::Median, TStackMethod::SigmaClip})
            for (bool clip : {false, true})
                for (float k : {1.5f, 3.0f}) {
                    TStackParams params;
                    params.Method = method;
                    params.ClipHighest = clip;
                    params.Sigma = k;
                    auto copy = frames;
                    std::vector<float*> rows;
                    for (auto& frame : copy)
                        rows.push_back(frame.data());
                    std::vector<float> out(Pixels);
                    CombineColumns(rows, Pixels, params, out.data());
                    for (int j = 0; j < Pixels; ++j) {
                        std::vector<float> values;
                        for (const auto& frame : frames)
                            values.push_back(frame[j]);
                        ASSERT_EQ(out[j], Expected(values, params))
                            << "n " << n << " method " << static_cast<int>(method) << " clip "
                            << clip << " k " << k << " pixel " << j;
                    }
                }
    }
}

TEST(StackCombine, CasesWorkedOutByHand) {
    const auto params = [](TStackMethod method, bool clip = false, float k = 3) {
        TStackParams p;
        p.Method = method;
        p.ClipHighest = clip;
        p.Sigma = k;
        return p;
    };
    const struct {
        std::vector<float> Values;
        TStackParams Params;
        float Result;
    } cases[] = {
        // The lowest four have s = 0: the result is their mean before any pass.
        {{10, 50, 10, 10, 10}, params(TStackMethod::SigmaClip), 10},
        // The lowest six take in the 0: m ≈ 83.3, s ≈ 37.3; k = 1 keeps the five 100s (not the
        // 0 or the 130), whose s is 0.
        {{100, 100, 100, 100, 100, 130, 0}, params(TStackMethod::SigmaClip, false, 1), 100},
        {{7}, params(TStackMethod::SigmaClip), 7},
        {{5, 1, 4, 2}, params(TStackMethod::Median), 2},
        {{3, 1, 2}, params(TStackMethod::Median), 2},
        {{9}, params(TStackMethod::Median), 9},
        // Clip highest value with three frames: the mean of the two lowest.
        {{30, 10, 20}, params(TStackMethod::Mean, true), 15},
        {{30, 10, 20}, params(TStackMethod::Add, true), 30},
        {{30}, params(TStackMethod::Mean, true), 0},
        {{}, params(TStackMethod::Mean), 0},
        {{40000, 40000}, params(TStackMethod::Add), 80000},
    };
    for (const auto& c : cases) {
        std::vector<float> v = c.Values;
        EXPECT_EQ(Combine(v.data(), static_cast<int>(v.size()), c.Params), c.Result)
            << static_cast<int>(c.Params.Method) << " " << c.Values.size();
    }
}
