// Each command's memory estimate against what a run really takes: the peak resident size of the
// process while the command runs over a 2048 x 2048 image, beyond what was resident before (the
// image and its screen bitmap), measured through the kernel's high-water mark.
#include "core/MemoryBudget.h"
#include "core/fimage.h"
#include "recipe/RecipeCodec.h"
#include "recipe/RecipeRuns.h"
#include "support/TempDir.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <malloc.h>
#include <string>

using namespace qv;

namespace {

// A line of /proc/self/status in bytes ("VmRSS", "VmHWM").
std::size_t StatusBytes(const std::string& key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, key.size() + 1, key + ":") == 0)
            return std::stoull(line.substr(key.size() + 1)) * 1024;
    return 0;
}

// The most resident memory work added to what was resident when it started. Freed heap memory
// is given back first, so the peak is the work's own.
std::size_t PeakOf(const std::function<void()>& work) {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    const std::size_t before = StatusBytes("VmRSS");
    work();
    const std::size_t peak = StatusBytes("VmHWM");
    return peak > before ? peak - before : 0;
}

// A frame with structure at every scale (stars, gradients, noise), as a camera gives.
void Fill(TFImage& image) {
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x) {
            const int v = (x * 37 + y * 101 + ((x * y) % 997) * 13) % 60000 + 1000;
            if (image.IsGrey)
                image.SetGrey16(x, y, v);
            else
                image.SetPixel48(x, y, {static_cast<std::uint16_t>(v),
                                        static_cast<std::uint16_t>((v * 7) % 65000),
                                        static_cast<std::uint16_t>((v * 13) % 65000)});
        }
    image.ComputeDisplayRange();
    image.UpdateBitmap();
}

void Make(TFImage& image, bool grey, int side) {
    ASSERT_EQ(grey ? image.AllocateGrey(side, side, 0, 0, 16)
                   : image.AllocateRGB(side, side, 0, 0, 48),
              0);
    Fill(image);
}

TRecipeStep Step(const std::string& line) {
    TRecipeStep step;
    std::string error;
    EXPECT_TRUE(ParseRecipeLine(line, step, error) && ReadStepInputs(step, error))
        << line << ": " << error;
    return step;
}

bool RunStep(const TRecipeStep& step, TFImage& image) {
    TRunContext context;
    context.Inputs = step.Inputs.get();
    return step.Command->Run(step.Values, image, TProgress(), context);
}

// A dark frame of the size for calibration.
std::string DarkFrame(const test::TTempDir& dir, int side) {
    TSilentSink sink;
    TFImage dark(sink);
    EXPECT_EQ(dark.AllocateGrey(side, side, 0, 0, 16), 0);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) dark.SetGrey16(x, y, (x + y) % 300);
    const std::string name = dir.File("dark.fits");
    EXPECT_EQ(dark.SaveFITS(name), 0);
    return name;
}

// One run of each command that changes the image, on a grey and (where it takes colour) a colour
// image.
std::vector<std::string> Lines(const std::string& dark) {
    return {"brightness-contrast 20:30",
            "gamma 0.8",
            "levels 1000:60000:0:65535",
            "curves red=0,10,128,200,255,255 green=0,0,100,150,255,255 blue=0,5,255,250",
            "hsi 30:20:10",
            "color-balance 10:-10:5",
            "histogram-equalization",
            "pixel-math multiply:1.5",
            "ddp 2000:100:1000:5",
            "median 5",
            "median 7:mean",
            "convolution kernel=0,0,0,0,0,0,1,2,1,0,0,2,4,2,0,0,1,2,1,0,0,0,0,0,0",
            "adaptive 100:2",
            "unsharp-mask 3:2",
            "fft-filter butterworth-lowpass:50:0:2",
            "fft-filter ideal-highpass:50:0.5:2",
            "homomorphic 50:0",
            "homomorphic 50:1",
            "wavelet weights=2,3,4,5,6",
            "lucy-richardson gaussian:2:2:3:yes",
            "van-cittert gaussian:2:2:3",
            "maximum-entropy gaussian:2:2:3",
            "resize 3000:2500:bicubic",
            "resize 1024:1024:bspline",
            "resize 4096:4096:nearest",
            "rotate 30",
            "calibrate dark=\"" + dark + "\""};
}

TEST(RecipeNeed, EstimatesMatchMeasuredPeaks) {
    constexpr int Side = 2048;
    constexpr double Slack = 2 << 20;
    test::TTempDir dir;
    const std::string dark = DarkFrame(dir, Side);
    for (const std::string& line : Lines(dark)) {
        const TRecipeStep step = Step(line);
        ASSERT_NE(step.Command, nullptr) << line;
        for (const bool grey : {true, false}) {
            if ((grey && step.Command->ColourOnly) || (!grey && step.Command->GreyOnly)) continue;
            SCOPED_TRACE(line + (grey ? " on grey" : " on colour"));
            TSilentSink sink;
            {
                // Threads, tables and twiddles made once for the program are not the command's.
                TFImage warm(sink);
                Make(warm, grey, 64);
                RunStep(step, warm);
            }
            TFImage image(sink);
            Make(image, grey, Side);
            const TImageFacts before = FactsOf(image);
            bool done = false;
            const std::size_t peak = PeakOf([&] { done = RunStep(step, image); });
            ASSERT_TRUE(done);
            const double need = static_cast<double>(step.Command->Need(step.Values, before));
            std::printf("%-64s need %7.1f MB, peak %7.1f MB\n",
                        (line + (grey ? " grey" : " colour")).c_str(), need / 1048576.0,
                        peak / 1048576.0);
            // A quarter either way, and a few pages of heap and stacks beside small needs.
            EXPECT_NEAR(need, static_cast<double>(peak), 0.25 * peak + Slack);
        }
    }
}

} // namespace
