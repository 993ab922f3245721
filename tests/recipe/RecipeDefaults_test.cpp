// A bare recipe line does what the command's untouched dialog does: for every command, the line
// with no fields and the full line of the dialog's starting record (taken from the command's own
// defaults function, not from the recipe table) give the same samples on a small grey and colour
// frame. And the faults a bare line once had: DDP turning the frame black, the custom filter
// sharpening, the adaptive filter working with a standard deviation of 0.
#include "adjust/BriConTables.h"
#include "adjust/DDP.h"
#include "adjust/Gamma.h"
#include "adjust/HistEqCommand.h"
#include "adjust/Levels.h"
#include "adjust/PixelMath.h"
#include "core/fimage.h"
#include "deconv/Deconvolution.h"
#include "filters/ConvFilter.h"
#include "filters/DWMTMFilter.h"
#include "filters/FFTFilter.h"
#include "filters/HomFilter.h"
#include "filters/MedianFilter.h"
#include "filters/UnsharpMask.h"
#include "geometry/Resize.h"
#include "geometry/Rotate.h"
#include "recipe/RecipeTyped.h"
#include "support/ImageSamples.h"
#include "tone/ColBalance.h"
#include "tone/Curves.h"
#include "tone/HSI.h"
#include "wavelets/WaveletSharpen.h"

#include <functional>
#include <gtest/gtest.h>
#include <set>

using namespace qv;
using qv::test::Samples;

