/*
 * Runs image samples through lookup tables built from up to three curves. The process object
 * builds its tables and grey constants when it is made, and the const row methods then only read
 * them. Colour rows are finished in one step. Grey rows first become raw table entries, which are
 * then either stretched into result samples or turned into preview bytes. The free functions
 * choose the curves and the range and start the run.
 */
#include "Curves.h"

#include "adjust/PlaneRun.h"
#include "core/Precise.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// round(v x s), limited to 0 … 65535 (NaN to 0).
int Index(double v) {
    const double r = std::nearbyint(v);
    // The negated test also catches NaN, which a plain r < 0 would let through to the cast.
    if (!(r >= 0)) return 0;
    return r > 65535 ? 65535 : static_cast<int>(r);
}

class TCurvesProcess final : public TPlaneProcess {
public:
    TCurvesProcess(const TCurvesParams& params, const TImageFacts& facts)
        : FGrey(facts.IsGrey()), FFloat(facts.Kind == TImageKind::Grey32),
          FTop(FGrey ? 0.0f : facts.ColourTop()) {
        const float range = CurveRange(facts);
        const int tables = FGrey ? 1 : 3;
        for (int c = 0; c < tables; ++c) {
            // Equal curves share one table.
            FChannel[c] = c;
            // With the master curve three times FChannel becomes 0, 0, 0 and one table is built;
            // with only red and blue equal it is 0, 1, 0. A table that is not built stays unread,
            // because colour lookups go through FChannel.
            for (int k = 0; k < c; ++k)
                if (params.Curves[static_cast<std::size_t>(k)] ==
                    params.Curves[static_cast<std::size_t>(c)]) {
                    FChannel[c] = FChannel[k];
                    break;
                }
            if (FChannel[c] == c) BuildTransferTable(params.Curves[c], range, FTables[c]);
        }
        // Must follow the loop: the grey constants are read out of table 0.
        if (FGrey) GreyConstants(facts);
    }

    bool IsPointOperation() const override { return true; }

    void ColourRow(const TDataContainerRGB& in, int y, float* out) const override {
        const float* s = in.Row(y);
        const int n = 3 * in.Width();
        const TPointTable* t[3] = {&FTables[FChannel[0]], &FTables[FChannel[1]],
                                   &FTables[FChannel[2]]};
        for (int i = 0; i < n; i += 3)
            for (int c = 0; c < 3; ++c) {
                float v = std::nearbyint(t[c]->Lookup(s[i + c]));
                // The spline can swing below 0 or above the top between nodes, so the rounded
                // entry is limited here; NaN becomes 0.
                if (!(v >= 0)) v = 0;
                if (v > FTop) v = FTop;
                out[i + c] = v;
            }
    }

    // The table entry itself: the worker divides by s and stretches, the preview rounds first.
    void GreyRow(const TDataContainer& in, int y, float* out) const override {
        const float* s = in.Row(y);
        const int w = in.Width();
        for (int x = 0; x < w; ++x) {
            // Negative samples and NaN look up entry 0.
            const float v = s[x] >= 0 ? s[x] : 0.0f;
            out[x] = FTables[0][FFloat ? Index(static_cast<double>(v) * FScale) : Index(v)];
        }
    }

    void GreyFinish(float* row, int width) const override {
        if (FFlat) {
            std::fill(row, row + width, 0.0f);
            return;
        }
        const double s = FScale, bottom = FBottom, top = FTop;
        for (int x = 0; x < width; ++x) {
            const float entry = row[x];
            // Identity curve on 16-bit data from 100 to 1100: s is 1, bottom 100, top 1100, so
            // entry 600 gives 500 * 1100 / 1000 = 550.
            float v = ExtendedToFloat([&] { return (entry / s - bottom) * top / (top - bottom); },
                                      [&] {
                                          const long double w = static_cast<long double>(entry) / s;
                                          return (w - bottom) * static_cast<long double>(top) /
                                                 (static_cast<long double>(top) - bottom);
                                      });
            if (!(v >= 0)) v = 0;
            if (v > FTop) v = FTop;
            row[x] = v;
        }
    }

