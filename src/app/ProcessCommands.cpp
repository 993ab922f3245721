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
#include "stack/CalibrateForm.h"
#include "tone/ColBalanceForm.h"
#include "tone/CurvesForm.h"
#include "tone/HSIForm.h"
#include "view/DisplayModeForm.h"
#include "wavelets/WaveletSharpenForm.h"

namespace qv {

namespace {

template <class TForm> QDialog* MakeForm(const TProcessDialogContext& context) {
    return new TForm(context.Host, context.Parent);
}

// After OK on a grey image the display-mode window applies its range to the stretched data.
QDialog* MakeBriCon(const TProcessDialogContext& context) {
    TfrmDisplayMode* displayMode = &context.DisplayMode;
    return new TfrmBriCon(context.Host, context.Parent,
                          [displayMode] { displayMode->ApplyDisplayMode(); });
}

constexpr TProcessCommand Table[] = {
    {"acnProcessBriCon", &MakeBriCon},
    {"acnProcessGamma", &MakeForm<TfrmGamma>},
    {"acnProcessLevels", &MakeForm<TfrmLevels>},
    {"acnProcessCurves", &MakeForm<TfrmCurves>},
    {"acnProcessHSI", &MakeForm<TfrmHSI>},
    {"acnProcessColBalance", &MakeForm<TfrmColBalance>},
    {"acnProcessHistEq", &MakeForm<TfrmHistEq>},
    {"acnProcessPixelMath", &MakeForm<TfrmPixelMath>},
    {"acnProcessDDP", &MakeForm<TfrmDDP>},
    {"acnProcessMedian", &MakeForm<TfrmMedianFilter>},
    {"acnProcessConvolutionFilter", &MakeForm<TfrmFilter>},
    {"acnProcessCustomFilter", &MakeForm<TfrmCustomFilter>},
    {"acnProcessAdaptive", &MakeForm<TfrmAdaptiveFilter>},
    {"acnProcessUnsharpMask", &MakeForm<TfrmUnsharpMask>},
    {"acnProcessFFTFilter", &MakeForm<TfrmFFTFilter>},
    {"acnProcessHomFilter", &MakeForm<TfrmHomomorphicFilter>},
    {"acnProcessWavelet", &MakeForm<TfrmWaveletSharpen>},
    {"acnProcessMaxExt", &MakeForm<TfrmMaximumEntropy>},
    {"acnProcessLucyRichardson", &MakeForm<TfrmLucyRichardson>},
    {"acnProcessVanCittert", &MakeForm<TfrmVanCittert>},
    {"acnImageResize", &MakeForm<TfrmResize>},
    {"acnImageRotate", &MakeForm<TfrmRotate>},
    {"acnImageCalibrate", &MakeForm<TfrmCalibrate>},
};

} // namespace

std::span<const TProcessCommand> ProcessCommands() { return Table; }

} // namespace qv
