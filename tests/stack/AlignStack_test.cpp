// Align and Stack over real FITS frames in a temporary folder: known drifts of a synthetic star
// field recovered and followed, the stack against a plain computation over the planted offsets,
// the frames that are left out and why, the run's refusals, and more than 512 frames.
#include "StackFixtures.h"
#include "core/fimage.h"
#include "stack/AlignStack.h"
#include "support/TempDir.h"

#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

// The field is 400 pixels square, so a 300-pixel window placed at 50 has 50 pixels of field on
// each side: 50 + 300 + 50. Planted drifts have to stay within that margin.
constexpr int Side = 300, Margin = 50;

// Built on the first call and shared by the tests after that. The seed is fixed, so the stars are
// the same on each run.
const TStarField& Field() {
    static const TStarField field = [] {
        TStarFieldParams params;
        params.Width = params.Height = 400;
        params.Seed = 11;
        params.StarCount = 60;
        return MakeStarField(params);
    }();
    return field;
}

// Names and Words run in parallel: Words[k] holds the samples written to Names[k], so a test can
// compute the expected stack without reading the files back.
struct TShiftedFrames {
    TTempDir Dir;
    std::vector<std::string> Names;
    std::vector<std::vector<std::uint16_t>> Words;
    // Frame k's stars sit Planted[k] from their place in the reference (frame 0).
    explicit TShiftedFrames(const std::vector<std::pair<int, int>>& planted) {
        for (std::size_t k = 0; k < planted.size(); ++k) {
            Names.push_back(Dir.File("frame" + std::to_string(k) + ".fts"));
            Words.push_back(FieldWindow(Field(), Margin, Margin, Side, Side, planted[k].first,
                                        planted[k].second));
            WriteWords(Names.back(), Side, Side, Words.back());
        }
    }
};

TStackParams Method(TStackMethod method) {
    TStackParams params;
    params.Method = method;
    return params;
}

} // namespace

TEST(AlignStack, DriftIsFollowedAndTheMeanMatchesAPlainComputation) {
    const std::vector<std::pair<int, int>> planted = {{0, 0}, {3, 2}, {5, 4}, {4, 7}, {-6, -3}};
    TShiftedFrames frames(planted);
    // Frames that do not match the reference: named before any work and left out.
    std::vector<std::string> names = frames.Names;
    // Placed between frame1 and frame2, so the drift has to be carried across a frame that is left
    // out. The list then holds small at index 2, float at 6 and missing at 7, the indexes the
    // expected message uses.
    names.insert(names.begin() + 2, frames.Dir.File("small.fts"));
    WriteWords(names[2], 200, 200, FieldWindow(Field(), 0, 0, 200, 200));
    names.push_back(frames.Dir.File("float.fts"));
    // The size matches the reference here, so only the sample kind can rule this frame out.
    WriteFloats(names.back(), Side, Side, std::vector<float>(Side * Side, 1000.0f));
    names.push_back(frames.Dir.File("missing.fts"));

    TRecordingSink sink;
    TStackResult result;
    std::vector<std::string> statuses;
    TStackObserver observer{[&](const std::string& s) { statuses.push_back(s); }, {}};
    ASSERT_EQ(AlignAndStack(sink, names, 150, 150, Method(TStackMethod::Mean), result, TProgress(),
                            observer),
              TStackOutcome::Stacked);
    // One message covers all three frames, in list order, rather than one for each.
    ASSERT_EQ(sink.Texts().size(), 1u);
    EXPECT_EQ(sink.Texts()[0],
              "These frames are not the reference image's size or kind and will be left out of "
              "the stack:\n" +
                  names[2] + ": 200 x 200, not 300 x 300\n" + names[6] +
                  ": 32-bit float grey, not 16-bit grey\n" + names[7] + ": it cannot be read");
    // The first status names frame1 because frame0 is the reference and is not aligned to
    // anything.
    EXPECT_EQ(statuses.front(), "Aligning Image: frame1.fts");
    EXPECT_EQ(statuses.back(), "Stacking Images: 100%");

    // Each frame's shift is its drift since the one before; their sums are the planted ones.
    std::vector<std::pair<int, int>> found;
    int ox = 0, oy = 0;
    // From (3,2) to (5,4) the recorded shift is (2,2), and the running sum gives back (5,4). A
    // skipped entry's shift is added too, so the sums only come out right if skipped entries add
    // no drift of their own.
    for (const TStackShift& shift : result.Shifts) {
        ox += shift.Dx;
        oy += shift.Dy;
        if (!shift.Skipped) found.emplace_back(ox, oy);
    }
    EXPECT_EQ(found, planted);

    const int n = static_cast<int>(planted.size());
    for (int i = 0; i < Side; ++i)
        for (int j = 0; j < Side; ++j) {
            float sum = 0;
            for (int k = 0; k < n; ++k) {
                const int x = j + planted[k].first, y = i + planted[k].second;
                // A frame that does not cover the pixel adds nothing, yet the sum is still divided
                // by all five. At j = 298 frame 1 would be read at x = 301, so it is left out and
                // that border pixel comes out darker.
                if (x >= 0 && x < Side && y >= 0 && y < Side) sum += frames.Words[k][y * Side + x];
            }
            // Exact equality is fair: five 16-bit words add up to at most 327675, which a float
            // holds exactly, so the order of adding cannot matter.
            ASSERT_EQ(result.Plane->GetValue(j, i), sum / n) << j << "," << i;
        }
}

