#pragma once
// Aperture photometry: apertures placed on stars of a grey image, each measured as the sum of the
// samples within the aperture radius less the sky background of an annulus about it, with a
// magnitude relative to the first aperture (the standard star).
//
// Samples that are not numbers (NaN, or infinite) stand for pixels without data: they are left
// out of the aperture and the annulus, and counted.
//
// Where a measurement cannot be made soundly (the annulus clipped by the image edge, a saturated
// pixel in the aperture, no sky, no signal, a standard star without signal) the aperture keeps
// the figures that can be had and carries a flag saying so; nothing ends the pass.
#include "Centroid.h"
#include "SignalToNoise.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// The magnitude of an aperture that has none.
inline constexpr double MissingMagnitude = 999;
// The annulus samples kept; the radius ranges of the tool window never need more.
inline constexpr std::size_t AnnulusCapacity = 16383;

enum TApertureFlag : unsigned {
    afNone = 0,
    afEdge = 1,       // the annulus reaches past the image edge: fewer sky samples
    afSaturated = 2,  // a saturated sample lies in the aperture: the count is too low
    afNoSky = 4,      // no sample in the annulus: no background, no magnitude
    afNoSignal = 8,   // the net count is not positive: no magnitude, no S/N
    afNoStandard = 16 // the standard star's net count is not positive: no magnitude
};

// r1 (aperture), r2 and r3 (inner and outer edge of the sky annulus).
struct TApertureRadii {
    float Aperture = 10;
    float Inner = 20;
    float Outer = 30;
    bool operator==(const TApertureRadii&) const = default;
};

// The radii in order, in four steps: the annulus starts at least 2 beyond the aperture and is at
// least 2 wide; then the aperture and the inner edge give way where the steps could not.
TApertureRadii OrderRadii(TApertureRadii radii);

enum class TBackgroundMethod { Median, Mode };

struct TPhotometrySettings {
    bool PartialPixels = true;
    TBackgroundMethod Background = TBackgroundMethod::Median;
    double StdMagnitude = 10; // the standard star's catalogue magnitude
    TCameraNoise Camera;      // for the S/N; the image's header may know better (CameraNoiseOf)
    bool operator==(const TPhotometrySettings&) const = default;
};

struct TAperture {
    float CX = 0, CY = 0; // centroid, pixel-centre convention
    float ApertureRadius = 10;
    float AnnulusInner = 20;
    float AnnulusOuter = 30;
    std::uint32_t Colour = 0xFFFF00; // 0xRRGGBB
    double NetCount = 0;
    double Background = 0;   // sky per pixel
    double StdMagnitude = 0; // aperture 0 only: m0 at the last computation
    double Magnitude = MissingMagnitude;
    double SNR = 0; // by the CCD equation; 0 without signal or sky
    unsigned Flags = afNone;
    int ApertureBlanks = 0; // samples without data left out of the aperture
    int AnnulusBlanks = 0;  // and of the annulus
};

// Measures every aperture in list order; magnitudes are relative to aperture 0, which takes the
// standard magnitude of the settings.
void ComputeApertures(const TGreyPlane& plane, std::vector<TAperture>& apertures,
                      const TPhotometrySettings& settings);

// A click at image pixel (x, y): the star's centroid within the aperture radius gets an aperture,
// and all are computed. False, and nothing added, when there is no centroid or the outer annulus
// would leave the image.
bool AddAperture(const TGreyPlane& plane, std::vector<TAperture>& apertures, int x, int y,
                 const TApertureRadii& radii, std::uint32_t colour,
                 const TPhotometrySettings& settings);

// Every aperture takes the radii and the colour (keeping its centroid), and all are computed.
void RestyleApertures(const TGreyPlane& plane, std::vector<TAperture>& apertures,
                      const TApertureRadii& radii, std::uint32_t colour,
                      const TPhotometrySettings& settings);

// The flags and the samples left out in words, "edge, saturated, 2 NaN in aperture"; empty when
// there is nothing to say.
std::string ApertureNote(const TAperture& aperture);

} // namespace qv
