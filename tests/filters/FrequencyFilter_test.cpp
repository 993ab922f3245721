// The FFT filter and the homomorphic filter on small planes whose spectra are known: a mean, an
// alternating pattern, a ramp; colour images split into channels or luminance; and both as
// commands through their sessions.
#include "core/MemoryBudget.h"
#include "core/ThreadHelper.h"
#include "core/YUV.h"
#include "filters/FrequencyCommand.h"
#include "filters/FrequencyFilter.h"
#include "support/AdjustHost.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace qv {
namespace {

// Facts for a float plane. dataMax matters to the homomorphic tests, which pass 1e9 to put the
// clamp of grey results out of reach; the FFT tests can leave the default.
TImageFacts GreyFacts(int w, int h, float dataMax = 65535) {
    TImageFacts f;
    f.Width = w;
    f.Height = h;
    f.Kind = TImageKind::Grey32;
    f.DataMax = dataMax;
    return f;
}

TImageFacts ColourFacts(int w, int h) {
    TImageFacts f = GreyFacts(w, h, 255);
    f.Kind = TImageKind::RGB24;
    return f;
}

template <class F> void Fill(TDataContainer& plane, F value) {
    for (int y = 0; y < plane.Height(); ++y)
        for (int x = 0; x < plane.Width(); ++x)
            plane.SetValue(x, y, value(x, y));
}

// The sum is kept in double precision so that the reference mean adds no noticeable rounding to a
// test's tolerance.
float MeanOf(const TDataContainer& plane) {
    double sum = 0;
    for (int i = 0; i < plane.Width() * plane.Height(); ++i)
        sum += plane.Data()[i];
    return static_cast<float>(sum / (plane.Width() * plane.Height()));
}

// The colour result a luminance-only run must give: the input's luminance filtered as a grey
// plane, put back beside the input's chrominance.
template <class Run> std::vector<float> LuminanceResult(const TDataContainerRGB& input, Run run) {
    // The reference takes the same conversions in the same order as the colour run should, because
    // callers compare the results bit for bit. Samples are interleaved, so the luminance of pixel
    // i is at 3 * i and the two chrominance values after it stay untouched between the
    // conversions.
    const int w = input.Width(), h = input.Height();
    std::vector<float> yuv(input.Data(), input.Data() + 3 * w * h);
    RGBToYUV(yuv.data(), static_cast<std::size_t>(w) * h);
    TDataContainer luma(w, h);
    for (int i = 0; i < w * h; ++i)
        luma.Data()[i] = yuv[3 * i];
    EXPECT_TRUE(run(luma));
    for (int i = 0; i < w * h; ++i)
        yuv[3 * i] = luma.Data()[i];
    YUVToRGB(yuv.data(), static_cast<std::size_t>(w) * h);
    return yuv;
}

// Strength sets the cutoff as D0 = 100 - strength: 90 gives 10, 99.9 gives 0.1. Emphasis is what
// the highpass kinds add to their gain, and the order shapes only the Butterworth kinds.
TFFTFilterParams FFTParams(int kind, float strength, float emphasis = 1, int order = 1) {
    return {kind, strength, emphasis, order};
}

TEST(FFTFilter, GainsFollowTheFourShapes) {
    // Strength 90: D0 = 10. Offsets (6, 8) lie at D = 10, (0, 20) at 20.
    struct TCase {
        TFFTFilterParams P;
        int Du, Dv;
        float Gain;
    };
    // The ideal shapes count the cutoff itself as inside: at D = 10 the lowpass still gives 1 and
    // the highpass only its emphasis, 0.5; at D = 11 they give 0 and 0.5 + 1. The Butterworth
    // lowpass is 1 / (1 + (D / D0)^2n), so D = 20 with n = 2 gives 1 / (1 + 16). The highpass
    // turns the quotient round and adds the emphasis: 0.25 + 1 / (1 + 1/16). At D = 0 that
    // quotient has no value, and the gain is the emphasis alone.
    for (const TCase& c : {
             TCase{FFTParams(IdealLowpass, 90), 6, 8, 1.0f},
             TCase{FFTParams(IdealLowpass, 90), 0, 11, 0.0f},
             TCase{FFTParams(IdealHighpass, 90, 0.5f), 6, 8, 0.5f},
             TCase{FFTParams(IdealHighpass, 90, 0.5f), 11, 0, 1.5f},
             TCase{FFTParams(ButterworthLowpass, 90, 1, 1), 6, 8, 0.5f},
             TCase{FFTParams(ButterworthLowpass, 90, 1, 2), 0, 20, 1.0f / 17},
             TCase{FFTParams(ButterworthHighpass, 90, 0.25f, 1), 6, 8, 0.75f},
             TCase{FFTParams(ButterworthHighpass, 90, 0.25f, 2), 0, 20, 0.25f + 16.0f / 17},
             TCase{FFTParams(ButterworthHighpass, 90, 0.01f, 3), 0, 0, 0.01f},
         })
        EXPECT_FLOAT_EQ(FFTFilterGain(c.P, c.Du, c.Dv), c.Gain)
            << c.P.Kind << " n " << c.P.Order << " at " << c.Du << "," << c.Dv;
    // The gain fits D² / (D² + s²): with s = 2, offset (0, 2) gives 4 / 8 and (3, 4) gives 25 /
    // 29. The zero frequency is the exception, 1 where the formula would give 0, so the overall
    // level survives.
    EXPECT_EQ(HomFilterGain({2, true}, 0, 0), 1.0f);
    EXPECT_FLOAT_EQ(HomFilterGain({2, true}, 0, 2), 0.5f);
    EXPECT_FLOAT_EQ(HomFilterGain({2, true}, 3, 4), 25.0f / 29);
}

// D0 = 0.1 keeps only the zero frequency: every pixel becomes the mean of the padded plane,
// which is the image's (a 100 x 100 image in a 128 x 128 plane).
TEST(FFTFilter, IdealLowpassAtTheTopStrengthLeavesTheMean) {
    TDataContainer plane(100, 100);
    std::mt19937 random(5);
    Fill(plane, [&](int, int) { return static_cast<float>(random() % 1000); });
    // Taken before the run, which overwrites the plane with its result.
    const float mean = MeanOf(plane);
    ASSERT_TRUE(RunFFTFilter(FFTParams(IdealLowpass, 99.9f), GreyFacts(100, 100), {&plane, nullptr},
                             TProgress()));
    for (int i = 0; i < 100 * 100; ++i)
        ASSERT_NEAR(plane.Data()[i], mean, 0.05f) << i;
}

// 100 + 10 (-1)^x: the alternating part lies at D = 32 from the centre, beyond D0 = 10, and is
// doubled (e = 1); the mean is kept. Results are limited to the input's largest sample, 110.
TEST(FFTFilter, IdealHighpassDoublesHighFrequenciesAndNeverExceedsTheInputsMaximum) {
    // 64 is a power of two and an even number of columns, so the alternation continues without a
    // break from the last column to the first and stays a single frequency.
    TDataContainer plane(64, 64);
    Fill(plane, [](int x, int) { return x % 2 ? 90.0f : 110.0f; });
    ASSERT_TRUE(RunFFTFilter(FFTParams(IdealHighpass, 90), GreyFacts(64, 64), {&plane, nullptr},
                             TProgress()));
    // The swing of 10 becomes 20: odd columns drop to 100 - 20 = 80, even ones would rise to 120
    // and are cut to 110. The facts give 65535 as the data maximum, so the limit must come from
    // the samples themselves.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_NEAR(plane.GetValue(x, y), x % 2 ? 80.0f : 110.0f, 1e-3f) << x << "," << y;
}

TEST(FFTFilter, ButterworthHighpassScalesTheMeanByTheEmphasisAlone) {
    // A uniform plane has nothing but its zero frequency, where the gain is the emphasis: 5000 x
    // 0.01 = 50. Strength and order therefore have no influence here.
    TDataContainer plane(64, 32);
    Fill(plane, [](int, int) { return 5000.0f; });
    ASSERT_TRUE(RunFFTFilter(FFTParams(ButterworthHighpass, 10, 0.01f, 4), GreyFacts(64, 32),
                             {&plane, nullptr}, TProgress()));
    for (int i = 0; i < 64 * 32; ++i)
        ASSERT_NEAR(plane.Data()[i], 50.0f, 1e-3f);
}

TEST(FFTFilter, ButterworthLowpassAtStrength100LeavesTheImageUnchanged) {
    TDataContainer plane(40, 30);
    Fill(plane, [](int x, int y) { return static_cast<float>(x * y % 17); });
    const std::vector<float> before(plane.Data(), plane.Data() + 40 * 30);
    ASSERT_TRUE(RunFFTFilter(FFTParams(ButterworthLowpass, 100), GreyFacts(40, 30),
                             {&plane, nullptr}, TProgress()));
    // Strength 100 means D0 = 0, for which D / D0 has no usable value. The run must still report
    // success and hand back the samples bit for bit, so no tolerance is allowed.
    EXPECT_EQ(std::vector<float>(plane.Data(), plane.Data() + 40 * 30), before);
}

// Colour lowpass: each channel exactly as a grey plane of its own. Colour highpass: the
// luminance filtered, the chrominance kept.
TEST(FFTFilter, ColourLowpassFiltersEachChannelAndHighpassOnlyTheLuminance) {
    const int w = 48, h = 40;
    TDataContainerRGB colour(w, h);
    std::mt19937 random(6);
    for (int i = 0; i < 3 * w * h; ++i)
        colour.Data()[i] = static_cast<float>(random() % 256);
    // The runs work in place, so the untouched input is kept for the reference planes and for the
    // second run.
    const TDataContainerRGB input = [&] {
        TDataContainerRGB copy(w, h);
        std::copy_n(colour.Data(), 3 * w * h, copy.Data());
        return copy;
    }();
    const TFFTFilterParams low = FFTParams(ButterworthLowpass, 80, 1, 2);
    ASSERT_TRUE(RunFFTFilter(low, ColourFacts(w, h), {nullptr, &colour}, TProgress()));
    for (int c = 0; c < 3; ++c) {
        TDataContainer channel(w, h);
        Fill(channel, [&](int x, int y) { return input.Row(y)[3 * x + c]; });
        // Exact equality below holds only if a colour channel goes through the same arithmetic as
        // a grey plane of the same size.
        ASSERT_TRUE(RunFFTFilter(low, GreyFacts(w, h), {&channel, nullptr}, TProgress()));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(colour.Row(y)[3 * x + c], channel.GetValue(x, y)) << c;
    }

    // The lowpass has overwritten the colour plane; the highpass must start from the original
    // samples again.
    std::copy_n(input.Data(), 3 * w * h, colour.Data());
    const TFFTFilterParams high = FFTParams(IdealHighpass, 60);
    ASSERT_TRUE(RunFFTFilter(high, ColourFacts(w, h), {nullptr, &colour}, TProgress()));
    EXPECT_EQ(std::vector<float>(colour.Data(), colour.Data() + 3 * w * h),
              LuminanceResult(input, [&](TDataContainer& luma) {
                  return RunFFTFilter(high, GreyFacts(w, h), {&luma, nullptr}, TProgress());
              }));
}

TEST(FrequencyFilter, ImagesBeyondTheTransformAreRefusedUnchanged) {
    test::TTestHost host;
    // One column beyond the limit, with a height of 2 to keep the image small: a single side that
    // is too long is enough for a refusal.
    ASSERT_EQ(host.Image.AllocateGrey(16385, 2, 72, 72, 16), 0);
    EXPECT_FALSE(FrequencyRunPossible(host));
    // Fatal, because the next check indexes the first text.
    ASSERT_EQ(host.Sink.Texts().size(), 1u);
    EXPECT_EQ(host.Sink.Texts()[0], "This image is too large for this command: its width and "
                                    "height must not exceed 16384 pixels.");
    // Exactly 16384 is still accepted.
    ASSERT_EQ(host.Image.AllocateGrey(16384, 2, 72, 72, 16), 0);
    EXPECT_TRUE(FrequencyRunPossible(host));

    EXPECT_TRUE(FitsTransform(16384, 3));
    EXPECT_FALSE(FitsTransform(16385, 3));
    // The same limit applies to the height, and to callers that have only the facts and no host.
    EXPECT_FALSE(FrequencyCommandFits(GreyFacts(3, 20000)));
    TDataContainer plane(3, 20000);
    // A marker that differs from its neighbours, so that a run which filtered before refusing
    // would show up.
    plane.SetValue(1, 1, 4);
    EXPECT_FALSE(RunFFTFilter({}, GreyFacts(3, 20000), {&plane, nullptr}, TProgress()));
    EXPECT_FALSE(RunHomFilter({}, GreyFacts(3, 20000), {&plane, nullptr}, TProgress()));
    EXPECT_EQ(plane.GetValue(1, 1), 4);
}

TEST(HomFilter, UniformImagesComeBackAndBlackBecomesOne) {
    TDataContainer plane(50, 20);
    Fill(plane, [](int, int) { return 300.0f; });
    // The logarithm of a uniform image has only a zero frequency, whose gain is 1, so exp(ln 300)
    // returns the level. This also requires the padding around the 50 x 20 samples to continue the
    // level: a border of zeros would be an edge for the filter to work on.
    ASSERT_TRUE(RunHomFilter({2, true}, GreyFacts(50, 20, 300), {&plane, nullptr}, TProgress()));
    for (int i = 0; i < 50 * 20; ++i)
        ASSERT_NEAR(plane.Data()[i], 300.0f, 0.01f);
    // Samples ≤ 0 enter unlogged, as ln 1 would: exp(0) = 1 in every channel.
    TDataContainerRGB colour(20, 10);
    // The plane is used as constructed, without filling it: the test relies on its samples
    // starting at zero.
    ASSERT_TRUE(RunHomFilter({2, true}, ColourFacts(20, 10), {nullptr, &colour}, TProgress()));
    for (int i = 0; i < 3 * 20 * 10; ++i)
        ASSERT_EQ(colour.Data()[i], 1.0f);
}

// A brightness ramp across 128 columns with a small bright square on it: larger strengths take
// away more of the ramp, and the square keeps its contrast against its surroundings.
TEST(HomFilter, LargerStrengthsFlattenMoreOfARampWhileSmallDetailStays) {
    // Brightness rises from 100 in column 0 to 608 in column 127; the 3 x 3 square is 1.5 times
    // its surroundings. A factor becomes a constant offset in the logarithm, which is what the
    // filter works on.
    const auto ramp = [](int x, int y) {
        const bool square = x >= 60 && x < 63 && y >= 30 && y < 33;
        return (100.0f + 4.0f * x) * (square ? 1.5f : 1.0f);
    };
    const auto spread = [](const TDataContainer& p) {
        // Before filtering this is 580 / 132, about 4.4.
        return p.GetValue(120, 10) / p.GetValue(8, 10); // right over left, away from the square
    };
    float previous = 0;
    // The strengths must rise, since each ratio is compared with the one before; previous = 0
    // marks the first round, which has nothing to compare with.
    for (const float strength : {0.1f, 2.0f, 10.0f}) {
        TDataContainer plane(128, 64);
        Fill(plane, ramp);
        ASSERT_TRUE(
            RunHomFilter({strength, true}, GreyFacts(128, 64), {&plane, nullptr}, TProgress()));
        const float ratio = spread(plane);
        // At strength 0.1 even the lowest frequency, D = 1, keeps 1 / 1.01 of its size, so the
        // ramp must come back almost as it was.
        if (strength == 0.1f) {
            EXPECT_NEAR(ratio, ramp(120, 10) / ramp(8, 10), 0.3f);
        }
        if (previous != 0) {
            EXPECT_LT(ratio, previous) << strength;
        }
        previous = ratio;
        // Both points lie in column 61, one in the middle of the square and one four rows below
        // its last row. The ramp is the same for both and cancels out: 516 / 344 = 1.5 in the
        // input.
        const float contrast = plane.GetValue(61, 31) / plane.GetValue(61, 36);
        EXPECT_GT(contrast, 1.2f) << strength; // 1.5 before
    }
    EXPECT_LT(previous, 1.1f); // 4.4 before
}

// Per channel: each channel as a grey plane of its own (without the grey images' clamp).
// Luminance: the luminance alone, the chrominance kept.
TEST(HomFilter, ColourImagesFilterTheirChannelsOrTheirLuminance) {
    const int w = 32, h = 24;
    TDataContainerRGB input(w, h);
    // Each channel varies in its own way, so mixed-up channels would be noticed, and all samples
    // are positive, so every one of them has a logarithm.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            input.SetRGB(x, y, {40.0f + 5 * x, 30.0f + 3 * y, 90.0f + (x * y) % 7});
    TDataContainerRGB colour(w, h);
    std::copy_n(input.Data(), 3 * w * h, colour.Data());
    ASSERT_TRUE(RunHomFilter({5, false}, ColourFacts(w, h), {nullptr, &colour}, TProgress()));
    EXPECT_EQ(
        std::vector<float>(colour.Data(), colour.Data() + 3 * w * h),
        LuminanceResult(input, [&](TDataContainer& luma) {
            // The luminance reference runs as a grey plane, whose results are limited by the
            // facts' data maximum. The colour run has no such limit, so 1e9 keeps it from taking
            // effect.
            return RunHomFilter({5, false}, GreyFacts(w, h, 1e9f), {&luma, nullptr}, TProgress());
        }));

    // Starts again from the input, as the luminance run has changed the colour plane.
    std::copy_n(input.Data(), 3 * w * h, colour.Data());
    ASSERT_TRUE(RunHomFilter({5, true}, ColourFacts(w, h), {nullptr, &colour}, TProgress()));
    for (int c = 0; c < 3; ++c) {
        TDataContainer channel(w, h);
        Fill(channel, [&](int x, int y) { return input.Row(y)[3 * x + c]; });
        ASSERT_TRUE(
            RunHomFilter({5, true}, GreyFacts(w, h, 1e9f), {&channel, nullptr}, TProgress()));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(colour.Row(y)[3 * x + c], channel.GetValue(x, y)) << c;
    }
}

// ---- as commands ----

void FillNoise(TFImage& image) {
    // Repeatable noise from a fixed seed. The grey images also rise by 30 per column, which gives
    // the filters low frequencies to act on; the widest one here, 300 columns, reaches at most
    // 1000 + 4095 + 8970 = 14065 and fits 16 bits.
    unsigned v = 9;
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x) {
            v = v * 1664525u + 1013904223u;
            if (image.Kind() == TImageKind::Grey16)
                image.SetGrey16(x, y, static_cast<std::uint16_t>(1000 + (v >> 20) + 30 * x));
            else
                image.SetPixel24(x, y, v >> 8);
        }
    image.ComputeDisplayRange();
    image.UpdateBitmap();
}

