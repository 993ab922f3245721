// The table of every command a recipe can name: one description per parameter record, in the
// order of the Process menu, then the Image menu's size changes and calibration. Each names the
// defaults its dialog starts with (the record's own unless a function of the image is given),
// which fill the fields a line leaves out.
#include "RecipeRuns.h"
#include "RecipeTyped.h"
#include "adjust/BriConTables.h"
#include "adjust/BriConThreads.h"
#include "adjust/DDP.h"
#include "adjust/Gamma.h"
#include "adjust/HistEqCommand.h"
#include "adjust/Levels.h"
#include "adjust/PixelMath.h"
#include "core/ParallelRows.h"
#include "core/ThreadHelper.h"
#include "core/fileio.h"
#include "deconv/Deconvolution.h"
#include "filters/ConvCommand.h"
#include "filters/DWMTMCommand.h"
#include "filters/FFTFilter.h"
#include "filters/FrequencyCommand.h"
#include "filters/HomFilter.h"
#include "filters/MedianCommand.h"
#include "filters/UnsharpCommand.h"
#include "filters/UnsharpMask.h"
#include "fourier/TransformLimit.h"
#include "geometry/Resize.h"
#include "geometry/Rotate.h"
#include "geometry/SizeChange.h"
#include "measure/Statistics.h"
#include "stack/Calibrate.h"
#include "tone/ColBalance.h"
#include "tone/Curves.h"
#include "tone/HSI.h"
#include "wavelets/WaveletLayers.h"
#include "wavelets/WaveletSharpen.h"

#include <cfloat>
#include <filesystem>
#include <tuple>

