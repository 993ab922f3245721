// The tone and colour commands' entry points cancelled, before the first row and part-way: each
// returns false and leaves every sample of its planes as it was.
#include "support/ToneImages.h"
#include "tone/ColBalance.h"
#include "tone/Curves.h"
#include "tone/HSI.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

using namespace qv;
using namespace qv::test;

namespace {

using TRun = std::function<bool(const TImageFacts&, TPlanes, const TProgress&)>;

TEST(ToneCommands, ACancelledRunLeavesEverySampleUnchanged) {
    // An identity curve would leave the colour planes as they were, so this one moves the middle
    // levels, such as 100 to 180, while keeping both ends.
    const TCurve raised{{0, 0}, {100, 180}, {255, 255}};
    const struct {
        const char* what;
        TImageKind kind;
        TRun run;
    } cases[] = {
        {"curves, colour", TImageKind::RGB48,
         [&](auto f, auto p, auto& g) {
             return RunCurves({{raised, raised, raised}}, f, p, g);
         }},
        {"curves, 16-bit grey", TImageKind::Grey16,
         [&](auto f, auto p, auto& g) {
             return RunCurves({{raised, raised, raised}}, f, p, g);
         }},
        {"curves, float grey", TImageKind::Grey32,
         [&](auto f, auto p, auto& g) {
             return RunCurves({{raised, raised, raised}}, f, p, g);
         }},
        {"hue, saturation and lightness", TImageKind::RGB24,
         [](auto f, auto p, auto& g) {
             return RunHSI({30, 20, 10}, f, p, g);
         }},
        {"colour balance", TImageKind::RGB48,
         [](auto f, auto p, auto& g) {
             return RunColBalance({10, 20, -30}, f, p, g);
         }},
    };
    for (const auto& c : cases) {
        // Tall enough for the rows to run in many strips.
        TRecordingSink sink;
        TFImage image{sink};
        std::vector<float> samples;
        // 211 is odd, so the values run through all 256 levels before repeating at i = 256: 0,
        // 211, 166, 121 and so on.
        for (int i = 0; i < 3 * 97; ++i)
            samples.push_back(static_cast<float>(i * 211 % 256));
        MakeImage(image, c.kind, 97, 700, samples);
        for (const int polls : {0, 3}) {
            SCOPED_TRACE(std::string(c.what) + ", cancelled after " + std::to_string(polls));
            // Filled anew for each poll count, because the uncancelled run at the end of the
            // previous pass has changed its planes.
            TImagePlanes planes(image);
            const std::vector<float> before = planes.Samples();
            std::atomic<int> asked{0};
            // fetch_add returns the count before adding. With polls at 0 the first query already
            // cancels; at 3 the queries see 0, 1 and 2 and go on, the fourth sees 3 and cancels,
            // and every later one does too.
            const TProgress progress([](int) {}, [&] { return asked.fetch_add(1) >= polls; });
            EXPECT_FALSE(c.run(FactsOf(image), planes.Planes(), progress));
            EXPECT_EQ(planes.Samples(), before);
            // Uncancelled, the same run changes the planes.
            EXPECT_TRUE(c.run(FactsOf(image), planes.Planes(), TProgress()));
            // Without this, a command that changes nothing would pass the equality check above.
            EXPECT_NE(planes.Samples(), before);
        }
    }
}

} // namespace
