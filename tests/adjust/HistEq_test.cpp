// Histogram equalisation against the definition written out here (single-precision counts added
// one at a time, the cumulative sums by a double loop), on random planes of every kind, and the
// cases worked out by hand.
#include "adjust/HistEq.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <vector>

using namespace qv;

namespace {

// Builds sample planes, computes the expected equalisation the slow and plain way, and demands
// exact equality from the table and row functions. MakePlanes fills a TPlanes; ColourReference or
// GreyReference turns it into a TReference by way of Cumulate, while Equalise sends the same
// planes through MakeHistEqTable, HistEqRow and HistEqDisplayRow. Both sides list values and
// preview bytes in sample order, so whole vectors can be compared. RunHistEq overwrites its
// planes, so the tests that call it take a Copy first.
struct TPlanes {
    TImageFacts Facts;
    std::unique_ptr<TDataContainer> Grey;
    std::unique_ptr<TDataContainerRGB> Colour;

    // One of the two planes exists, chosen by the kind; colour samples lie interleaved, three to a
    // pixel, so both kinds can be walked as one flat array.
    float* Data() const { return Grey ? Grey->Data() : Colour->Data(); }
    int Samples() const { return Facts.Width * Facts.Height * (Grey ? 1 : 3); }
    std::vector<float> Copy() const { return {Data(), Data() + Samples()}; }
};

// value(i) for sample i; DataMin and DataMax are the samples' range.
template <class TValue> TPlanes MakePlanes(TImageKind kind, int w, int h, TValue value) {
    // The value function is called once for each sample in rising index order, which makes planes
    // drawn from a seeded generator repeatable. The size has to be at least one pixel, since the
    // range is read through the iterators found below.
    TPlanes p;
    p.Facts.Width = w;
    p.Facts.Height = h;
    p.Facts.Kind = kind;
    if (p.Facts.IsGrey())
        p.Grey = std::make_unique<TDataContainer>(w, h);
    else
        p.Colour = std::make_unique<TDataContainerRGB>(w, h);
    for (int i = 0; i < p.Samples(); ++i)
        p.Data()[i] = value(i);
    const auto [low, high] = std::minmax_element(p.Data(), p.Data() + p.Samples());
    p.Facts.DataMin = *low;
    p.Facts.DataMax = *high;
    return p;
}

// The definition: worker values and preview bytes (one per sample; grey or per channel).
struct TReference {
    std::vector<float> Histogram = std::vector<float>(4096);
    std::vector<float> C = std::vector<float>(4096);
    std::vector<float> Values;
    std::vector<std::uint8_t> Bytes;
};

// C[s] is the count below s plus the count up to and including s, which is twice the count below
// plus the bin itself. With N/2 pixels at 50 and N/2 at 200, C[50] = 0 + N/2 and C[200] = N/2 + N
// = 3N/2. The sums are kept in long double and rounded to float once, at the end.
void Cumulate(TReference& r) {
    for (int s = 0; s < 4096; ++s) {
        long double below = 0, upTo = 0;
        for (int i = 0; i < s; ++i)
            below += r.Histogram[i];
        for (int i = 0; i <= s; ++i)
            upTo += r.Histogram[i];
        r.C[s] = static_cast<float>(below + upTo);
    }
}

TReference ColourReference(const TPlanes& p) {
    TReference r;
    const float top = p.Facts.ColourTop();
    // Sixteen-bit levels are shifted down to fit the 4096 bins: 65535 >> 4 = 4095. Eight-bit
    // levels are their own bin.
    const int shift = p.Facts.Kind == TImageKind::RGB48 ? 4 : 0;
    const float* d = p.Data();
    for (int i = 0; i < p.Samples(); i += 3) {
        // The histogram counts the rounded mean of the three channels, one entry per pixel, but
        // the mapping below looks up each channel on its own in that shared table.
        const float intensity = (d[i] + d[i + 1] + d[i + 2]) / 3;
        r.Histogram[static_cast<int>(std::nearbyint(intensity)) >> shift] += 1;
    }
    Cumulate(r);
    const float cmax = *std::max_element(r.C.begin(), r.C.end());
    for (int i = 0; i < p.Samples(); ++i) {
        const int s = static_cast<int>(std::nearbyint(d[i])) >> shift;
        // The product is formed in long double and rounded to float at the end; another order of
        // rounding could differ in the last bit and fail the exact comparison.
        const float v = std::clamp(
            static_cast<float>(static_cast<long double>(top) * r.C[s] / cmax), 0.0f, top);
        r.Values.push_back(v);
        // The rounded value is cut to a byte by twice the shift: 65535 >> 8 = 255 for RGB48, and
        // no shift for RGB24.
        r.Bytes.push_back(
            static_cast<std::uint8_t>(static_cast<int>(std::nearbyint(v)) >> (2 * shift)));
    }
    return r;
}

// Grey bins span 0 to the image's maximum, and the result is stretched so that the minimum gives 0
// and the maximum gives itself. The maximum has to be positive and must not share the minimum's
// bin, because both 4095 / top and t - b are used in divisions.
TReference GreyReference(const TPlanes& p) {
    TReference r;
    const float m = p.Facts.DataMin, top = p.Facts.DataMax;
    const auto k = static_cast<float>(4095.0L / top);
    // Negative samples count as 0. With a maximum of 8190, k is 0.5 and a sample of 4096 falls in
    // bin 2048; the maximum itself lands in bin 4095.
    auto bin = [&](float v) {
        return static_cast<int>(std::nearbyint(static_cast<double>(std::max(v, 0.0f)) * k));
    };
    const float* d = p.Data();
    for (int i = 0; i < p.Samples(); ++i)
        r.Histogram[bin(d[i])] += 1;
    Cumulate(r);
    // This scale makes the equalised value of the maximum equal to the maximum, so t is top up to
    // rounding.
    const long double s = top / (r.C[bin(top)] / static_cast<long double>(k));
    auto equalised = [&](float v) { return r.C[bin(v)] / static_cast<long double>(k) * s; };
    const long double b = equalised(m), t = equalised(top);
    for (int i = 0; i < p.Samples(); ++i) {
        const long double e = std::clamp(equalised(d[i]), 0.0L, t);
        r.Values.push_back(static_cast<float>((e - b) * t / (t - b)));
        // The preview byte comes from the unrounded equalised value with 255 in place of t, not
        // from the float stored above, which would round twice.
        const long double shown = std::clamp((e - b) * 255 / (t - b), 0.0L, 255.0L);
        r.Bytes.push_back(static_cast<std::uint8_t>(std::nearbyint(shown)));
    }
    return r;
}

struct TResult {
    std::vector<float> Values;
    std::vector<std::uint8_t> Bytes; // one per sample, as in TReference
};

TResult Equalise(const TPlanes& p) {
    const THistEqTable table = MakeHistEqTable(p.Facts, p.Grey.get(), p.Colour.get());
    TResult r;
    r.Values.resize(static_cast<std::size_t>(p.Samples()));
    // The whole plane goes through as one long row. HistEqRow is given a number of samples,
    // HistEqDisplayRow a number of pixels, which differ by a factor of three for colour.
    HistEqRow(table, p.Data(), r.Values.data(), p.Samples());
    const int pixels = p.Facts.Width * p.Facts.Height;
    std::vector<std::uint8_t> bgr(3 * static_cast<std::size_t>(pixels));
    HistEqDisplayRow(table, p.Data(), bgr.data(), pixels);
    for (int i = 0; i < pixels; ++i) {
        if (p.Grey) {
            EXPECT_TRUE(bgr[3 * i] == bgr[3 * i + 1] && bgr[3 * i] == bgr[3 * i + 2]);
            r.Bytes.push_back(bgr[3 * i]);
        } else {
            // Display pixels are blue, green, red while the planes are red, green, blue, so the
            // bytes are read backwards: c = 0 takes byte 2.
            for (int c = 0; c < 3; ++c)
                r.Bytes.push_back(bgr[3 * i + 2 - c]);
        }
    }
    return r;
}

TEST(HistEq, RandomPlanesOfEveryKindFollowTheDefinition) {
    std::mt19937 random(3);
    // The narrow range crowds all samples into the top bins: 1200 x 4095 / 1400 = 3510, so the
    // bins below stay empty and the stretch has real work to do.
    std::uniform_int_distribution<int> word(0, 65535), narrow(1200, 1400);
    // Starting at -5 brings in negative samples, which have to share bin 0.
    std::uniform_real_distribution<float> real(-5.0f, 30000.0f);
    const struct {
        const char* what;
        TImageKind kind;
        std::function<float()> sample;
    } cases[] = {
        {"Grey16", TImageKind::Grey16, [&] { return static_cast<float>(word(random)); }},
        {"Grey16 narrow", TImageKind::Grey16, [&] { return static_cast<float>(narrow(random)); }},
        {"Grey32", TImageKind::Grey32, [&] { return real(random); }},
        {"RGB48", TImageKind::RGB48, [&] { return static_cast<float>(word(random)); }},
        {"RGB24", TImageKind::RGB24, [&] { return static_cast<float>(word(random) % 256); }},
    };
    // The cases draw from one generator in turn, so adding or moving a case changes the samples of
    // those after it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TPlanes p = MakePlanes(c.kind, 61, 47, [&](int) { return c.sample(); });
        const TReference expected = p.Grey ? GreyReference(p) : ColourReference(p);
        const TResult actual = Equalise(p);
        EXPECT_EQ(actual.Values, expected.Values);
        EXPECT_EQ(actual.Bytes, expected.Bytes);
        const THistEqTable table = MakeHistEqTable(p.Facts, p.Grey.get(), p.Colour.get());
        EXPECT_EQ(table.Histogram, expected.Histogram);
        EXPECT_EQ(table.C, expected.C);
    }
}

