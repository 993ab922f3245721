#pragma once
// Curves: each sample goes through the transfer table of a curve (CurveSpline.h), made for the
// range R of the image: 255 for 24-bit colour, 65535 for 48-bit colour and float grey, the data
// maximum M for 16-bit grey.
//
// Colour: each channel v := round(table[round(v)]), within 0 … top. Grey (the first table only,
// data minimum m): top = table[round(M)] (16-bit, at most 65535) or table[65535] / (65535 / M)
// (float), with index scale s = 65535 / top for float and 1 for 16-bit; a sample v looks up
// w = table[round(v s)] / s, and the result (w - bottom) top / (top - bottom) lies within
// 0 … top, bottom being the curve's value at m (at 0 when m is negative, raised to 0), so the
// identity curve still stretches the data from m. For float images bottom is looked up at
// round(m s) and divided by s, in the same units as w. The grey preview rounds table entries
// before dividing by s and shows bottom … top over black to white (a negative top as 1). With
// nothing to stretch onto (an image of one value, or top = bottom) every grey result is 0.
#include "CurveEditor.h"
#include "adjust/AdjustSession.h"

#include <array>

namespace qv {

struct TCurvesParams {
    // The curves that make the red, green and blue tables (grey images use the first): the
    // master curve three times, or the three channel curves.
    std::array<TCurve, 3> Curves{IdentityCurve(), IdentityCurve(), IdentityCurve()};
    bool operator==(const TCurvesParams&) const = default;
};

// The tables the editor's curves make: the master curve's while it is edited, else the channels'.
TCurvesParams CurvesParamsOf(const TCurveEditor& editor);

// The table range R of an image.
float CurveRange(const TImageFacts& facts);

std::unique_ptr<TPlaneProcess> MakeCurvesProcess(const TCurvesParams& params,
                                                 const TImageFacts& facts);

// The whole command over an image's planes (PlaneRun.h): false, the planes unchanged, when
// cancelled or out of memory.
bool RunCurves(const TCurvesParams& params, const TImageFacts& facts, TPlanes planes,
               const TProgress& progress);

using TCurvesPreviewThread = TPreviewThreadOf<TCurvesParams, MakeCurvesProcess>;
using TCurvesThread = TWorkerThreadOf<TCurvesParams, MakeCurvesProcess>;
using TCurvesSession = TAdjustSessionOf<TCurvesParams, MakeCurvesProcess>;

// Message base of the Curves dialog.
constexpr int CurvesMessageBase = 0x2D;

} // namespace qv
