// The convolution, adaptive and unsharp-mask commands through their sessions and threads: the
// worker gives what the public run gives and Undo takes it back; the unsharp preview keeps its
// blur while only the amount changes.
#include "core/ThreadHelper.h"
#include "filters/ConvCommand.h"
#include "filters/DWMTMCommand.h"
#include "filters/UnsharpCommand.h"
#include "support/AdjustHost.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace qv {
namespace {

// A fixed seed and unsigned arithmetic that wraps at 32 bits give the same picture on every run.
// Grey samples lie between 1000 and 5095, since v >> 20 leaves 12 bits; colour pixels take the
// upper 24 bits.
void FillNoise(TFImage& image) {
    unsigned v = 11;
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x) {
            v = v * 1664525u + 1013904223u;
            if (image.Kind() == TImageKind::Grey16)
                image.SetGrey16(x, y, static_cast<std::uint16_t>(1000 + (v >> 20)));
            else
                image.SetPixel24(x, y, v >> 8);
        }
    image.ComputeDisplayRange();
    image.UpdateBitmap();
}

// One number per pixel, row by row, so two images of the same size and kind can be compared with a
// plain vector comparison.
std::vector<std::uint32_t> Pixels(const TFImage& image) {
    std::vector<std::uint32_t> out;
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x) {
            if (image.Kind() == TImageKind::Grey16) {
                out.push_back(image.GetGrey16(x, y));
            } else {
                const TBGR p = image.GetPixel24(x, y);
                // Packed as red, green, blue from the top byte down: (1, 2, 3) becomes 65536 + 512
                // + 3 = 66051.
                out.push_back(p.Red << 16 | p.Green << 8 | p.Blue);
            }
        }
    return out;
}

// The public run's result over the image's planes, written back into a copy of the image.
template <class TRun> std::vector<std::uint32_t> Expected(const TFImage& image, TRun run) {
    const TImageFacts f = FactsOf(image);
    TRecordingSink sink;
    TFImage copy(sink);
    EXPECT_EQ(f.IsGrey() ? copy.AllocateGrey(f.Width, f.Height, 72, 72, 16)
                         : copy.AllocateRGB(f.Width, f.Height, 72, 72, 24),
              0);
    // The plane of the kind not in use is a 1 x 1 placeholder, and the run gets a null pointer in
    // its place.
    TDataContainer grey(f.IsGrey() ? f.Width : 1, f.IsGrey() ? f.Height : 1);
    TDataContainerRGB colour(f.IsGrey() ? 1 : f.Width, f.IsGrey() ? 1 : f.Height);
    TDataContainer* g = f.IsGrey() ? &grey : nullptr;
    TDataContainerRGB* c = f.IsGrey() ? nullptr : &colour;
    ImageToPlanes(image, g, c);
    // EXPECT rather than ASSERT, because a fatal assertion can only stand in a function returning
    // void.
    EXPECT_TRUE(run(f, g, c));
    copy.DataMin = image.DataMin;
    copy.DataMax = image.DataMax;
    if (g)
        PlaneToImage(copy, grey);
    else
        PlanesToImage(copy, colour);
    return Pixels(copy);
}

