/*
 * Shifts hue, saturation and lightness of colour pixels. The scalar function defines the result
 * for one pixel, while whole images go through a row kernel that takes the same parameters as
 * precomputed constants. A process object holds those constants and the kernel, and the run
 * function hands it the planes.
 */
#include "HSI.h"

#include "ColourProcess.h"
#include "HSIKernels.h"
#include "Hls.h"
#include "adjust/PlaneRun.h"

#include <cmath>
#include <limits>

namespace qv {

// The per-pixel steps once more, as vectors, in HSIKernelsBaseline.cpp and HSIGroups.inl: keep
// the three alike.
void AdjustHSI(const THSIParams& params, float top, const float* rgb, float* out) {
    const double a = top;
    THls p = RgbToHls(rgb[0] / a, rgb[1] / a, rgb[2] / a);
    p.S += params.Saturation / 100.0;
    // A NaN hue marks a grey pixel. Its saturation goes back to 0, or the addition above would
    // colour it with a hue it does not have.
    if (std::isnan(p.H)) {
        p.S = 0;
    } else {
        p.H += params.Hue;
        // One wrap is enough for shifts within -180 … 180: 350 + 30 becomes 20, and 10 - 30
        // becomes 340.
        if (p.H < 0)
            p.H += 360;
        else if (p.H > 360)
            p.H -= 360;
    }
    if (!(p.S >= 0)) p.S = 0;
    if (p.S > 1) p.S = 1;
    // A pixel that has just lost its saturation gets the same NaN mark as one that was grey from
    // the start.
    if (p.S == 0) p.H = std::numeric_limits<double>::quiet_NaN();
    if (!(p.L >= 0)) p.L = 0;
    if (p.L > 1) p.L = 1;
    const TRgbUnit unit = HlsToRgb(p.H, p.L, p.S);
    double c[3] = {a * unit.R, a * unit.G, a * unit.B};
    const float ls = params.Lightness;
    if (ls > 0) {
        // The rounding to float is part of the result. With top 255 and lightness 50, v is 127.5
        // and a channel of 100 becomes 177.5; at -50 it becomes 50.
        const double v = static_cast<float>(a * ls / 100);
        for (double& x : c)
            x = (x * (a - v) + a * v) / a;
    } else if (ls < 0) {
        const double v = static_cast<float>(a * -ls / 100);
        for (double& x : c)
            x = x * (a - v) / a;
    }
    for (int i = 0; i < 3; ++i) {
        double x = c[i];
        if (!(x >= 0)) x = 0;
        if (x > a) x = a;
        out[i] = static_cast<float>(x);
    }
}

THSIConstants HSIConstants(const THSIParams& params, float top) {
    THSIConstants k;
    k.Top = top;
    k.SaturationAdd = params.Saturation / 100.0;
    k.HueShift = params.Hue;
    k.Lightness = params.Lightness;
    const double a = top;
    const float ls = params.Lightness;
    // Must round to float exactly as AdjustHSI does, or rows and single pixels would differ. Blend
    // holds only the size, 51 for top 255 and lightness -20; the sign stays in Lightness.
    k.Blend = static_cast<float>(ls > 0 ? a * ls / 100 : a * -ls / 100);
    return k;
}

namespace {

class THSIProcess final : public TColourProcess {
public:
    // The kernel is picked once per process object, not per row.
    THSIProcess(const THSIParams& params, const TImageFacts& facts)
        : FConstants(HSIConstants(params, facts.ColourTop())), FRow(BestHSIRow()) {}

    void ColourRow(const TDataContainerRGB& in, int y, float* out) const override {
        FRow(FConstants, in.Row(y), out, in.Width());
    }

private:
    THSIConstants FConstants;
    THSIRow FRow;
};

} // namespace

std::unique_ptr<TPlaneProcess> MakeHSIProcess(const THSIParams& params, const TImageFacts& facts) {
    return std::make_unique<THSIProcess>(params, facts);
}

bool RunHSI(const THSIParams& params, const TImageFacts& facts, TPlanes planes,
            const TProgress& progress) {
    // Without colour planes there is nothing to change, so the run reports full progress and
    // succeeds.
    if (!planes.Colour) {
        progress.Set(1);
        return true;
    }
    return RunIntoNewPlanes<THSIParams, MakeHSIProcess>(params, facts, planes, progress);
}

} // namespace qv