TEST(HistEq, ColourLevelsWorkedOutByHand) {
    // One level everywhere: C = N there, Cmax = 2N, so 255 x 1/2. Half at 50, half at 200:
    // C(50) = N/2, C(200) = 3N/2, so 255 x 1/4 and 255 x 3/4.
    const struct {
        float low, high, lowOut, highOut;
        std::uint8_t lowByte, highByte;
    } cases[] = {{77, 77, 127.5f, 127.5f, 128, 128}, {50, 200, 63.75f, 191.25f, 64, 191}};
    for (const auto& c : cases) {
        // Dividing the index by 3 gives the pixel, so pixels alternate between low and high, 12 of
        // each in 6 x 4.
        const TPlanes p =
            MakePlanes(TImageKind::RGB24, 6, 4, [&](int i) { return i / 3 % 2 ? c.high : c.low; });
        const TResult r = Equalise(p);
        for (int i = 0; i < p.Samples(); ++i) {
            const bool high = i / 3 % 2;
            EXPECT_EQ(r.Values[i], high ? c.highOut : c.lowOut) << i;
            EXPECT_EQ(r.Bytes[i], high ? c.highByte : c.lowByte) << i;
        }
    }
}

TEST(HistEq, GreyColourPixelsStayGrey) {
    std::mt19937 random(4);
    std::uniform_int_distribution<int> word(0, 65535);
    std::vector<float> samples(3 * 40 * 30);
    for (std::size_t i = 0; i < samples.size(); i += 3) {
        samples[i] = static_cast<float>(word(random));
        const bool grey = i / 3 % 4 == 0;
        samples[i + 1] = grey ? samples[i] : static_cast<float>(word(random));
        samples[i + 2] = grey ? samples[i] : static_cast<float>(word(random));
    }
    const TPlanes p = MakePlanes(TImageKind::RGB48, 40, 30, [&](int i) { return samples[i]; });
    const TResult r = Equalise(p);
    // A step of 12 samples is four pixels, which visits just the pixels made grey above. Equal
    // channels stay equal because all three are looked up in the same table.
    for (std::size_t i = 0; i < samples.size(); i += 12) {
        EXPECT_EQ(r.Values[i], r.Values[i + 1]);
        EXPECT_EQ(r.Values[i], r.Values[i + 2]);
    }
}

