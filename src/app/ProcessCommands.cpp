/*
 * Ties each action name to a function that builds its dialog and one that turns the dialog's
 * parameters into a recipe line. Templates generate both for the common case, while hand-written
 * functions cover the dialog that needs a callback and the one without parameters. The caller
 * holds plain QDialog pointers, so a row's two functions must agree on the concrete class. The
 * table is constant and has no state of its own.
 */
#include "ProcessCommands.h"

#include "adjust/BriConForm.h"
#include "adjust/DDPForm.h"
#include "adjust/GammaForm.h"
#include "adjust/HistEqForm.h"
#include "adjust/LevelsForm.h"
#include "adjust/PixelMathForm.h"
#include "deconv/DeconvForm.h"
#include "filters/AdaptiveFilterForm.h"
#include "filters/ConvFilterForm.h"
#include "filters/CustomFilterForm.h"
#include "filters/FFTFilterForm.h"
#include "filters/HomFilterForm.h"
#include "filters/MedianFilterForm.h"
#include "filters/UnsharpMaskForm.h"
#include "geometry/ResizeForm.h"
#include "geometry/RotateForm.h"
#include "recipe/RecipeTyped.h"
#include "stack/CalibrateForm.h"
#include "tone/ColBalanceForm.h"
#include "tone/CurvesForm.h"
#include "tone/HSIForm.h"
#include "view/DisplayModeForm.h"
#include "wavelets/WaveletSharpenForm.h"

namespace qv {

namespace {

// Gives forms with a (host, parent) constructor one common signature, so that a plain function
// pointer fits in the table. The form belongs to the Qt parent.
template <class TForm> QDialog* MakeForm(const TProcessDialogContext& context) {
    return new TForm(context.Host, context.Parent);
}

// After OK on a grey image the display-mode window applies its range to the stretched data.
QDialog* MakeBriCon(const TProcessDialogContext& context) {
    // The lambda captures this pointer and not the context, which need only live for the duration
    // of this call. The display-mode window itself must outlive the dialog.
    TfrmDisplayMode* displayMode = &context.DisplayMode;
    return new TfrmBriCon(context.Host, context.Parent,
                          [displayMode] { displayMode->ApplyDisplayMode(); });
}

// The cast is unchecked: dialog must be the object made by the same row's MakeDialog, since a row
// that mixes two form classes still compiles.
template <class TForm> std::string LineOf(const QDialog* dialog, std::string_view action) {
    return RecipeLineFor(action, static_cast<const TForm*>(dialog)->Params());
}

// Histogram equalisation has no parameters.
std::string HistEqLine(const QDialog*, std::string_view action) {
    return RecipeLineFor(action, THistEqParams{});
}

// The order of the rows is the order in which callers see the commands.
constexpr TProcessCommand Table[] = {
    {"acnProcessBriCon", &MakeBriCon, &LineOf<TfrmBriCon>},
    {"acnProcessGamma", &MakeForm<TfrmGamma>, &LineOf<TfrmGamma>},
    {"acnProcessLevels", &MakeForm<TfrmLevels>, &LineOf<TfrmLevels>},
    {"acnProcessCurves", &MakeForm<TfrmCurves>, &LineOf<TfrmCurves>},
    {"acnProcessHSI", &MakeForm<TfrmHSI>, &LineOf<TfrmHSI>},
    {"acnProcessColBalance", &MakeForm<TfrmColBalance>, &LineOf<TfrmColBalance>},
    {"acnProcessHistEq", &MakeForm<TfrmHistEq>, &HistEqLine},
    {"acnProcessPixelMath", &MakeForm<TfrmPixelMath>, &LineOf<TfrmPixelMath>},
    {"acnProcessDDP", &MakeForm<TfrmDDP>, &LineOf<TfrmDDP>},
    {"acnProcessMedian", &MakeForm<TfrmMedianFilter>, &LineOf<TfrmMedianFilter>},
    {"acnProcessConvolutionFilter", &MakeForm<TfrmFilter>, &LineOf<TfrmFilter>},
    {"acnProcessCustomFilter", &MakeForm<TfrmCustomFilter>, &LineOf<TfrmCustomFilter>},
    {"acnProcessAdaptive", &MakeForm<TfrmAdaptiveFilter>, &LineOf<TfrmAdaptiveFilter>},
    {"acnProcessUnsharpMask", &MakeForm<TfrmUnsharpMask>, &LineOf<TfrmUnsharpMask>},
    {"acnProcessFFTFilter", &MakeForm<TfrmFFTFilter>, &LineOf<TfrmFFTFilter>},
    {"acnProcessHomFilter", &MakeForm<TfrmHomomorphicFilter>, &LineOf<TfrmHomomorphicFilter>},
    {"acnProcessWavelet", &MakeForm<TfrmWaveletSharpen>, &LineOf<TfrmWaveletSharpen>},
    {"acnProcessMaxExt", &MakeForm<TfrmMaximumEntropy>, &LineOf<TfrmMaximumEntropy>},
    {"acnProcessLucyRichardson", &MakeForm<TfrmLucyRichardson>, &LineOf<TfrmLucyRichardson>},
    {"acnProcessVanCittert", &MakeForm<TfrmVanCittert>, &LineOf<TfrmVanCittert>},
    {"acnImageResize", &MakeForm<TfrmResize>, &LineOf<TfrmResize>},
    {"acnImageRotate", &MakeForm<TfrmRotate>, &LineOf<TfrmRotate>},
    {"acnImageCalibrate", &MakeForm<TfrmCalibrate>, &LineOf<TfrmCalibrate>},
};

} // namespace

// The span points at static data, so it stays valid for the whole run.
std::span<const TProcessCommand> ProcessCommands() { return Table; }

} // namespace qv