std::vector<float> Samples(const TFImage& image) {
    const TImageFacts f = FactsOf(image);
    // The plane of the other kind is only a 1 x 1 placeholder, and the result is read from the one
    // that matches the image.
    TDataContainer grey(f.IsGrey() ? f.Width : 1, f.IsGrey() ? f.Height : 1);
    TDataContainerRGB colour(f.IsGrey() ? 1 : f.Width, f.IsGrey() ? 1 : f.Height);
    ImageToPlanes(image, &grey, &colour);
    return f.IsGrey() ? std::vector<float>(grey.Data(), grey.Data() + f.Width * f.Height)
                      : std::vector<float>(colour.Data(), colour.Data() + 3 * f.Width * f.Height);
}

// What the public run gives, stored as the image stores it.
template <class Run> std::vector<float> Expected(const TFImage& image, Run run) {
    const TImageFacts f = FactsOf(image);
    TFImage copy(image.Messages());
    EXPECT_EQ(f.IsGrey() ? copy.AllocateGrey(f.Width, f.Height, 72, 72, 16)
                         : copy.AllocateRGB(f.Width, f.Height, 72, 72, 24),
              0);
    TDataContainer grey(f.Width, f.Height);
    TDataContainerRGB colour(f.Width, f.Height);
    ImageToPlanes(image, &grey, &colour);
    // Exactly one of the two pointers is set, which tells the run whether to filter grey or
    // colour.
    EXPECT_TRUE(run(f, f.IsGrey() ? TPlanes{&grey, nullptr} : TPlanes{nullptr, &colour}));
    if (f.IsGrey())
        PlaneToImage(copy, grey);
    else
        PlanesToImage(copy, colour);
    // Reading the result back from an image applies the same conversion to 16 or 8 bits that the
    // command's result goes through; the raw float planes would not compare equal.
    return Samples(copy);
}