namespace {

// A sky of 1000 with a gradient, noise-like texture and a star: every command changes it.
void Frame(TFImage& image, bool grey) {
    ASSERT_EQ(grey ? image.AllocateGrey(24, 16, 0, 0, 16) : image.AllocateRGB(24, 16, 0, 0, 24), 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) {
            const int dx = x - 9, dy = y - 7;
            const int star = dx * dx + dy * dy < 5 ? 9000 / (1 + dx * dx + dy * dy) : 0;
            const int v = 1000 + 40 * x + 25 * y + (x * 37 + y * 101) % 300 + star;
            if (grey)
                image.SetGrey16(x, y, v);
            else
                image.SetPixel24(
                    x, y, static_cast<std::uint32_t>((v / 60) << 16 | (v / 50) << 8 | v / 45));
        }
    image.ComputeDisplayRange();
}

// The frame after the line, or an error text.
std::string After(const std::string& line, bool grey) {
    TRecipeStep step;
    std::string error;
    if (!ParseRecipeLine(line, step, error)) return "error: " + error;
    TSilentSink sink;
    TFImage image(sink);
    Frame(image, grey);
    TRunContext context;
    if (!step.Command->Run(step.Values, image, TProgress(), context))
        return "failed: " + context.Error;
    return Samples(image);
}

std::string Unchanged(bool grey) {
    TSilentSink sink;
    TFImage image(sink);
    Frame(image, grey);
    return Samples(image);
}

// The full line of the dialog's starting record on the frame, as the window records it.
using TDialogLine = std::function<std::string(const TImageFacts&)>;
template <class P> TDialogLine Start(std::string_view action, P (*defaults)(const TImageFacts&)) {
    return [action, defaults](const TImageFacts& facts) {
        return RecipeLineFor(action, defaults(facts));
    };
}
template <class P> TDialogLine Start(std::string_view action, P record = {}) {
    return [action, record](const TImageFacts&) { return RecipeLineFor(action, record); };
}

struct TCase {
    const char* Name;
    TDialogLine DialogLine;
};

const TCase Cases[] = {
    {"brightness-contrast", Start<TBriConParams>("acnProcessBriCon")},
    {"gamma", Start<TGammaParams>("acnProcessGamma")},
    {"levels", Start("acnProcessLevels", &LevelsDefaults)},
    {"curves", Start<TCurvesParams>("acnProcessCurves")},
    {"hsi", Start<THSIParams>("acnProcessHSI")},
    {"color-balance", Start<TColBalanceParams>("acnProcessColBalance")},
    {"histogram-equalization", Start<THistEqParams>("acnProcessHistEq")},
    {"pixel-math", Start<TPixelMathParams>("acnProcessPixelMath")},
    {"ddp", Start("acnProcessDDP", &DDPDefaults)},
    {"median", Start<TMedianParams>("acnProcessMedian")},
    {"convolution", Start<TConvolutionParams>("acnProcessConvolutionFilter")},
    {"custom-filter", Start("acnProcessCustomFilter", CustomFilterDefaults())},
    {"adaptive", Start("acnProcessAdaptive", &DWMTMDefaults)},
    {"unsharp-mask", Start<TUnsharpParams>("acnProcessUnsharpMask")},
    {"fft-filter", Start<TFFTFilterParams>("acnProcessFFTFilter")},
    {"homomorphic", Start<THomFilterParams>("acnProcessHomFilter")},
    {"wavelet", Start<TWaveletParams>("acnProcessWavelet")},
    {"maximum-entropy", Start("acnProcessMaxExt", DeconvDefaults(TDeconvMethod::MaximumEntropy))},
    {"lucy-richardson",
     Start("acnProcessLucyRichardson", DeconvDefaults(TDeconvMethod::LucyRichardson))},
    {"van-cittert", Start("acnProcessVanCittert", DeconvDefaults(TDeconvMethod::VanCittert))},
    {"resize", Start("acnImageResize", &ResizeDefaults)},
    {"rotate", Start<TRotateParams>("acnImageRotate")},
};

TEST(RecipeDefaults, ABareLineGivesTheUntouchedDialogsImage) {
    std::set<std::string_view> covered;
    for (const TCase& c : Cases) {
        const TRecipeCommand* command = FindRecipeCommand(c.Name);
        ASSERT_NE(command, nullptr) << c.Name;
        covered.insert(command->Name);
        for (bool grey : {true, false}) {
            if ((grey && command->ColourOnly) || (!grey && command->GreyOnly)) continue;
            TSilentSink sink;
            TFImage frame(sink);
            Frame(frame, grey);
            const std::string dialogLine = c.DialogLine(FactsOf(frame));
            SCOPED_TRACE(dialogLine + (grey ? " on grey" : " on colour"));
            ASSERT_FALSE(dialogLine.empty());
            const std::string bare = After(c.Name, grey);
            EXPECT_EQ(bare.rfind("error", 0), std::string::npos) << bare;
            EXPECT_EQ(bare.rfind("failed", 0), std::string::npos) << bare;
            EXPECT_TRUE(bare == After(dialogLine, grey)) << "the samples differ";
        }
    }
    // Calibration has no starting frames: a bare line is refused (RecipeCodec_test).
    for (const auto& command : RecipeCommands())
        EXPECT_TRUE(covered.count(command->Name) || command->Name == "calibrate") << command->Name;
}

// The largest stored sample of a 16-bit grey or 24-bit colour frame.
int Brightest(const std::string& samples) {
    const std::string data = samples.substr(samples.find(':') + 1);
    int top = 0;
    for (std::size_t i = 0; i < data.size(); ++i)
        top = std::max(top, static_cast<int>(static_cast<unsigned char>(data[i])));
    return top;
}

TEST(RecipeDefaults, BareLinesThatOnceSpoiledTheImageDoWhatTheDialogDoes) {
    for (bool grey : {true, false}) {
        SCOPED_TRACE(grey ? "grey" : "colour");
        // DDP at the dialog's mid-level and scale keeps the picture.
        EXPECT_GT(Brightest(After("ddp", grey)), 100);
        EXPECT_GT(Brightest(After("ddp edge=5", grey)), 100);
        // The custom filter's empty grid, bare or written out, is the identity.
        EXPECT_TRUE(After("custom-filter", grey) == Unchanged(grey));
        EXPECT_TRUE(After("custom-filter kernel=0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0",
                          grey) == Unchanged(grey));
        // The adaptive filter works with the dialog's standard deviation, not 0.
        EXPECT_FALSE(After("adaptive", grey) == After("adaptive std-dev=0", grey));
    }
}

} // namespace
