/*
 * Measures stars in a grey plane and turns their counts into magnitudes relative to the first
 * aperture. For each aperture one pass over the box of its annulus gathers both the weighted star
 * sum and the sky samples; the sky samples are then reduced to a level per pixel, which is taken
 * off the sum. Magnitudes follow in a second loop, once the standard's net count and flags are
 * fresh. Adding or restyling edits the list and then computes all of it again, so results are
 * overwritten in place.
 */
#include "Aperture.h"

#include <algorithm>
#include <cmath>

namespace qv {
namespace {

long Round(float v) {
    return std::lround(std::nearbyint(v));
}

struct TSky {
    std::size_t Samples = 0;
    double Level = 0;
    std::size_t Accepted = 0; // the samples the clip kept
    double Variance = 0;      // theirs, about their mean
};

// The sky level of the annulus samples, clipped at three standard deviations about their mean.
// Clipped samples become 0 and stay in the sort, as they always have. A sky of one level has no
// spread: none of it is clipped (else every sample would go and the sky read 0).
TSky SkyLevel(std::vector<float>& samples, TBackgroundMethod method) {
    TSky sky;
    sky.Samples = samples.size();
    if (samples.empty()) return sky;
    const double n = double(samples.size());
    double sum = 0;
    for (float v : samples)
        sum += v;
    const double mean = sum / n;
    double squares = 0;
    for (float v : samples)
        squares += (v - mean) * (v - mean);
    // The division is by n, so no sample can lie further than sqrt(n - 1) sigmas from the mean:
    // with fewer than ten samples nothing is clipped.
    const double sigma = std::sqrt(squares / n);
    const double low = mean - 3 * sigma, high = mean + 3 * sigma;
    double acceptedSum = 0, acceptedSquares = 0;
    for (float& v : samples)
        if (sigma == 0 || (v > low && v < high)) {
            acceptedSum += v;
            acceptedSquares += (v - mean) * (v - mean);
            ++sky.Accepted;
        } else {
            v = 0;
        }
    if (sky.Accepted > 1) {
        const double k = double(sky.Accepted);
        // The squares were taken about the mean of all samples; the shift moves them to the mean
        // of the kept ones without another pass. Kept samples 1 and 3 against a mean of 4 give
        // squares 10 and shift -2, so (10 - 2 x 4) / 1 = 2.
        const double shift = acceptedSum / k - mean;
        sky.Variance = (acceptedSquares - k * shift * shift) / (k - 1);
    }
    std::sort(samples.begin(), samples.end());
    // Rounding halves to even keeps the index in range for a single sample: 0.5 becomes 0, where
    // lround alone would give 1. An even count takes the upper of the two middle samples, index 2
    // of 4, not their average.
    const double median = samples[static_cast<std::size_t>(std::lround(std::nearbyint(n / 2)))];
    // The mode is estimated from the median and the mean of the kept samples: 100 and 103 give 300
    // - 206 = 94. With nothing kept there is no mean to divide out, and the median stands.
    sky.Level = method == TBackgroundMethod::Mode && sky.Accepted > 0
                    ? 3 * median - 2 * (acceptedSum / double(sky.Accepted))
                    : median;
    return sky;
}

// Sum, area and sky of one aperture, with what the S/N needs of them; the flags of the image
// edge, saturation and a missing sky, and the samples without data left out.
TApertureNoise MeasureAperture(const TGreyPlane& plane, TAperture& a, bool partialPixels,
                               TBackgroundMethod method) {
    // Centroids count a pixel's centre as x + 0.5; less the half, whole numbers are pixel centres
    // and compare directly with the loop indices.
    const float xc = a.CX - 0.5f, yc = a.CY - 0.5f;
    const float rA = a.ApertureRadius - 1;
    const long full = Round(rA);
    const float r2 = a.AnnulusInner, r3 = a.AnnulusOuter;
    const long bx0 = Round(xc - r3), bx1 = Round(xc + r3);
    const long by0 = Round(yc - r3), by1 = Round(yc + r3);
    // The same aperture is measured again on each computation, so what the last pass left must go
    // before flags are added.
    a.Flags = afNone;
    a.ApertureBlanks = a.AnnulusBlanks = 0;
    // Tested on the unclipped box, before the next lines cut it to the plane. A box wholly outside
    // leaves the loops empty, which ends as a missing sky.
    if (bx0 < 0 || by0 < 0 || bx1 > plane.Width - 1 || by1 > plane.Height - 1) a.Flags |= afEdge;
    const long x0 = std::max(bx0, 0L), x1 = std::min(bx1, long(plane.Width) - 1);
    const long y0 = std::max(by0, 0L), y1 = std::min(by1, long(plane.Height) - 1);

    std::vector<float> sky;
    sky.reserve(AnnulusCapacity);
    double sum = 0, area = 0;
    for (long j = y0; j <= y1; ++j)
        for (long i = x0; i <= x1; ++i) {
            const double dx = double(i) - xc, dy = double(j) - yc;
            const double d = std::sqrt(dx * dx + dy * dy);
            const float v = plane.At(int(i), int(j));
            const bool blank = !std::isfinite(v);
            // The annulus and aperture tests are independent: only radii in order keep a pixel
            // from counting as both sky and star.
            if (d >= r2 && d <= r3) {
                // Past the capacity further samples are dropped in row order, so the upper rows
                // would decide the sky.
                if (blank)
                    ++a.AnnulusBlanks;
                else if (sky.size() < AnnulusCapacity)
                    sky.push_back(v);
            }
            const long whole = static_cast<long>(d);
            double weight = 0;
            // With radius 10, rA and full are 9: a pixel at distance 8.9 counts whole, one at 9.25
            // counts 0.75, and from 10 on none. Without partial pixels the count stops at distance
            // 9.
            if (whole < full)
                weight = 1;
            else if (partialPixels && whole == full)
                weight = 1 - (d - rA);
            else
                continue;
            // A blank adds to neither sum nor area, so no sky is subtracted for a pixel that gave
            // no count.
            if (blank) {
                ++a.ApertureBlanks;
                continue;
            }
            sum += double(v) * weight;
            area += weight;
            if (v >= plane.Saturation) a.Flags |= afSaturated;
        }
    const TSky level = SkyLevel(sky, method);
    if (level.Samples == 0) a.Flags |= afNoSky;
    a.Background = level.Level;
    // The area is the sum of the weights, so partial pixels lose only their share of sky: a sum of
    // 5000 over area 300 with sky 10 leaves 2000. Without sky samples the level is 0 and the raw
    // sum remains.
    a.NetCount = sum - level.Level * area;
    return {a.NetCount, area, level.Variance, level.Accepted,
            method == TBackgroundMethod::Mode ? ModeSkyErrorFactor : MedianSkyErrorFactor};
}

} // namespace

TApertureRadii OrderRadii(TApertureRadii r) {
    // The inner edge is settled first because the outer edge is measured from it: 10, 11, 12
    // become 10, 12, 14.
    if (r.Inner < r.Aperture + 2) r.Inner = r.Aperture + 2;
    if (r.Outer < r.Inner + 2) r.Outer = r.Inner + 2;
    if (r.Aperture > r.Inner - 1) r.Aperture = r.Inner - 1;
    if (r.Inner > r.Outer - 1) r.Inner = r.Outer - 1;
    return r;
}

void ComputeApertures(const TGreyPlane& plane, std::vector<TAperture>& apertures,
                      const TPhotometrySettings& settings) {
    if (apertures.empty()) return;
    for (TAperture& a : apertures)
        a.SNR =
            SignalToNoise(MeasureAperture(plane, a, settings.PartialPixels, settings.Background),
                          settings.Camera);
    TAperture& standard = apertures.front();
    standard.StdMagnitude = settings.StdMagnitude;
    // The standard passes through the same loop; its ratio to itself is 1, so it gets exactly the
    // standard magnitude. A star with a hundredth of its count comes out 5 higher, 15 against 10.
    for (TAperture& a : apertures) {
        a.Magnitude = MissingMagnitude;
        if (!(a.Flags & afNoSky)) {
            // Both counts are known to be positive before the logarithm is taken.
            if (a.NetCount <= 0)
                a.Flags |= afNoSignal;
            else if (standard.NetCount <= 0 || (standard.Flags & afNoSky))
                a.Flags |= afNoStandard;
            else
                a.Magnitude =
                    standard.StdMagnitude - 2.5 * std::log10(a.NetCount / standard.NetCount);
        }
    }
}

bool AddAperture(const TGreyPlane& plane, std::vector<TAperture>& apertures, int x, int y,
                 const TApertureRadii& radii, std::uint32_t colour,
                 const TPhotometrySettings& settings) {
    const std::optional<TCentroid> c = Centroid(plane, x, y, radii.Aperture);
    if (!c) return false;
    const float r3 = radii.Outer;
    // The centroid can lie off the clicked pixel, so the annulus is checked about the centroid,
    // and before anything is added to the list.
    if (c->CX - r3 < 0 || c->CX + r3 > float(plane.Width - 1) || c->CY - r3 < 0 ||
        c->CY + r3 > float(plane.Height - 1))
        return false;
    TAperture& a = apertures.emplace_back();
    a.CX = c->CX;
    a.CY = c->CY;
    a.ApertureRadius = radii.Aperture;
    a.AnnulusInner = radii.Inner;
    a.AnnulusOuter = radii.Outer;
    a.Colour = colour;
    // The whole list is computed, so changed settings reach the earlier apertures too.
    ComputeApertures(plane, apertures, settings);
    return true;
}

void RestyleApertures(const TGreyPlane& plane, std::vector<TAperture>& apertures,
                      const TApertureRadii& radii, std::uint32_t colour,
                      const TPhotometrySettings& settings) {
    for (TAperture& a : apertures) {
        a.ApertureRadius = radii.Aperture;
        a.AnnulusInner = radii.Inner;
        a.AnnulusOuter = radii.Outer;
        a.Colour = colour;
    }
    ComputeApertures(plane, apertures, settings);
}

std::string ApertureNote(const TAperture& aperture) {
    static const std::pair<unsigned, const char*> Words[] = {{afEdge, "edge"},
                                                             {afSaturated, "saturated"},
                                                             {afNoSky, "no sky"},
                                                             {afNoSignal, "no signal"},
                                                             {afNoStandard, "no standard"}};
    std::string note;
    // The words appear in the order of the table, not in the order the flags were set.
    for (const auto& [flag, word] : Words)
        if (aperture.Flags & flag) note += (note.empty() ? "" : ", ") + std::string(word);
    const auto blanks = [&](int count, const char* where) {
        if (count > 0)
            note += (note.empty() ? "" : ", ") + std::to_string(count) + " NaN in " + where;
    };
    blanks(aperture.ApertureBlanks, "aperture");
    blanks(aperture.AnnulusBlanks, "annulus");
    return note;
}

} // namespace qv