TEST(FrequencyCommands, TheWorkerGivesThePublicRunsResultAndUndoTakesItBack) {
    for (const bool grey : {true, false})
        for (const bool fft : {true, false}) {
            SCOPED_TRACE(std::string(grey ? "grey " : "colour ") + (fft ? "FFT" : "homomorphic"));
            test::TTestHost host;
            TDispatcher dispatcher;
            ASSERT_EQ(grey ? host.Image.AllocateGrey(70, 45, 72, 72, 16)
                           : host.Image.AllocateRGB(70, 45, 72, 72, 24),
                      0);
            FillNoise(host.Image);
            const std::vector<float> before = Samples(host.Image);
            const TFFTFilterParams fp = FFTParams(ButterworthLowpass, 70, 1, 2);
            const THomFilterParams hp{3, false};
            // Computed while host.Image still holds the noise; the command below replaces it.
            const std::vector<float> expected =
                Expected(host.Image, [&](const TImageFacts& f, TPlanes planes) {
                    return fft ? RunFFTFilter(fp, f, planes, TProgress())
                               : RunHomFilter(hp, f, planes, TProgress());
                });
            const bool ran = fft ? test::RunCommand<TFFTFilterSession>(host, dispatcher,
                                                                       FFTFilterMessageBase, fp)
                                 : test::RunCommand<THomFilterSession>(host, dispatcher,
                                                                       HomFilterMessageBase, hp);
            ASSERT_TRUE(ran);
            EXPECT_EQ(Samples(host.Image), expected);
            // Shows that the filter changed something, without which the Undo check would prove
            // nothing.
            EXPECT_NE(Samples(host.Image), before);
            // Completion is reported once: neither left out nor repeated when the result is
            // stored.
            EXPECT_EQ(std::count(host.ProgressTexts.begin(), host.ProgressTexts.end(), "100%"), 1);
            ASSERT_EQ(RestoreUndo(host.Image, host.Undo), 0);
            EXPECT_EQ(Samples(host.Image), before);
        }
}