TEST(FilterSessions, TheWorkerGivesThePublicRunsResultAndUndoTakesItBack) {
    for (const int bpp : {16, 24})
        for (const int command : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << bpp << " bits, command " << command);
            test::TTestHost host;
            TDispatcher dispatcher;
            ASSERT_EQ(bpp == 16 ? host.Image.AllocateGrey(53, 37, 72, 72, 16)
                                : host.Image.AllocateRGB(53, 37, 72, 72, 24),
                      0);
            FillNoise(host.Image);
            const auto before = Pixels(host.Image);
            // The public run has to be computed before the command, which changes host.Image in
            // place; afterwards its input would be the filtered picture.
            std::vector<std::uint32_t> expected;
            bool ran = false;
            if (command == 0) {
                const TConvolutionParams p{BuiltInKernels()[1].Weights};
                expected = Expected(host.Image, [&](const TImageFacts& f, auto* g, auto* c) {
                    return RunConvolution(p, f, g, c, TProgress());
                });
                ran = test::RunCommand<TConvFilterSession>(host, dispatcher, ConvFilterMessageBase,
                                                           p);
            } else if (command == 1) {
                const TDWMTMParams p{40, 1.5f};
                expected = Expected(host.Image, [&](const TImageFacts& f, auto* g, auto* c) {
                    return RunDWMTM(p, f, g, c, TProgress());
                });
                ran = test::RunCommand<TDWMTMSession>(host, dispatcher, DWMTMMessageBase, p);
            } else {
                const TUnsharpParams p{2, 3};
                expected = Expected(host.Image, [&](const TImageFacts& f, auto* g, auto* c) {
                    return RunUnsharpMask(p, f, g, c, TProgress());
                });
                ran = test::RunCommand<TUnsharpSession>(host, dispatcher, UnsharpMessageBase, p);
            }
            ASSERT_TRUE(ran);
            EXPECT_EQ(Pixels(host.Image), expected);
            // Without this check a filter that did nothing would pass, and so would the Undo
            // comparison below.
            EXPECT_NE(Pixels(host.Image), before);
            ASSERT_EQ(RestoreUndo(host.Image, host.Undo), 0);
            EXPECT_EQ(Pixels(host.Image), before);
        }
}

// The preview's own input made flat after the first pass: a new amount still sharpens against
// the blur of the noise (the picture varies), a new radius blurs the flat input (the picture is
// flat: 2 x c - c).
TEST(FilterSessions, UnsharpPreviewKeepsTheBlurForANewAmountAndBlursAgainForANewRadius) {
    test::TTestHost host;
    TDispatcher dispatcher;
    ASSERT_EQ(host.Image.AllocateGrey(23, 17, 72, 72, 16), 0);
    FillNoise(host.Image);
    TUnsharpSession session(host, dispatcher, UnsharpMessageBase);
    // Set before Show, so that messages posted by the session's threads reach HandleMessage from
    // the start.
    dispatcher.SetHandler([&](int message, std::uintptr_t) { session.HandleMessage(message); });
    ASSERT_TRUE(session.Show());
    auto pass = [&](const TUnsharpParams& params) {
        // The count is read before the request. Read afterwards, it could already include the new
        // pass, and the wait for a higher count would never end.
        const int done = session.PreviewThread()->PassesCompleted();
        session.RequestPreview(params);
        dispatcher.WaitUntil([&] { return session.PreviewThread()->PassesCompleted() > done; });
        std::vector<std::uint8_t> shown;
        // One byte of each three-byte screen pixel is enough to tell a flat grey picture from a
        // varied one.
        for (int y = 0; y < 17; ++y)
            for (int x = 0; x < 23; ++x)
                shown.push_back(host.Image.ScreenBitmap.Row(y)[3 * x]);
        return shown;
    };
    // Radius 3 with amount 0: the picture is discarded, the pass only makes the session blur the
    // noise once.
    pass({3, 0});
    TDataContainer& input = *session.PreviewThread()->Plane();
    // The middle of the display range keeps the flat picture away from black and white, where
    // clipping could hide differences.
    const float middle = (host.Image.DisplayMin + host.Image.DisplayMax) / 2;
    // The thread's input plane is overwritten directly, between passes: the last one has completed
    // and the next has not been requested. The session is not told, so only a fresh blur can
    // notice.
    std::fill(input.Data(), input.Data() + std::size_t{23} * 17, middle);
    auto flat = [](const std::vector<std::uint8_t>& v) {
        return std::all_of(v.begin(), v.end(), [&](std::uint8_t b) { return b == v[0]; });
    };
    EXPECT_FALSE(flat(pass({3, 2})));
    EXPECT_TRUE(flat(pass({4, 2})));
    session.Close(false);
    // The handler holds a reference to the session, which is destroyed before the dispatcher
    // because it was declared later.
    dispatcher.SetHandler(nullptr);
}

} // namespace
} // namespace qv