namespace qv {

namespace {

// The bound for fields with no narrower limit than single precision itself: 1e39 is refused, as it
// lies beyond about 3.4e38.
constexpr double Any = FLT_MAX;

// Builds the typed command for one parameter record and returns it as the common base, so that one
// table can hold them all. The arguments go on unchanged to the constructor of TTypedCommand, so
// their order is the constructor's: name, action, fields, run, need, then check and defaults where
// given.
template <class P, class... A> std::unique_ptr<TRecipeCommand> Command(A&&... args) {
    return std::make_unique<TTypedCommand<P>>(std::forward<A>(args)...);
}

// A command on the adjustment framework: its run and its need both from the process it makes.
template <class P, TMakeProcess<P> Make>
std::unique_ptr<TRecipeCommand> PlaneCommand(std::string_view name, std::string_view action,
                                             std::vector<TField<P>> fields,
                                             typename TTypedCommand<P>::TCheck check = {},
                                             typename TTypedCommand<P>::TDefaults defaults = {}) {
    // Run and need are instantiated with the same Make, so the memory asked for belongs to the
    // very process that will run. A new command passes its Make function once and cannot pair the
    // two wrongly.
    return Command<P>(name, action, std::move(fields), RunPlaneCommand<P, Make>,
                      CommandNeed<P, Make>, std::move(check), std::move(defaults));
}

// A command through the Fourier transform: an image beyond the transform's longest side is
// refused with the limit named. Its need is then nothing, so that the memory check lets the run
// say why rather than ask for the memory of an impossible run.
template <class P>
std::unique_ptr<TRecipeCommand>
TransformCommand(std::string_view name, std::string_view action, std::vector<TField<P>> fields,
                 typename TTypedCommand<P>::TRun run, typename TTypedCommand<P>::TNeed need,
                 typename TTypedCommand<P>::TDefaults defaults = {}) {
    // The lambdas hold copies of run and need because they live on in the table after this
    // function has returned.
    return Command<P>(
        name, action, std::move(fields),
        [run](const P& params, TFImage& image, const TProgress& progress, TRunContext& context) {
            // Tested before run sees the image, so a refused image keeps its pixels and the caller
            // finds the reason in the context.
            if (!FitsTransform(image.Width, image.Height)) {
                context.Error = TransformLimitReason();
                return false;
            }
            return run(params, image, progress, context);
        },
        [need](const P& params, const TImageFacts& facts) {
            return FitsTransform(facts.Width, facts.Height) ? need(params, facts) : 0;
        },
        typename TTypedCommand<P>::TCheck{}, std::move(defaults));
}

// IsValid is picked by the type of the record, so a record used here needs its own overload. It
// answers only yes or no, and text supplies the words for the message.
template <class P> std::string Invalid(const P& params, const char* text) {
    return IsValid(params) ? std::string() : std::string(text);
}

// Brightness and contrast rewrite the image's own pixels through tables made from its mean level,
// as the dialog's apply thread does; a grey image's display range then follows its new data.
bool RunBriCon(const TBriConParams& params, TFImage& image, const TProgress& progress,
               TRunContext&) {
    TSilentSink quiet;
    // The mean level must be measured before the loop below starts to rewrite the pixels, because
    // the tables depend on it. They are built once and used for each row.
    const auto setup = BuildBriConSetup(params, FactsOf(image), MeanLevel(image, quiet));
    const TPixelRows pixels = PixelRowsOf(image);
    const int height = static_cast<int>(pixels.Rows.size());
    // The range given to a worker is half open, from first up to but not including last. Each row
    // is changed by itself, so the bands may finish in any order.
    ParallelRows(height, image.Width, HardwareThreads(), [&](int first, int last) {
        for (int y = first; y < last; ++y)
            BriConApplyRow(*setup, pixels.Rows[y]);
    });
    // Progress goes to its end in one step after the rows are done. Nothing here asks whether the
    // run was cancelled, and there is no path that returns false.
    progress.Set(1);
    if (image.IsGrey) image.ComputeDisplayRange();
    return true;
}

// Resize and rotate: the new pixels from the image's planes, then the image takes their size.
bool RunSizeChange(const TSizeChange& change, TFImage& image, const TProgress& progress) {
    // The change decides the new size from the old one, so this function serves resize and rotate
    // alike.
    const auto [width, height] = change.Size(image.Width, image.Height);
    TFImage result(image.Messages());
    {
        // The block ends the life of the working planes before the image takes the new pixels. The
        // conditions run in order and stop at the first failure: planes read, result allocated,
        // result filled. Until then only the separate result has been written, so a failure or a
        // cancelled fill returns with the image still at its old size.
        TImagePlanes planes(FactsOf(image));
        if (!ReadPlanes(image, planes) || !AllocateLike(image, width, height, result) ||
            !FillResized(result, planes.Planes(), change, progress))
            return false;
    }
    TakeResizedPixels(image, result);
    return true;
}

// The display range is computed again only after a successful run, since a failed one returns
// before it.
bool RunDeconvolution(TDeconvMethod method, const TDeconvParams& params, TFImage& image,
                      const TProgress& progress) {
    if (!DeconvolveImage(method, params, image, progress)) return false;
    image.ComputeDisplayRange();
    return true;
}

// Wavelets: the layers decomposed from the image, as the dialog does when it opens.
bool RunWavelets(TWaveletParams params, TFImage& image, const TProgress& progress, TRunContext&) {
    // The parameters come by value because the layers are attached to this copy; the record in the
    // recipe stays free of data from one image and can serve the next.
    const TImageFacts facts = FactsOf(image);
    TImagePlanes planes(facts);
    auto layers =
        std::make_shared<TWaveletLayers>(facts.Width, facts.Height, facts.IsGrey() ? 1 : 3);
    // Both steps can fail and both come before any change to the image.
    if (!layers->Allocate() || !ReadPlanes(image, planes)) return false;
    // A grey image has its samples in the Grey plane, a colour one in Colour, which matches the 1
    // or 3 channels the layers were made for.
    const float* samples = planes.Grey ? planes.Grey->Data() : planes.Colour->Data();
    // Decomposing fills the first half of the progress and sharpening the second, so the two
    // stages must go on covering 0 to 1 without a gap.
    if (!DecomposeWavelets(samples, *layers, progress.Stage(0, 0.5))) return false;
    // The layers are moved, so the local pointer is empty from here on. This has to come after the
    // decomposition that fills them.
    params.Layers = std::move(layers);
    if (!RunWaveletSharpen(params, facts, planes.Planes(), progress.Stage(0.5, 1))) return false;
    // The image itself is written only here, after the last step that can fail or be cancelled.
    WriteBack(image, planes);
    return true;
}

// A curve as its points' input and output levels, pair after pair.
TField<TCurvesParams> CurveField(std::string_view key, int channel) {
    // The levels 0 ... 255 bound inputs and outputs alike, and Step 2 refuses a list whose last
    // point has no output. For example, red=0,0,128,140,255,255 makes three points, the middle one
    // taking input 128 to output 140.
    TFieldRule rule{key, TFieldKind::List, 0, 255};
    rule.EntryKind = TFieldKind::Integer;
    rule.Step = 2;
    return {rule,
            [channel](const TCurvesParams& p) {
                TFieldValue value;
                for (const TCurvePoint& point : p.Curves[channel])
                    value.insert(value.end(), {double(point.Input), double(point.Output)});
                return value;
            },
            [channel](TCurvesParams& p, const TFieldValue& v) {
                // The points already in the record go first; otherwise the new ones would be added
                // behind the old curve.
                p.Curves[channel].clear();
                // The bound i + 1 keeps the loop within the list even for an odd count. The
                // conversions to int lose nothing for parsed values, because the entries have been
                // checked to be whole numbers.
                for (std::size_t i = 0; i + 1 < v.size(); i += 2)
                    p.Curves[channel].push_back({int(v[i]), int(v[i + 1])});
            }};
}

// Points may share an input, as the editor lets nodes be dragged onto one column.
std::string CurveProblem(const TCurvesParams& params) {
    // All the curves of the record are checked, whether a line gave them or not. Inputs 0, 128,
    // 128, 255 pass, since only a fall is refused; 0, 128, 100 fails at the third point. A curve
    // of fewer than two points is caught before neighbours are compared.
    for (const TCurve& curve : params.Curves) {
        if (curve.size() < 2) return "a curve needs at least two points";
        for (std::size_t i = 1; i < curve.size(); ++i)
            if (curve[i].Input < curve[i - 1].Input)
                return "a curve's inputs must not fall from point to point";
    }
    return {};
}

// The 25 weights as the custom filter's grid takes them: all zero is the identity.
TField<TConvolutionParams> KernelField() {
    TField<TConvolutionParams> field = List("kernel", &TConvolutionParams::Kernel, -16383, 16383);
    // The capture copies the old setter before the assignment replaces it, so the new one calls
    // the plain list setter and not itself. The weights are stored first and then put through
    // AssembleKernel in place.
    field.Set = [set = field.Set](TConvolutionParams& p, const TFieldValue& v) {
        set(p, v);
        p.Kernel = AssembleKernel(p.Kernel);
    };
    return field;
}

// The fields shared by the deconvolution commands. Kind, Sigma and Beta sit inside the nested PSF
// record, which a pointer to a member of TDeconvParams cannot reach, so lambdas return references
// to them. The order here is that of the compact form: van-cittert gaussian:2:3:50:yes sets size
// 2, wing 3, 50 iterations and aggressive.
std::vector<TField<TDeconvParams>> DeconvFields() {
    return {Choice<TDeconvParams>("psf", {"gaussian", "exponential", "cauchy", "moffat"},
                                  [](TDeconvParams& p) -> TPSFKind& { return p.PSF.Kind; }),
            Number<TDeconvParams>("size", 0.1, 100,
                                  [](TDeconvParams& p) -> float& { return p.PSF.Sigma; }),
            Number<TDeconvParams>("wing", 0.1, 100,
                                  [](TDeconvParams& p) -> float& { return p.PSF.Beta; }),
            Number("iterations", &TDeconvParams::Iterations, 1, 1000),
            Flag("aggressive", &TDeconvParams::Aggressive)};
}

// Taking the method as a template argument gives each method a plain function with the signature a
// command's run must have.
template <TDeconvMethod Method>
bool RunMethodOnImage(const TDeconvParams& params, TFImage& image, const TProgress& progress,
                      TRunContext&) {
    return RunDeconvolution(Method, params, image, progress);
}

// The need follows from the method, the image's size and whether it has colour; the settings,
// iterations included, do not enter into it.
template <TDeconvMethod Method>
std::size_t MethodNeed(const TDeconvParams&, const TImageFacts& facts) {
    return DeconvNeed(Method, facts.Width, facts.Height, !facts.IsGrey());
}

// Each method's dialog starts with its own PSF size.
template <TDeconvMethod Method>
std::unique_ptr<TRecipeCommand> DeconvCommand(std::string_view name, std::string_view action) {
    // Built through TransformCommand, so an image too large for the transform is refused before
    // the deconvolution starts.
    return TransformCommand<TDeconvParams>(
        name, action, DeconvFields(), RunMethodOnImage<Method>, MethodNeed<Method>,
        [](const TImageFacts&) { return DeconvDefaults(Method); });
}

// Calibration frames, read once for a run and shared by its images.
struct TCalibrationInputs final : TStepInputs {
    // Filled while the recipe is read and only read from after that, since the images of a run
    // share it.
    TCalibrationFrames Frames;
    // Stays 1 when there is no flat frame. With one, the mean is taken once at reading instead of
    // again for each image.
    float FlatMean = 1;
};

// Gives the frames the record asks for, or null with the reason in error. First each name is
// checked, then the frames are loaded together, then the mean of the flat is taken.
std::shared_ptr<const TStepInputs> ReadCalibrationFrames(const TCalibrateParams& params,
                                                         std::string& error) {
    // Looked at before any is opened: a FIFO among them would hold the run for ever. One that is
    // missing is left to the reading, which says so.
    const std::tuple<bool, const std::string&, const char*> frames[] = {
        {params.Dark, params.DarkFile, "dark"},
        {params.Bias, params.BiasFile, "bias"},
        {params.Flat, params.FlatFile, "flat"}};
    for (const auto& [used, file, name] : frames) {
        // With an error code exists does not throw; a lookup that fails counts as not present and
        // is left to the loading below.
        std::error_code missing;
        // A frame that is not used is not looked up at all, so its file name does not matter.
        const bool present = used && std::filesystem::exists(file, missing);
        if (const std::string reason = present ? UnreadableFileReason(file) : std::string();
            !reason.empty()) {
            error =
                std::string("The ") + name + " frame cannot be read: " + file + " (" + reason + ")";
            return nullptr;
        }
    }
    // Collects the messages of the loading, as there is no window to show them. When loading fails
    // the last one becomes the error, with a general text in case none was given.
    TRecordingSink sink;
    auto inputs = std::make_shared<TCalibrationInputs>();
    if (LoadCalibrationFrames(sink, params, 0, 0, inputs->Frames)) {
        if (inputs->Frames.Flat) inputs->FlatMean = FlatMean(*inputs->Frames.Flat);
        return inputs;
    }
    error = sink.Texts().empty() ? "the frames cannot be read" : sink.Texts().back();
    return nullptr;
}

// As the dialog's OK: the samples calibrated, then the display range over them.
bool RunCalibrate(const TCalibrateParams&, TFImage& image, const TProgress& progress,
                  TRunContext& context) {
    // Needs the inputs that ReadCalibrationFrames made for this command: the pointer is followed
    // without a test and the cast is not checked. A step from ParseRecipe has none until
    // ReadStepInputs has run on it.
    const auto& calibration = static_cast<const TCalibrationInputs&>(*context.Inputs);
    // The returned text is empty on success, so the context carries either the reason for a
    // failure or nothing.
    context.Error = CalibrateImage(image, calibration.Frames, calibration.FlatMean);
    progress.Set(1);
    if (!context.Error.empty()) return false;
    image.ComputeDisplayRange();
    return true;
}

// Within an entry, the order of the fields is the order of values in the compact form, and the
// names and keys are what recipe files contain. Changing either changes what existing recipes mean
// or makes them fail. A flag set through table.back() belongs to the entry pushed just before it,
// so nothing may be put between the two.
std::vector<std::unique_ptr<TRecipeCommand>> MakeTable() {
    std::vector<std::unique_ptr<TRecipeCommand>> table;
    // This one works on the image's own pixels rather than through a process, so it brings its own
    // run and need.
    table.push_back(Command<TBriConParams>(
        "brightness-contrast", "acnProcessBriCon",
        std::vector<TField<TBriConParams>>{
            Number("brightness", &TBriConParams::Brightness, -100, 100),
            Number("contrast", &TBriConParams::Contrast, -100, 100)},
        RunBriCon, [](const TBriConParams&, const TImageFacts& f) { return BriConNeed(f); }));
    // With a single field, "gamma 2.2" and "gamma gamma=2.2" say the same.
    table.push_back(PlaneCommand<TGammaParams, MakeGammaProcess>(
        "gamma", "acnProcessGamma",
        std::vector<TField<TGammaParams>>{Number("gamma", &TGammaParams::Gamma, 0.1, 10.1)}));
    // The line "levels 100:4000" sets in-min and in-max and leaves the other three to
    // LevelsDefaults on each image. The empty braces stand for the check, which has to be passed
    // to reach the defaults.
    table.push_back(PlaneCommand<TLevelsParams, MakeLevelsProcess>(
        "levels", "acnProcessLevels",
        std::vector<TField<TLevelsParams>>{
            Number("in-min", &TLevelsParams::InMin, -Any, Any),
            Number("in-max", &TLevelsParams::InMax, -Any, Any),
            Number("out-min", &TLevelsParams::OutMin, -Any, Any),
            Number("out-max", &TLevelsParams::OutMax, -Any, Any),
            Choice("channel", &TLevelsParams::Channel, {"rgb", "red", "green", "blue"})},
        {}, LevelsDefaults));
    // The numbers 0, 1 and 2 are the places of the channels in the record's Curves. A line may
    // give one curve alone; the check then sees it together with the defaults of the other two.
    table.push_back(PlaneCommand<TCurvesParams, MakeCurvesProcess>(
        "curves", "acnProcessCurves",
        std::vector<TField<TCurvesParams>>{CurveField("red", 0), CurveField("green", 1),
                                           CurveField("blue", 2)},
        CurveProblem));
    table.push_back(PlaneCommand<THSIParams, MakeHSIProcess>(
        "hsi", "acnProcessHSI",
        std::vector<TField<THSIParams>>{Number("hue", &THSIParams::Hue, -180, 180),
                                        Number("saturation", &THSIParams::Saturation, -100, 100),
                                        Number("lightness", &THSIParams::Lightness, -100, 100)}));
    table.back()->ColourOnly = true;
    table.push_back(PlaneCommand<TColBalanceParams, MakeColBalanceProcess>(
        "color-balance", "acnProcessColBalance",
        std::vector<TField<TColBalanceParams>>{
            Number("red", &TColBalanceParams::Red, -100, 100),
            Number("green", &TColBalanceParams::Green, -100, 100),
            Number("blue", &TColBalanceParams::Blue, -100, 100)}));
    table.back()->ColourOnly = true;
    // There are no fields, so the name stands alone on its line: one extra bare word is refused as
    // 1 value where 0 are taken, and key=value as an unknown key.
    table.push_back(PlaneCommand<THistEqParams, MakeHistEqProcess>(
        "histogram-equalization", "acnProcessHistEq", std::vector<TField<THistEqParams>>{}));
    table.push_back(PlaneCommand<TPixelMathParams, MakePixelMathProcess>(
        "pixel-math", "acnProcessPixelMath",
        std::vector<TField<TPixelMathParams>>{
            Choice("operator", &TPixelMathParams::Operator,
                   {"add", "subtract", "multiply", "divide", "mod", "log", "and", "or", "xor"}),
            Number("value", &TPixelMathParams::Value, -Any, Any)}));
    // The second list gives the size that each name stands for. Without it a choice is known by
    // its index, and edge=5 is at index 2; with it the record receives 5. A size outside the list,
    // such as 4, is refused when the line is read.
    table.push_back(PlaneCommand<TDDPParams, MakeDDPProcess>(
        "ddp", "acnProcessDDP",
        std::vector<TField<TDDPParams>>{
            Number("mid-level", &TDDPParams::MidLevel, -Any, Any),
            Number("offset", &TDDPParams::Offset, -Any, Any),
            Number("scale", &TDDPParams::Scale, -Any, Any),
            Choice("edge", &TDDPParams::EdgeSize, {"0", "3", "5", "7"}, {0, 3, 5, 7})},
        {}, DDPDefaults));
    // The range alone lets even sizes such as 4 through, which is why the record as a whole is
    // checked as well.
    table.push_back(PlaneCommand<TMedianParams, MakeMedianProcess>(
        "median", "acnProcessMedian",
        std::vector<TField<TMedianParams>>{
            Number("size", &TMedianParams::Size, 3, 11),
            Choice("type", &TMedianParams::FilterType, {"median", "mean"})},
        [](const TMedianParams& p) { return Invalid(p, "the size must be odd, 3 ... 11"); }));
    // The convolution dialog starts on the first built-in kernel, the custom filter's on an
    // empty grid.
    for (auto [name, action, defaults] :
         {std::tuple{"convolution", "acnProcessConvolutionFilter", TConvolutionParams{}},
          std::tuple{"custom-filter", "acnProcessCustomFilter", CustomFilterDefaults()}})
        table.push_back(PlaneCommand<TConvolutionParams, MakeConvolutionProcess>(
            name, action, std::vector<TField<TConvolutionParams>>{KernelField()},
            [](const TConvolutionParams& p) { return KernelProblem(p.Kernel); },
            [record = defaults](const TImageFacts&) { return record; }));
    // Has both a check on the record and defaults that depend on the image, so a line without
    // std-dev can get a different value for each image.
    table.push_back(PlaneCommand<TDWMTMParams, MakeDWMTMProcess>(
        "adaptive", "acnProcessAdaptive",
        std::vector<TField<TDWMTMParams>>{Number("std-dev", &TDWMTMParams::StdDev, 0, Any),
                                          Number("threshold", &TDWMTMParams::Threshold, 0, 10)},
        [](const TDWMTMParams& p) { return Invalid(p, "the parameters are not valid"); },
        DWMTMDefaults));
    table.push_back(PlaneCommand<TUnsharpParams, MakeUnsharpProcess>(
        "unsharp-mask", "acnProcessUnsharpMask",
        std::vector<TField<TUnsharpParams>>{Number("radius", &TUnsharpParams::Radius, 1, 20),
                                            Number("amount", &TUnsharpParams::Amount, 0, 40)},
        [](const TUnsharpParams& p) { return Invalid(p, "the parameters are not valid"); }));
    // Uses the same plane run and need as the commands above, wrapped so that images beyond the
    // transform's limit are refused first.
    table.push_back(TransformCommand<TFFTFilterParams>(
        "fft-filter", "acnProcessFFTFilter",
        std::vector<TField<TFFTFilterParams>>{
            Choice(
                "kind", &TFFTFilterParams::Kind,
                {"ideal-lowpass", "ideal-highpass", "butterworth-lowpass", "butterworth-highpass"}),
            Number("strength", &TFFTFilterParams::Strength, 0.1, 100),
            Number("emphasis", &TFFTFilterParams::Emphasis, -Any, 1),
            Number("order", &TFFTFilterParams::Order, 1, 20)},
        RunPlaneCommand<TFFTFilterParams, MakeFFTFilterProcess>,
        CommandNeed<TFFTFilterParams, MakeFFTFilterProcess>));
    table.push_back(TransformCommand<THomFilterParams>(
        "homomorphic", "acnProcessHomFilter",
        std::vector<TField<THomFilterParams>>{
            Number("strength", &THomFilterParams::Strength, 0.1, 500),
            Flag("per-channel", &THomFilterParams::PerChannel)},
        RunPlaneCommand<THomFilterParams, MakeHomFilterProcess>,
        CommandNeed<THomFilterParams, MakeHomFilterProcess>));
    // Has its own run because the layers must be decomposed from the image before the weights can
    // be applied. They are no field, so a recipe line never carries them.
    table.push_back(Command<TWaveletParams>(
        "wavelet", "acnProcessWavelet",
        std::vector<TField<TWaveletParams>>{List("weights", &TWaveletParams::Weights, 1, 500)},
        RunWavelets, [](const TWaveletParams&, const TImageFacts& f) { return WaveletNeed(f); }));
    // The three deconvolution entries share their fields and differ in the method, which selects
    // the run, the need and the defaults.
    table.push_back(
        DeconvCommand<TDeconvMethod::MaximumEntropy>("maximum-entropy", "acnProcessMaxExt"));
    table.push_back(DeconvCommand<TDeconvMethod::LucyRichardson>("lucy-richardson",
                                                                 "acnProcessLucyRichardson"));
    table.push_back(
        DeconvCommand<TDeconvMethod::VanCittert>("van-cittert", "acnProcessVanCittert"));
    // The empty check is written with its type because Command forwards whatever it is given and
    // cannot deduce a type from bare braces. It holds the place before ResizeDefaults, which
    // supplies the size when a line leaves out width or height.
    table.push_back(Command<TResizeParams>(
        "resize", "acnImageResize",
        std::vector<TField<TResizeParams>>{
            Number("width", &TResizeParams::Width, 1, 65535),
            Number("height", &TResizeParams::Height, 1, 65535),
            Choice("kernel", &TResizeParams::Kernel,
                   {"nearest", "bilinear", "bicubic", "mitchell", "lagrange", "bspline"})},
        [](const TResizeParams& p, TFImage& image, const TProgress& progress, TRunContext&) {
            return RunSizeChange(ResizeCommand(p), image, progress);
        },
        ResizeNeed, TTypedCommand<TResizeParams>::TCheck{}, ResizeDefaults));
    // Gives no defaults function, so fields left out take the record's own values, whatever the
    // image.
    table.push_back(Command<TRotateParams>(
        "rotate", "acnImageRotate",
        std::vector<TField<TRotateParams>>{
            Number("angle", &TRotateParams::Angle, -360, 360),
            Choice("kernel", &TRotateParams::Kernel,
                   {"nearest", "bilinear", "bicubic", "mitchell", "lagrange", "bspline"})},
        [](const TRotateParams& p, TFImage& image, const TProgress& progress, TRunContext&) {
            return RunSizeChange(RotateCommand(p), image, progress);
        },
        RotateNeed));
    // The one entry with a reader, which stands before the run. Each Path field ties a file name
    // to the flag that says the frame is used. The check asks for at least one frame and is made
    // while the line is parsed, before any frame file is opened.
    table.push_back(Command<TCalibrateParams>(
        "calibrate", "acnImageCalibrate",
        std::vector<TField<TCalibrateParams>>{
            Path("dark", &TCalibrateParams::Dark, &TCalibrateParams::DarkFile),
            Path("bias", &TCalibrateParams::Bias, &TCalibrateParams::BiasFile),
            Path("flat", &TCalibrateParams::Flat, &TCalibrateParams::FlatFile)},
        ReadCalibrationFrames, RunCalibrate,
        [](const TCalibrateParams&, const TImageFacts& f) { return CalibrateNeed(f.Width); },
        [](const TCalibrateParams& p) {
            return p.Dark || p.Bias || p.Flat ? std::string()
                                              : std::string("a dark, bias or flat frame is needed");
        }));
    table.back()->GreyOnly = true;
    return table;
}

} // namespace

// The table is built on the first call, which the language makes safe when several threads arrive
// at once, and is constant afterwards. Steps may therefore keep plain pointers to its commands
// until the program ends.
const std::vector<std::unique_ptr<TRecipeCommand>>& RecipeCommands() {
    static const std::vector<std::unique_ptr<TRecipeCommand>> table = MakeTable();
    return table;
}

} // namespace qv
