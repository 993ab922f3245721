// Calibration on small frames written as FITS files: the arithmetic of each step against values
// worked out by hand, the frames that are refused, and the batch form over files.
#include "StackFixtures.h"
#include "core/ThreadHelper.h"
#include "core/fimage.h"
#include "stack/Calibrate.h"
#include "support/TempDir.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <tuple>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

// All sample lists in this group run row by row, so index i is pixel (i % W, i / W) and each needs
// W * H = 8 values; index 7 is pixel (3, 1).
constexpr int W = 4, H = 2;
// Flat mean 4, so f = 1, 1, 0.5, (0 →) 1, 2, 1, 1, 1.5.
const std::vector<float> Flat = {4, 4, 2, 0, 8, 4, 4, 6};
const std::vector<std::uint16_t> Dark = {10, 60, 0, 0, 0, 0, 0, 0};
// The 1 at index 3 lies where the flat is 0: 1001 - 1 = 1000 shows that the bias is still taken
// off a pixel the flat leaves alone.
const std::vector<std::uint16_t> Bias = {5, 0, 0, 1, 0, 0, 0, 3};
const std::vector<float> Light = {100, 50, 40000, 1001, 5, 7, 200, 300};

// Params switches all three steps on; tests copy it and change the copy to drop a step or name
// another file.
struct TFrameFiles {
    TTempDir Dir;
    TCalibrateParams Params;
    TFrameFiles() {
        // Positional: the three flags, then the three files, both in the order dark, bias, flat.
        // Neighbours share a type, so a swap would still compile.
        Params = {
            true, true, true, Dir.File("dark.fts"), Dir.File("bias.fts"), Dir.File("flat.fts")};
        WriteWords(Params.DarkFile, W, H, Dark);
        WriteWords(Params.BiasFile, W, H, Bias);
        // The flat goes out as floats and the other two as 16-bit words, so one load meets both
        // sample kinds.
        WriteFloats(Params.FlatFile, W, H, Flat);
    }
};

// Runs the steps in place on a plane filled with Light. With word set, results follow the 16-bit
// rules, rounded and held to 65535; without it they stay as computed.
std::vector<float> Calibrated(const TCalibrateParams& params, bool word) {
    TRecordingSink sink;
    TCalibrationFrames frames;
    // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
    EXPECT_TRUE(LoadCalibrationFrames(sink, params, W, H, frames));
    TDataContainer plane(W, H);
    std::copy(Light.begin(), Light.end(), plane.Data());
    EXPECT_TRUE(RunCalibration(plane, word, frames, TProgress()));
    // Two pointers select the range constructor, which copies the samples out before the plane
    // goes out of scope.
    return {plane.Data(), plane.Data() + W * H};
}

} // namespace

// Pixel 0 takes both subtractions, 100 - 10 - 5 = 85; the last takes bias and flat, (300 - 3) /
// 1.5 = 198.
TEST(Calibrate, DarkBiasAndFlatInOrderPerKind) {
    TFrameFiles files;
    // Dark: 50 - 60 is below 0 and stays 0. Flat: 40000 / 0.5 doubles, clamped on 16 bits; a
    // flat sample of 0 leaves 1000 undivided; 5 / 2 = 2.5 rounds to even on 16 bits.
    EXPECT_EQ(Calibrated(files.Params, true),
              (std::vector<float>{85, 0, 65535, 1000, 2, 7, 200, 198}));
    EXPECT_EQ(Calibrated(files.Params, false),
              (std::vector<float>{85, 0, 80000, 1000, 2.5f, 7, 200, 198}));
    // The bias and flat files stay named here, so the flags alone must decide which steps run: 100
    // - 10 = 90 and the last pixel keeps its 300.
    TCalibrateParams darkOnly = files.Params;
    darkOnly.Bias = darkOnly.Flat = false;
    EXPECT_EQ(Calibrated(darkOnly, true), (std::vector<float>{90, 0, 40000, 1001, 5, 7, 200, 300}));
    // With no step on, loading and running must still succeed and leave the plane as it was.
    TCalibrateParams none = darkOnly;
    none.Dark = false;
    EXPECT_EQ(Calibrated(none, true), Light);
}