TEST(AlignStack, NoObjectAndRegionsOutsideTheFrames) {
    TShiftedFrames frames({{0, 0}, {3, 0}, {3, 0}, {3, 0}});
    const std::string boundary = "The alignment sample area is outside the boundaries of the "
                                 "reference image.  Please select an object to track closer to "
                                 "the center of the image.";
    // The sample area reaches 64 pixels from the point and the last index is 299. So 63 fails on
    // the left (63 - 64 = -1) and 236 fails at the bottom (236 + 64 = 300), while 235 just fits.
    const struct {
        int X, Y;
        TStackOutcome Outcome;
        std::string Text;
    } cases[] = {
        {0, 0, TStackOutcome::NoObject, "Please click on an object to track."},
        {63, 150, TStackOutcome::NoObject, boundary},
        {150, 236, TStackOutcome::NoObject, boundary},
        // 235 + 64 fits the reference; the first frame moves the point to 238, past the others.
        {235, 150, TStackOutcome::Stacked,
         "The alignment sample area is outside the boundaries of this image: " + frames.Names[2] +
             ".  Please select an object to track that is closer to the center of the image."},
    };
    for (const auto& c : cases) {
        TRecordingSink sink;
        TStackResult result;
        EXPECT_EQ(AlignAndStack(sink, frames.Names, c.X, c.Y, Method(TStackMethod::Add), result,
                                TProgress()),
                  c.Outcome)
            << c.X << "," << c.Y;
        ASSERT_FALSE(sink.Texts().empty());
        EXPECT_EQ(sink.Texts()[0], c.Text);
    }
    // The last case again, for its shifts. Frame 1 is still sampled at 235 and gives Dx 3; the
    // point is then 238, and 238 + 64 = 302 is past the edge, so frames 2 and 3 are skipped with
    // one message each.
    TRecordingSink sink;
    TStackResult result;
    AlignAndStack(sink, frames.Names, 235, 150, Method(TStackMethod::Add), result, TProgress());
    ASSERT_EQ(result.Shifts.size(), 4u);
    EXPECT_EQ(result.Shifts[1].Dx, 3);
    EXPECT_TRUE(result.Shifts[2].Skipped);
    EXPECT_TRUE(result.Shifts[3].Skipped);
    EXPECT_EQ(sink.Texts().size(), 2u);
}

TEST(AlignStack, MoreThan512FramesAreAllAdded) {
    TTempDir dir;
    // At 65 the sample area spans 1 to 129, which just fits a side of 130. 513 is one frame more
    // than 512.
    constexpr int S = 130, Count = 513;
    const std::vector<std::uint16_t> words = FieldWindow(Field(), 100, 100, S, S);
    std::vector<std::string> names;
    // One file written, the others copies: the writer makes each file safe on disk, slowly.
    for (int k = 0; k < Count; ++k) {
        names.push_back(dir.File("f" + std::to_string(k) + ".fts"));
        if (k == 0)
            WriteWords(names.back(), S, S, words);
        else
            std::filesystem::copy_file(names[0], names.back());
    }
    TRecordingSink sink;
    TStackResult result;
    ASSERT_EQ(AlignAndStack(sink, names, 65, 65, Method(TStackMethod::Add), result, TProgress()),
              TStackOutcome::Stacked);
    EXPECT_TRUE(sink.Texts().empty());
    // The copies are identical, so no drift arises and each pixel is covered by all 513 frames.
    // Float sums stay exact up to 2^24, which here means words up to 32704.
    for (int i = 0; i < S; ++i)
        for (int j = 0; j < S; ++j)
            ASSERT_EQ(result.Plane->GetValue(j, i), static_cast<float>(Count) * words[i * S + j]);
    // A 16-bit Add of many frames saturates.
    TFImage image(sink);
    ASSERT_EQ(StackToImage(result, image), 0);
    EXPECT_EQ(image.Kind(), TImageKind::Grey16);
    // A word of 128 is already enough to reach the limit: 513 * 128 = 65664.
    EXPECT_EQ(image.GetGrey16(10, 10), 65535);
}

TEST(AlignStack, MemoryIsCountedBeforeTheRunAndCancelStops) {
    TShiftedFrames frames({{0, 0}, {1, 1}, {2, 2}});
    const TFrameSurvey survey = SurveyFrames(frames.Names);
    // Two bytes a sample for each of the three frames, plus 12 bytes a pixel once: 540000 +
    // 1080000 = 1620000.
    EXPECT_EQ(survey.BytesNeeded, 3u * Side * Side * 2 + Side * Side * 12);
    // A budget of exactly the bytes needed is accepted.
    EXPECT_EQ(MemoryRefusal(survey, survey.BytesNeeded), "");
    EXPECT_EQ(MemoryRefusal(survey, 1 << 20),
              "Stacking 3 frames of 300 x 300 needs 2 MB of memory, but only 1 MB are available. "
              "Stack fewer frames at a time.");
    TRecordingSink sink;
    TStackResult result;
    // The flag is set before the run starts, so the outcome does not depend on timing.
    const std::atomic<bool> stop{true};
    EXPECT_EQ(AlignAndStack(sink, frames.Names, 150, 150, Method(TStackMethod::Median), result,
                            TProgress({}, &stop)),
              TStackOutcome::Cancelled);
    EXPECT_FALSE(result.Plane);
}
