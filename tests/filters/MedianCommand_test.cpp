// The median and mean filter and histogram equalisation as commands: the dialog's worker gives
// what the public run gives, the preview draws the filtered picture, and Undo brings the image
// back.
#include "adjust/HistEqCommand.h"
#include "core/ThreadHelper.h"
#include "filters/MedianCommand.h"
#include "support/AdjustHost.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// Fills the image from a fixed start value, so each run sees the same noise and a failure can be
// repeated. The unsigned product wraps round modulo 2^32 by definition.
void FillNoise(TFImage& image) {
    unsigned v = 7;
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x) {
            v = v * 1664525u + 1013904223u;
            // The top 12 bits give 0 to 4095, so grey levels run from 1000 to 5095 and leave part
            // of the 16-bit range unused at both ends.
            if (image.Kind() == TImageKind::Grey16)
                image.SetGrey16(x, y, static_cast<std::uint16_t>(1000 + (v >> 20)));
            else
                image.SetPixel24(x, y, v >> 8);
        }
    image.ComputeDisplayRange();
    image.UpdateBitmap();
}

// The result the public entry point gives on the image's own planes, as the image stores it.
template <class Run>
std::vector<std::uint32_t> Expected(const TFImage& image, Run run) {
    const TImageFacts f = FactsOf(image);
    // Just one of the two containers is used; the other shrinks to 1 x 1 and its pointer stays
    // null, which is how the run is told the kind of picture.
    TDataContainer grey(f.IsGrey() ? f.Width : 1, f.IsGrey() ? f.Height : 1);
    TDataContainerRGB colour(f.IsGrey() ? 1 : f.Width, f.IsGrey() ? 1 : f.Height);
    TDataContainer* g = f.IsGrey() ? &grey : nullptr;
    TDataContainerRGB* c = f.IsGrey() ? nullptr : &colour;
    // The run works on these planes in place, so the image keeps its pixels for the command that
    // is tested afterwards.
    ImageToPlanes(image, g, c);
    EXPECT_TRUE(run(f, g, c));
    std::vector<std::uint32_t> out;
    for (int y = 0; y < f.Height; ++y)
        for (int x = 0; x < f.Width; ++x) {
            if (g) {
                out.push_back(ToWord(g->GetValue(x, y)));
            } else {
                const TRGBTriple p = c->GetRGB(x, y);
                // Packed in the same layout and row order as in Pixels, so that the two vectors
                // can be compared directly.
                out.push_back(ToByte(p.Red) << 16 | ToByte(p.Green) << 8 | ToByte(p.Blue));
            }
        }
    return out;
}

// One word per pixel, row by row: the grey level itself, or red, green and blue from the high byte
// down, so 0x204060 has red 0x20.
std::vector<std::uint32_t> Pixels(const TFImage& image) {
    std::vector<std::uint32_t> out;
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x) {
            if (image.Kind() == TImageKind::Grey16) {
                out.push_back(image.GetGrey16(x, y));
            } else {
                const TBGR p = image.GetPixel24(x, y);
                out.push_back(p.Red << 16 | p.Green << 8 | p.Blue);
            }
        }
    return out;
}

// The parameter picks the command: 0 the 5 x 5 median, 1 the 3 x 3 mean, 2 histogram equalisation.
class FilterCommands : public ::testing::TestWithParam<int> {};