TEST(HistEq, GreyDarkestGoesToZeroAndBrightestToTheMaximum) {
    std::mt19937 random(5);
    for (TImageKind kind : {TImageKind::Grey16, TImageKind::Grey32}) {
        std::uniform_real_distribution<float> level(3000.0f, 9000.0f);
        TPlanes p = MakePlanes(kind, 50, 20, [&](int) {
            const float v = level(random);
            return kind == TImageKind::Grey16 ? std::nearbyint(v) : v;
        });
        const std::vector<float> before = p.Copy();
        ASSERT_TRUE(RunHistEq(p.Facts, p.Grey.get(), nullptr, TProgress()));
        const std::vector<float> after = p.Copy();
        // The positions are found in the copy, since RunHistEq has replaced the samples in the
        // planes.
        const auto darkest = std::min_element(before.begin(), before.end()) - before.begin();
        const auto brightest = std::max_element(before.begin(), before.end()) - before.begin();
        EXPECT_EQ(after[static_cast<std::size_t>(darkest)], 0.0f);
        EXPECT_EQ(after[static_cast<std::size_t>(brightest)], p.Facts.DataMax);
        EXPECT_EQ(*std::max_element(after.begin(), after.end()), p.Facts.DataMax);
    }
}

// With a maximum of 0 the factor 4095 / maximum does not exist. The table reports that nothing
// changes, and the run still counts as a success.
TEST(HistEq, GreyImageWithMaximumZeroIsLeftAlone) {
    TPlanes p = MakePlanes(TImageKind::Grey32, 9, 7, [](int i) { return i % 2 ? -3.0f : 0.0f; });
    const std::vector<float> before = p.Copy();
    EXPECT_FALSE(MakeHistEqTable(p.Facts, p.Grey.get(), nullptr).Changes);
    ASSERT_TRUE(RunHistEq(p.Facts, p.Grey.get(), nullptr, TProgress()));
    EXPECT_EQ(p.Copy(), before);
}