// The flat sums to 8 over 8 pixels, so its mean is 1 and its samples are the divisors themselves:
// 200 / 0.5 = 400 and 300 / 1.5 = 200.
TEST(Calibrate, FlatOfMeanOneLeavesFloatsWhereItIsOne) {
    TTempDir dir;
    const std::vector<float> flat = {1, 1, 1, 1, 1, 1, 0.5f, 1.5f};
    WriteFloats(dir.File("flat.fts"), W, H, flat);
    const TCalibrateParams params{false, false, true, "", "", dir.File("flat.fts")};
    const std::vector<float> result = Calibrated(params, false);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(result[i], Light[i]);
    EXPECT_EQ(result[6], 400);
    EXPECT_EQ(result[7], 200);
}

TEST(Calibrate, FramesThatDoNotFitAreRefusedBeforeAnyStep) {
    TFrameFiles files;
    WriteWords(files.Dir.File("small.fts"), 2, 2, {1, 2, 3, 4});
    // The bitmap has the right width and height, so only its being colour can get it refused.
    FIBITMAP* colour = FreeImage_Allocate(W, H, 24);
    ASSERT_TRUE(FreeImage_Save(FIF_PNG, colour, files.Dir.File("colour.png").c_str()));
    FreeImage_Unload(colour);
    const std::string dims = " frame has different dimensions from the main image. All images "
                             "must have the same dimensions.";
    // Each case spoils one file and leaves the other two good. A file that does not exist is
    // reported with the same text as one of the wrong size.
    const struct {
        int Which; // 0 dark, 1 bias, 2 flat
        std::string File, Text;
    } cases[] = {
        {0, "small.fts", "The dark" + dims},
        {1, "missing.fts", "The bias" + dims},
        {2, "small.fts", "The flat" + dims},
        {2, "colour.png",
         "The flat frame is not a grey image. Calibration frames must be 16-bit or 32-bit grey "
         "images."},
    };
    for (const auto& c : cases) {
        // A fresh copy, so that the file spoiled in one case does not carry over into the next.
        TCalibrateParams params = files.Params;
        (c.Which == 0   ? params.DarkFile
         : c.Which == 1 ? params.BiasFile
                        : params.FlatFile) = files.Dir.File(c.File);
        TRecordingSink sink;
        TCalibrationFrames frames;
        EXPECT_FALSE(LoadCalibrationFrames(sink, params, W, H, frames)) << c.File;
        // Fatal, since back() on an empty list is undefined.
        ASSERT_FALSE(sink.Texts().empty());
        EXPECT_EQ(sink.Texts().back(), c.Text);
        // Loading is all or nothing: in the flat cases the dark and bias files are good, yet
        // neither may be left set.
        EXPECT_FALSE(frames.Dark || frames.Bias || frames.Flat);
    }
}

TEST(Calibrate, CancelledRunSaysSo) {
    TFrameFiles files;
    TRecordingSink sink;
    TCalibrationFrames frames;
    ASSERT_TRUE(LoadCalibrationFrames(sink, files.Params, W, H, frames));
    TDataContainer plane(W, H);
    // Set before the run starts, so the result does not depend on timing. The plane is left
    // unfilled because only the return value is checked.
    const std::atomic<bool> stop{true};
    EXPECT_FALSE(RunCalibration(plane, true, frames, TProgress({}, &stop)));
}

// One misfit makes the whole call return false, but the lights before and after it must still be
// written.
TEST(Calibrate, FilesAreCalibratedAndWrittenAndMisfitsNamed) {
    TFrameFiles files;
    TRecordingSink sink;
    TCalibrationFrames frames;
    ASSERT_TRUE(LoadCalibrationFrames(sink, files.Params, W, H, frames));
    std::vector<std::string> lights, outputs;
    for (int i = 0; i < 3; ++i) {
        lights.push_back(files.Dir.File("light" + std::to_string(i) + ".fts"));
        outputs.push_back(files.Dir.File("out" + std::to_string(i) + ".fts"));
        std::vector<std::uint16_t> words(Light.begin(), Light.end());
        // Makes each light's first pixel differ, so that a mixed-up output shows: light 2 gives
        // 102 - 10 - 5 = 87, which is 85 + i.
        words[0] = static_cast<std::uint16_t>(100 + i);
        WriteWords(lights.back(), W, H, words);
    }
    // Overwrites the middle light with a smaller frame, so that there is a good file on either
    // side of it.
    WriteWords(lights[1], 2, 2, {1, 2, 3, 4});
    EXPECT_FALSE(CalibrateFiles(sink, lights, outputs, frames, TProgress()));
    ASSERT_EQ(sink.Texts().size(), 1u);
    EXPECT_NE(sink.Texts()[0].find(lights[1]), std::string::npos);
    for (int i : {0, 2}) {
        TFImage out(sink);
        ASSERT_EQ(out.LoadFromFile(outputs[i]), 0);
        EXPECT_EQ(out.GetGrey16(0, 0), 85 + i);
        EXPECT_EQ(out.GetGrey16(2, 0), 65535);
        EXPECT_EQ(out.GetGrey16(3, 1), 198);
    }
}

