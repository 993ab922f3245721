#pragma once
// A synthetic star field: a 16-bit grey sky with photon noise and Gaussian stars at known places.
// The same parameters and seed always give the same image, so tests and samples can rely on the
// star list. Pixel (x, y) has its centre at the coordinates (x, y), row 0 at the top.
#include "errors.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct TSyntheticStar {
    double X = 0, Y = 0; // centre in pixels
    double Flux = 0;     // total counts above the sky
    bool operator==(const TSyntheticStar&) const = default;
};

struct TStarFieldParams {
    int Width = 1024;
    int Height = 768;
    std::uint32_t Seed = 1;
    int StarCount = -1;       // -1: one star per 6000 pixels, at least one
    double Background = 1000; // sky level in counts
    double Sigma = 1.5;       // Gaussian width of every star in pixels
    double MinFlux = 8000;    // star fluxes are spread log-uniformly between these
    double MaxFlux = 400000;
    bool operator==(const TStarFieldParams&) const = default;
};

struct TStarField {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint16_t> Pixels; // row after row from the top
    std::vector<TSyntheticStar> Stars;

    std::uint16_t At(int x, int y) const { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
};

// The field of the parameters; empty (no pixels) when the size is not positive or too large.
TStarField MakeStarField(const TStarFieldParams& params);

// Writes the field as a FITS file (BITPIX 16, BZERO 32768). 0 or -1 after a message.
int WriteStarFieldFITS(IMessageSink& sink, const std::string& name, const TStarField& field);

} // namespace qv