TEST(HistEq, CountsStopAtTwoToTheTwentyFourAsSinglePrecisionCountsDo) {
    // 4097 x 4097 pixels: 8193 at 2000, the rest at 1000, past 2^24 one by one.
    const int side = 4097;
    TPlanes p = MakePlanes(TImageKind::Grey16, side, side,
                           [&](int i) { return i < 2 * side - 1 ? 2000.0f : 1000.0f; });
    const THistEqTable table = MakeHistEqTable(p.Facts, p.Grey.get(), nullptr);
    float counted = 0;
    // The low bin receives 4097 x 4097 - 8193 = 4096 x 4096 = 2^24 pixels, the highest count a
    // float reaches by adding 1.
    for (int i = 2 * side - 1; i < p.Samples(); ++i)
        counted += 1;
    const int low = table.GreyBin(1000), high = table.GreyBin(2000);
    EXPECT_EQ(table.Histogram[low], counted);
    EXPECT_EQ(counted, 16777216.0f);
    EXPECT_EQ(table.Histogram[high], 2 * side - 1);
    // The sum 2^24 + (2^24 + 8193) = 33562625 is too long for a float, whose steps are 4 up there;
    // the cast makes it 33562624.
    EXPECT_EQ(table.C[high], static_cast<float>(2 * 16777216.0 + 2 * side - 1));
}

TEST(HistEq, RunEqualsTheRowsAndACancelledRunChangesNothing) {
    std::mt19937 random(6);
    std::uniform_int_distribution<int> word(0, 65535);
    TPlanes p = MakePlanes(TImageKind::RGB48, 300, 400,
                           [&](int) { return static_cast<float>(word(random)); });
    const std::vector<float> before = p.Copy();
    // Cancelled while the table is made: the mapping does not start.
    std::atomic<bool> cancel{true};
    EXPECT_FALSE(RunHistEq(p.Facts, nullptr, p.Colour.get(), TProgress(nullptr, &cancel)));
    EXPECT_EQ(p.Copy(), before);

    std::vector<int> reports;
    const TProgress counting([&](int percent) { reports.push_back(percent); }, nullptr);
    ASSERT_TRUE(RunHistEq(p.Facts, nullptr, p.Colour.get(), counting));
    // The run overwrote p, so the input is rebuilt from the copy before it goes through the row
    // functions.
    const TPlanes original = MakePlanes(TImageKind::RGB48, 300, 400,
                                        [&](int i) { return before[static_cast<std::size_t>(i)]; });
    EXPECT_EQ(p.Copy(), Equalise(original).Values);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), 100);
    // A final report of 100 has to come once, neither missing nor repeated when the work ends.
    EXPECT_EQ(std::count(reports.begin(), reports.end(), 100), 1);
}

} // namespace
