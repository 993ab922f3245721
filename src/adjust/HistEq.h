#pragma once
// Histogram equalisation: levels redistributed so that the cumulative histogram becomes nearly
// linear. Colour images go through the histogram of their intensity, one table for all three
// channels; grey images through their own histogram, then the stretch that takes the darkest
// level to 0.
//
// A pass reads the pixels once into a table (MakeHistEqTable), then maps every sample through it.
// The table holds the histogram h of 4096 single-precision bins and C(s) = H(s - 1) + H(s), H the
// cumulative count. Counts are taken in integers and given as single-precision accumulation
// gives them: a bin stops at 2^24. C is the exact sum, rounded once to single precision (any
// order of adding gives that while the image has at most 2^24 pixels).
//
// Colour (A = 255, b = 0 for RGB24; A = 65535, b = 4 for RGB48): bin of a pixel round((R + G + B)
// / 3) >> b, the intensity in single precision (whole channel values add up exactly);
// T(s) = A x C(s) / Cmax; each channel v becomes T(round(v) >> b), kept within 0 … A.
//
// Grey (m = DataMin, M = DataMax): k = 4095 / M in single precision; bin of a sample
// round(max(v, 0) x k), the product exact; S = M / (C(round(M x k)) / k); the equalised level
// E(v) = C(bin) / k x S, B = E(max(m, 0)), T = E(M); each sample becomes (e - B) x T / (T - B)
// with e = E(v) kept within 0 … T; the preview shows round((e - B) x 255 / (T - B)). S, E, B and
// T are extended precision, so T is M itself. Nothing changes when M is 0.
//
// Conventions: facts describe the image the planes were filled from; exactly one of grey and
// colour is given, the one of the image's kind. Bins and levels out of range (samples the kind
// cannot hold) are clamped into range.
#include "PlaneProcess.h"
#include "core/Progress.h"

#include <cstdint>
#include <vector>

namespace qv {

// The command has no parameters.
struct THistEqParams {
    bool operator==(const THistEqParams&) const = default;
};

struct THistEqTable {
    constexpr static int Bins = 4096;

    // False: the command leaves the image as it is (grey with M = 0; planes not matching facts).
    bool Changes = false;
    bool Grey = false;
    TImageKind Kind = TImageKind::Empty;
    std::vector<float> Histogram; // h
    std::vector<float> C;
    float Cmax = 0;

    // Colour: b, A, T(s) per bin, and the mapped value of every rounded level 0 … 65535.
    int Shift = 0;
    float Top = 0;
    std::vector<float> T;
    TPointTable Levels;

    // Grey: k, S, B and T, and per bin the stored value and the preview byte.
    float K = 0;
    long double S = 0;
    long double Bottom = 0;
    long double GreyTop = 0;
    std::vector<float> Result;
    std::vector<std::uint8_t> Shown;

    // The bin of a grey sample.
    int GreyBin(float v) const;
};

THistEqTable MakeHistEqTable(const TImageFacts& facts, const TDataContainer* grey,
                             const TDataContainerRGB* colour);

// Worker values: samples grey values, or 3 x pixels colour channel values; out may be in.
void HistEqRow(const THistEqTable& table, const float* in, float* out, int samples);
// Preview bytes (blue, green, red) of width pixels; nothing is written when the table changes
// nothing.
void HistEqDisplayRow(const THistEqTable& table, const float* in, std::uint8_t* bgr, int width);

// The table, then the mapping on the program's threads, in place. Progress counts the mapped
// rows. A cancel is taken up to the start of the mapping, one short step that then runs to its
// end. False, the plane unchanged, when cancelled, when memory could not be had or when the
// planes do not match the facts.
bool RunHistEq(const TImageFacts& facts, TDataContainer* grey, TDataContainerRGB* colour,
               const TProgress& progress);

} // namespace qv