// OK with less memory than the run needs: the refusal says how much, nothing starts, the image
// and the undo state stay as they were.
TEST(FrequencyCommands, OKBeyondTheMemoryBudgetIsRefusedWithTheNeed) {
    test::TTestHost host;
    TDispatcher dispatcher;
    ASSERT_EQ(host.Image.AllocateGrey(300, 200, 72, 72, 16), 0);
    FillNoise(host.Image);
    const std::vector<float> before = Samples(host.Image);
    const TFFTFilterParams params = FFTParams(ButterworthLowpass, 70, 1, 2);
    // 1 MB. At four bytes a sample the two planes take 240000 + 524288 = 764288 bytes, which would
    // still fit; the spectrum takes the need past the limit.
    SetMemoryLimitBytes(1 << 20);
    const bool ran =
        test::RunCommand<TFFTFilterSession>(host, dispatcher, FFTFilterMessageBase, params);
    // The limit outlives this test, so it is put back before any check, whatever the outcome of
    // the run.
    SetMemoryLimitBytes(0);
    EXPECT_FALSE(ran);
    // The 300 x 200 plane and its 512 x 256 padded plane with its spectrum.
    EXPECT_EQ(host.Sink.Texts(),
              std::vector<std::string>{
                  "This command needs 2 MB of memory, but only 1 MB are available."});
    EXPECT_EQ(Samples(host.Image), before);
    // A refused command must not have saved an undo state either, or Undo would be offered for a
    // change that never happened.
    EXPECT_FALSE(host.Undo.Holding());
}

} // namespace
} // namespace qv
