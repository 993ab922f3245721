#pragma once
// Brightness and contrast: every level is scaled about the image's mean level μ by the contrast
// factor g and shifted by the brightness offset. Integer kinds go through 16-bit tables (one per
// channel, all three equal) built in extended precision; float grey samples are computed one by
// one in single precision. Grey results are stretched so that the data range m … M fills the
// kind's range (16-bit: 0 … 65535, float: 0 … M).
#include "PlaneProcess.h"

#include <array>
#include <cstdint>
#include <memory>

namespace qv {

struct TBriConParams {
    int Brightness = 0; // -100 … 100
    int Contrast = 0;   // -100 … 100
    bool operator==(const TBriConParams&) const = default;
};

// g = 1 + c/10 for c >= 0, 1 - sqrt(-c)/10 below: c = -100 flattens (0), c = 100 gives 11.
long double ContrastFactor(int contrast);
float ContrastFactorSingle(int contrast);

using TBriConTable = std::array<std::uint16_t, 65536>;
struct TBriConTables {
    TBriConTable Red{}, Green{}, Blue{};
};

// The float grey mapping, all in single precision: level = M b/100 + μ + (v - μ) g.
struct TBriConFloat {
    float Top = 0;        // M, DataMax
    float Bottom = 0;     // m, DataMin
    float Mean = 0;       // μ
    float Brightness = 0; // b
    float Gain = 1;       // g
    float DisplayMin = 0;
    float Span = 1; // M - m, or 1 for a flat image (see BuildBriConSetup)

    float Level(float v) const { return Top * Brightness / 100 + Mean + (v - Mean) * Gain; }
    // The stored sample: M / (M - m) x (level - m), clamped to 0 … M (NaN to 0).
    float Apply(float v) const;
    // The display byte: 255 / (M - m) x (level - DisplayMin), clamped and rounded.
    std::uint8_t Display(float v) const;
};

// Everything a brightness and contrast thread reads; built on the main thread, then read-only.
struct TBriConSetup {
    TImageFacts Facts;
    TBriConParams Params;
    double Mean = 0;
    std::shared_ptr<const TBriConTables> Tables; // null for float grey
    TBriConFloat Float;
};

// Tables for RGB24 (entries 0 … 255), RGB48 and Grey16 (0 … 65535); null for other kinds.
std::shared_ptr<const TBriConTables> BuildBriConTables(const TBriConParams& params,
                                                       const TImageFacts& facts, double mean);
std::shared_ptr<const TBriConSetup> BuildBriConSetup(const TBriConParams& params,
                                                     const TImageFacts& facts, double mean);
// The memory a run takes beside the image's own pixels, which it rewrites in place: its tables.
std::size_t BriConNeed(const TImageFacts& facts);

// One row of the image's own pixels (in its stored layout) drawn as screen bytes.
void BriConRenderRow(const TBriConSetup& setup, const std::uint8_t* pixels, std::uint8_t* bgr);
// One row of the image's pixels rewritten in place.
void BriConApplyRow(const TBriConSetup& setup, std::uint8_t* pixels);

} // namespace qv
