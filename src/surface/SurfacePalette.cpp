/*
 * Turns a ramp, given as five colour stops, into a 256-entry table by blending each channel
 * linearly between neighbouring stops. BuildPalette picks the stops and hands them to Interpolate,
 * which calls Between once per channel and entry. Nothing is cached: a call computes its table
 * afresh and returns it by value.
 */
#include "SurfacePalette.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

struct TStop {
    int Entry;
    TRGB8 Colour;
};
using TRamp = std::array<TStop, 5>;

constexpr TRamp GreenToRed{{{0, {0, 128, 0}},
                            {64, {131, 255, 66}},
                            {128, {255, 255, 0}},
                            {192, {255, 62, 31}},
                            {255, {255, 0, 0}}}};
constexpr TRamp Fire{{{0, {255, 0, 0}},
                      {64, {255, 96, 0}},
                      {128, {255, 192, 0}},
                      {192, {255, 255, 66}},
                      {255, {255, 255, 255}}}};
// Stored from red to purple; the palette reads it backwards.
constexpr TRamp RainbowStored{{{0, {255, 0, 0}},
                               {63, {255, 193, 0}},
                               {127, {0, 255, 0}},
                               {191, {66, 66, 223}},
                               {255, {128, 0, 128}}}};
// Once round the colour wheel, ending where it started.
constexpr TRamp Chroma{{{0, {143, 9, 228}},
                        {64, {254, 76, 52}},
                        {128, {113, 245, 25}},
                        {192, {1, 177, 204}},
                        {255, {141, 11, 230}}}};

// The difference is taken as int, so a falling channel works too. The result goes to the nearest
// whole value, ties to even by default: from 0 to 131 at step 32 of 64 is 65.5, stored as 66.
std::uint8_t Between(std::uint8_t from, std::uint8_t to, int step, int steps) {
    return static_cast<std::uint8_t>(std::nearbyint(from + (to - from) * double(step) / steps));
}

// The stops must rise strictly from entry 0 to entry 255: equal neighbours would divide by zero,
// and a gap at either end would leave black entries.
TSurfacePalette Interpolate(const TRamp& ramp) {
    TSurfacePalette palette;
    for (std::size_t k = 0; k + 1 < ramp.size(); ++k) {
        const TStop& a = ramp[k];
        const TStop& b = ramp[k + 1];
        const int steps = b.Entry - a.Entry;
        // Both ends are included, so an inner stop is written by two runs, each time with its
        // exact colour.
        for (int i = a.Entry; i <= b.Entry; ++i)
            palette[i] = {Between(a.Colour.Red, b.Colour.Red, i - a.Entry, steps),
                          Between(a.Colour.Green, b.Colour.Green, i - a.Entry, steps),
                          Between(a.Colour.Blue, b.Colour.Blue, i - a.Entry, steps)};
    }
    return palette;
}

} // namespace

std::string RampName(TSurfaceRamp ramp) {
    switch (ramp) {
    case TSurfaceRamp::GreenToRed:
        return "Green to Red";
    case TSurfaceRamp::Fire:
        return "Fire";
    case TSurfaceRamp::Rainbow:
        return "Rainbow";
    case TSurfaceRamp::Chroma:
        return "Chroma";
    }
    return {};
}

TSurfacePalette BuildPalette(TSurfaceRamp ramp) {
    switch (ramp) {
    case TSurfaceRamp::GreenToRed:
        return Interpolate(GreenToRed);
    case TSurfaceRamp::Fire:
        return Interpolate(Fire);
    case TSurfaceRamp::Rainbow: {
        const TSurfacePalette stored = Interpolate(RainbowStored);
        TSurfacePalette used;
        // Entry i takes stored entry 255 - i, so the stored stops 191, 127 and 63 land on 64, 128
        // and 192, and the lowest point is purple.
        std::reverse_copy(stored.begin(), stored.end(), used.begin());
        return used;
    }
    case TSurfaceRamp::Chroma:
        return Interpolate(Chroma);
    }
    // Reached only by a value outside the enumeration; the table is then all black.
    return {};
}

} // namespace qv