// The row-at-a-time form against the plane form (the steps over the plane, then the plane written
// back), word for word, per kind and per set of frames: an odd width, samples taken below 0 and
// divided past 65535, ties to round, a flat sample of 0, and for floats NaN, infinities and -0.
TEST(Calibrate, ImageFormEqualsThePlaneForm) {
    constexpr int w = 37, h = 3;
    TTempDir dir;
    std::vector<std::uint16_t> dark(w * h), bias(w * h);
    std::vector<float> flat(w * h);
    for (int i = 0; i < w * h; ++i) {
        dark[i] = static_cast<std::uint16_t>((i * 389) % 3000);
        bias[i] = static_cast<std::uint16_t>(i % 5);
        // The other samples run up to 10 * 0.37 = 3.7, so the division both raises and lowers
        // values.
        flat[i] = static_cast<float>((i * 7) % 11) * 0.37f; // 0 at every eleventh
    }
    WriteWords(dir.File("dark.fts"), w, h, dark);
    WriteWords(dir.File("bias.fts"), w, h, bias);
    WriteFloats(dir.File("flat.fts"), w, h, flat);
    const float inf = std::numeric_limits<float>::infinity();
    // These fill the first twelve pixels of the float image. 1e-40f is below the smallest normal
    // float, so it also shows up a form that flushes such values to zero.
    const std::vector<float> edges = {std::nanf(""), inf, -inf, -0.0f, 1e30f, -5, 0.5f, 1e-40f,
                                      2.5f, 3.5f, 65535, 65534.5f};
    for (const bool word : {true, false})
        for (const auto& [d, b, f] : {std::tuple{true, false, false}, std::tuple{true, true, true},
                                     std::tuple{false, false, true}, std::tuple{false, true, false}}) {
            SCOPED_TRACE(std::string(word ? "words" : "floats") + " dark " + std::to_string(d) +
                         " bias " + std::to_string(b) + " flat " + std::to_string(f));
            TRecordingSink sink;
            TCalibrationFrames frames;
            ASSERT_TRUE(LoadCalibrationFrames(sink,
                                              {d, b, f, dir.File("dark.fts"), dir.File("bias.fts"),
                                               dir.File("flat.fts")},
                                              w, h, frames));
            // Both images get the same samples; plain goes through the plane form and rows through
            // the image form.
            TFImage plain(sink), rows(sink);
            for (TFImage* image : {&plain, &rows}) {
                ASSERT_EQ(image->AllocateGrey(w, h, 0, 0, word ? 16 : 32), 0);
                for (int i = 0; i < w * h; ++i) {
                    const int x = i % w, y = i / w;
                    if (word)
                        image->SetGrey16(x, y, i < 4 ? 65535 * (i % 2) : (i * 4099) % 65536);
                    else
                        image->SetGrey32(x, y, i < static_cast<int>(edges.size())
                                                   ? edges[i]
                                                   : static_cast<float>(i * 611) / 7);
                }
            }
            TDataContainer plane(w, h);
            ImageToPlanes(plain, &plane, nullptr);
            ASSERT_TRUE(RunCalibration(plane, word, frames, TProgress()));
            PlaneToImage(plain, plane);
            // An empty text means success. The caller supplies the flat's mean, and 1 when there
            // is no flat.
            ASSERT_EQ(CalibrateImage(rows, frames, frames.Flat ? FlatMean(*frames.Flat) : 1), "");
            // Compares bytes, because as floats a NaN differs from itself and -0 equals 0.
            for (int y = 0; y < h; ++y)
                EXPECT_EQ(std::memcmp(plain.Row(y), rows.Row(y), w * (word ? 2 : 4)), 0) << y;
        }
}