    void GreyDisplay(const float* row, std::uint8_t* bgr, int width) const override {
        if (FFlat) {
            std::fill(bgr, bgr + 3 * static_cast<std::ptrdiff_t>(width), std::uint8_t{0});
            return;
        }
        const long double s = FScale, bottom = FBottom, top = FTop >= 0 ? FTop : 1.0f;
        for (int x = 0; x < width; ++x, bgr += 3) {
            const long double w = std::nearbyint(static_cast<long double>(row[x])) / s;
            // Only the upper side is capped here. With bottom 100 and top 1100, entry 600 gives
            // 255 * 500 / 1000 = 127.5 before the conversion to a byte.
            const long double shown = w < top ? w : top;
            const std::uint8_t b = ExtendedToByte(
                [&] { return static_cast<double>(255 * (shown - bottom) / (top - bottom)); },
                [&] { return 255 * (shown - bottom) / (top - bottom); });
            bgr[0] = bgr[1] = bgr[2] = b;
        }
    }

private:
    // The order matters: FScale is derived from FTop, and FBottom needs FScale both to find its
    // entry and to bring it back to sample units. If a float image has minimum and maximum 0, FTop
    // is 0 and FScale infinite; 0 times infinity is NaN, which Index turns into 0, and FFlat is
    // set.
    void GreyConstants(const TImageFacts& facts) {
        const TPointTable& t = FTables[0];
        const long double M = facts.DataMax, m = facts.DataMin;
        if (FFloat) {
            FTop = static_cast<float>(t[65535] / (65535 / M));
            FScale = static_cast<float>(65535 / static_cast<long double>(FTop));
        } else {
            // The table was built for range M, so this is its last filled entry.
            FTop = t[Index(M)];
            if (FTop > 65535) FTop = 65535;
            FScale = 1;
        }
        const int bottomIndex = m >= 0 ? Index(static_cast<double>(m * FScale)) : 0;
        FBottom = static_cast<float>(t[bottomIndex] / static_cast<long double>(FScale));
        if (FBottom < 0) FBottom = 0;
        // No range to stretch onto: an image of one value (whose top and bottom may still differ
        // by a rounding) or a curve that gives its ends one level.
        FFlat = m == M || FTop == FBottom;
    }

    // Members are initialised in declaration order, and FTop's initialiser reads FGrey, so FGrey
    // must stay ahead of it.
    bool FGrey;
    bool FFloat;
    float FTop;
    float FBottom = 0;
    // Samples times FScale give table indices, and entries divided by FScale give samples; it
    // stays 1 except for float grey.
    float FScale = 1;
    // The stretch would be 0 / 0: every grey result is 0, the preview black.
    bool FFlat = false;
    // For each colour channel, the index in FTables of the table it uses.
    int FChannel[3] = {0, 0, 0};
    std::array<TPointTable, 3> FTables;
};

} // namespace

TCurvesParams CurvesParamsOf(const TCurveEditor& editor) {
    // While the master is edited the channel curves have no effect, though the editor still stores
    // them.
    if (editor.Channel() == ccMaster) {
        const TCurve master = editor.Curve(ccMaster);
        return {{master, master, master}};
    }
    return {{editor.Curve(ccRed), editor.Curve(ccGreen), editor.Curve(ccBlue)}};
}

float CurveRange(const TImageFacts& facts) {
    switch (facts.Kind) {
    case TImageKind::RGB24:
        return 255;
    case TImageKind::Grey16:
        // A maximum of 4095 spreads the curve over 0 … 4095, so its right end meets the brightest
        // sample.
        return facts.DataMax;
    default:
        return 65535;
    }
}

std::unique_ptr<TPlaneProcess> MakeCurvesProcess(const TCurvesParams& params,
                                                 const TImageFacts& facts) {
    return std::make_unique<TCurvesProcess>(params, facts);
}

bool RunCurves(const TCurvesParams& params, const TImageFacts& facts, TPlanes planes,
               const TProgress& progress) {
    return RunIntoNewPlanes<TCurvesParams, MakeCurvesProcess>(params, facts, planes, progress);
}

} // namespace qv