TEST_P(FilterCommands, TheDialogsWorkerGivesThePublicRunsResultAndUndoTakesItBack) {
    for (const int bpp : {16, 24}) {
        SCOPED_TRACE(bpp);
        // A new host for each depth keeps the undo state and progress texts of the first pass out
        // of the second.
        test::TTestHost host;
        TDispatcher dispatcher;
        ASSERT_EQ(bpp == 16 ? host.Image.AllocateGrey(97, 61, 72, 72, 16)
                            : host.Image.AllocateRGB(97, 61, 72, 72, 24),
                  0);
        FillNoise(host.Image);
        const std::vector<std::uint32_t> before = Pixels(host.Image);
        std::vector<std::uint32_t> expected;
        bool ran = false;
        switch (GetParam()) {
        case 0: {
            const TMedianParams p{0, 5};
            // Has to come before RunCommand, which changes the very image the expected result is
            // computed from.
            expected = Expected(host.Image, [&](const TImageFacts& f, auto* g, auto* c) {
                return RunMedianFilter(p, f, g, c, TProgress());
            });
            ran = test::RunCommand<TMedianSession>(host, dispatcher, MedianMessageBase, p);
            break;
        }
        case 1: {
            const TMedianParams p{1, 3};
            expected = Expected(host.Image, [&](const TImageFacts& f, auto* g, auto* c) {
                return RunMedianFilter(p, f, g, c, TProgress());
            });
            ran = test::RunCommand<TMedianSession>(host, dispatcher, MedianMessageBase, p);
            break;
        }
        default:
            expected = Expected(host.Image, [&](const TImageFacts& f, auto* g, auto* c) {
                return RunHistEq(f, g, c, TProgress());
            });
            ran = test::RunCommand<THistEqSession>(host, dispatcher, HistEqMessageBase,
                                                   THistEqParams{});
        }
        ASSERT_TRUE(ran);
        EXPECT_EQ(Pixels(host.Image), expected);
        // Without this a command that leaves the image alone could pass, if the public run did
        // nothing either.
        EXPECT_NE(Pixels(host.Image), before);
        EXPECT_EQ(host.ProgressTexts.front(), "0%");
        EXPECT_EQ(std::count(host.ProgressTexts.begin(), host.ProgressTexts.end(), "100%"), 1);
        ASSERT_EQ(RestoreUndo(host.Image, host.Undo), 0);
        EXPECT_EQ(Pixels(host.Image), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, FilterCommands, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, and each must be unique.
                             return std::string(info.param == 0   ? "Median5"
                                                : info.param == 1 ? "Mean3"
                                                                  : "HistEq");
                         });

// The preview of a hot pixel on a flat colour image: the 3 x 3 median draws it away.
TEST(MedianCommand, ThePreviewDrawsTheFilteredPicture) {
    test::TTestHost host;
    TDispatcher dispatcher;
    ASSERT_EQ(host.Image.AllocateRGB(9, 9, 72, 72, 24), 0);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) host.Image.SetPixel24(x, y, 0x204060);
    host.Image.SetPixel24(4, 4, 0xFFFFFF);
    host.Image.UpdateBitmap();
    // Shows that the hot pixel is on screen beforehand, so the later bytes can only come from the
    // preview. Pixel 4 starts at byte 12 of its row.
    ASSERT_EQ(host.Image.ScreenBitmap.Row(4)[3 * 4], 255);
    TMedianSession session(host, dispatcher, MedianMessageBase);
    // Set before the dialog is shown, so that no message of the session finds the dispatcher
    // without a handler.
    dispatcher.SetHandler([&](int message, std::uintptr_t) { session.HandleMessage(message); });
    ASSERT_TRUE(session.Show());
    session.RequestPreview({0, 3});
    // The preview is computed on a thread of its own; the bitmap is read only after one whole
    // pass.
    dispatcher.WaitUntil([&] { return session.PreviewThread()->PassesCompleted() >= 1; });
    const std::uint8_t* hot = host.Image.ScreenBitmap.Row(4) + 3 * 4;
    // At most one of the nine samples is hot, so the fifth in order is the flat colour. The bytes
    // lie blue, green, red: 0x204060 reads 0x60, 0x40, 0x20.
    EXPECT_EQ(hot[0], 0x60);
    EXPECT_EQ(hot[1], 0x40);
    EXPECT_EQ(hot[2], 0x20);
    EXPECT_EQ(host.Image.GetPixel24(4, 4), (TBGR{0xFF, 0xFF, 0xFF})) << "a preview changes no pixel";
    session.Close(false);
    // The handler refers to the session, which is destroyed before the dispatcher, so it is taken
    // out first.
    dispatcher.SetHandler(nullptr);
}

} // namespace
} // namespace qv
