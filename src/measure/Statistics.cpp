/*
 * Computes extremes, histograms, means and deviations over an area by way of TAreaScan, which
 * reads the samples. Integer images are reduced to per-level counts or exact sums first and turned
 * into doubles at the end, while float images are walked sample by sample so that NaN can be
 * skipped. The public routines run their work inside Guarded and fill a result declared outside
 * it, which is how values set before a fault survive. No state is kept between calls.
 */
#include "Statistics.h"

#include "AreaScan.h"
#include "core/Rounding.h"
#include "core/errors.h"

#include <cmath>
#include <exception>
#include <stdexcept>

namespace qv {

// The edges are inclusive, so a 100 x 50 image gives 0, 0, 99, 49.
TArea WholeImage(const TFImage& image) { return {0, 0, image.Width - 1, image.Height - 1}; }

namespace {

// Runs body; a fault inside it shows the routine's numbered error and keeps what was computed.
template <class Body>
bool Guarded(IMessageSink& sink, int code, Body&& body) {
    // Only std::exception and its descendants are turned into a message; anything else thrown
    // passes through to the caller.
    try {
        body();
        return true;
    } catch (const std::exception&) {
        ShowErrorNumber(sink, code);
        return false;
    }
}

void SetExtremes(TGreyExtremes& out, const TLevelSums& sums) {
    // Without samples the caller's start values stay, so an empty area can be told from one of
    // zeros.
    if (sums.Count == 0) return;
    out.Minimum = sums.Minimum;
    out.Maximum = sums.Maximum;
}

// Sum of squared deviations from the mean, from exact integer sums: n Σv² − (Σv)² is an exact
// integer, so the only rounding is the final division.
__extension__ using TWide = unsigned __int128;

double SquaredDeviations(const TLevelSums& s) {
    if (s.Count == 0) return 0;
    const TWide n = s.Count;
    const TWide sum = s.Sum;
    // For samples 1, 2 and 4: 3 * 21 - 7 * 7 = 14, and 14 / 3 = 4.67 is the sum of squared
    // deviations. The difference is never below 0, so the unsigned subtraction can't wrap. The
    // products need 128 bits: 10^8 samples near 65535 give a first product of about 4 * 10^25, far
    // past 64 bits.
    const TWide scaled = n * s.SumSquares - sum * sum;
    return static_cast<double>(scaled) / static_cast<double>(s.Count);
}

void FillGrey(TGreyStatistics& out, const TLevelSums& s) {
    // Set before the early return, so an empty area reports a count of 0 with the other figures at
    // their defaults.
    out.Count = static_cast<std::int32_t>(s.Count);
    if (s.Count == 0) return;
    out.Minimum = s.Minimum;
    out.Maximum = s.Maximum;
    out.Sum = static_cast<double>(s.Sum);
    out.Mean = out.Sum / static_cast<double>(s.Count);
    out.StdDev = std::sqrt(SquaredDeviations(s) / static_cast<double>(s.Count));
}

// Float samples: two passes in row order, sums in double precision. Blank (NaN) samples are no
// value: they are counted apart and left out of the rest.
void Grey32Statistics(const TAreaScan& scan, TGreyStatistics& out) {
    double sum = 0;
    double lo = 0, hi = 0;
    // Makes the first real sample set both extremes; otherwise the starting 0 would remain as the
    // minimum of 5 and 7. A leading NaN returns before this flag is cleared.
    bool first = true;
    long long blanks = 0;
    scan.ForEachFloat([&](float v) {
        if (std::isnan(v)) {
            ++blanks;
            return;
        }
        sum += v;
        if (first || v < lo) lo = v;
        if (first || v > hi) hi = v;
        first = false;
    });
    // Samples 5, NaN and 7 give n = 2, blanks = 1, a mean of 6 and a deviation of 1.
    const long long n = scan.Pixels() - blanks;
    out.Count = static_cast<std::int32_t>(n);
    out.Blanks = static_cast<std::int32_t>(blanks);
    // An area of blanks alone stops here, before the divisions by n, with just Count and Blanks
    // set.
    if (n == 0) return;
    out.Minimum = lo;
    out.Maximum = hi;
    out.Sum = sum;
    out.Mean = sum / static_cast<double>(n);
    double squares = 0;
    const double mean = out.Mean;
    // The second pass needs the finished mean and must skip the same samples as the first, or the
    // squares would not match n.
    scan.ForEachFloat([&](float v) {
        if (!std::isnan(v)) squares += (v - mean) * (v - mean);
    });
    out.StdDev = std::sqrt(squares / static_cast<double>(n));
}

} // namespace

// Images of other kinds match neither test and return the start values 2e32 and 0 without an
// error. The same happens for a float area in which no extreme was found.
TGreyExtremes AreaMinMax(const TArea& area, const TFImage& image, IMessageSink& sink) {
    TGreyExtremes out;
    Guarded(sink, 3000, [&] {
        const TAreaScan scan(area, image);
        if (image.Kind() == TImageKind::Grey16) SetExtremes(out, scan.Grey16Sums());
        if (image.Kind() == TImageKind::Grey32) {
            const TFloatExtremes e = scan.FloatExtremes();
            if (e.Found) out = {e.Minimum, e.Maximum};
        }
    });
    return out;
}

TAreaGreyHistogram AreaHistogram(const TArea& area, const TFImage& image, IMessageSink& sink) {
    TAreaGreyHistogram out;
    Guarded(sink, 3001, [&] {
        // This call has its own guard: a fault in it shows error 3000 and returns normally, so the
        // work here goes on with the start values.
        const TGreyExtremes extremes = AreaMinMax(area, image, sink);
        out.Minimum = extremes.Minimum;
        out.Maximum = extremes.Maximum;
        // An area holding only zeros returns with every bin still 0; its pixels are not counted
        // into bin 0.
        if (extremes.Minimum == 0 && extremes.Maximum == 0) {
            out.Scale = 1;
            return;
        }
        // Without a positive sample every sample counts as 0, in bin 0.
        out.Scale = extremes.Maximum > 0 ? 255 / extremes.Maximum : 1;
        const TAreaScan scan(area, image);
        // A maximum of 1000 gives the scale 0.255, which takes a sample of 200 to 51 and the
        // maximum to 255.
        const double scale = out.Scale;
        if (image.Kind() == TImageKind::Grey32) {
            const std::array<std::uint64_t, 256> bins = scan.FloatBins(scale);
            for (int i = 0; i < 256; ++i) out.Counts[i] = static_cast<double>(bins[i]);
            return;
        }
        // Other kinds read as 0 through the grey accessor; Grey16 by level.
        const std::vector<std::uint64_t> levels = scan.Grey16Levels();
        // Binning whole levels calls GreyBin once per level present instead of once per pixel.
        // Several levels can share a bin, hence the addition.
        for (int level = 0; level < 65536; ++level)
            if (levels[level] != 0) out.Counts[GreyBin(level, scale)] += levels[level];
    });
    return out;
}

TAreaColourHistogram AreaColourHistogram(const TArea& area, const TFImage& image,
                                         IMessageSink& sink) {
    TAreaColourHistogram out;
    Guarded(sink, 3002, [&] {
        const bool wide = image.Kind() == TImageKind::RGB48;
        // 65535 / 257 is exactly 255, so the highest 16-bit level lands in the last bin and the
        // index stays within the 256 bins.
        out.Scale = wide ? 1.0 / 257 : 1.0;
        const TAreaScan scan(area, image);
        const TColourLevels levels = scan.ColourLevels();
        for (int c = 0; c < 3; ++c)
            for (int level = 0; level < static_cast<int>(levels[c].size()); ++level)
                out.Counts[RoundInt(level * out.Scale)][c] +=
                    static_cast<std::uint32_t>(levels[c][level]);
    });
    return out;
}

// Float images need the two-pass route that leaves out NaN; the remaining kinds go through the
// exact integer sums.
TGreyStatistics AreaStatistics(const TArea& area, const TFImage& image, IMessageSink& sink) {
    TGreyStatistics out;
    Guarded(sink, 3003, [&] {
        const TAreaScan scan(area, image);
        if (image.Kind() == TImageKind::Grey32)
            Grey32Statistics(scan, out);
        else
            FillGrey(out, scan.Grey16Sums());
    });
    return out;
}

TColourStatistics AreaColourStatistics(const TArea& area, const TFImage& image,
                                       IMessageSink& sink) {
    TColourStatistics out;
    Guarded(sink, 3004, [&] {
        const TAreaScan scan(area, image);
        const std::array<TLevelSums, 3> sums = scan.ColourSums();
        // One pixel gives one sample to each channel, so the first channel's count serves all
        // three.
        out.Count = static_cast<std::int32_t>(sums[0].Count);
        if (sums[0].Count == 0) return;
        const double n = static_cast<double>(sums[0].Count);
        for (int c = 0; c < 3; ++c) {
            out.Minimum[c] = sums[c].Minimum;
            out.Maximum[c] = sums[c].Maximum;
            out.Mean[c] = static_cast<double>(sums[c].Sum) / n;
            out.SumSquares[c] = SquaredDeviations(sums[c]);
            out.StdDev[c] = std::sqrt(out.SumSquares[c] / n);
        }
    });
    return out;
}

double MeanLevel(const TFImage& image, IMessageSink& sink) {
    // Stays as the result for kinds that the switch doesn't handle.
    double out = 127;
    const bool done = Guarded(sink, 3005, [&] {
        // Thrown on purpose to reach Guarded, which shows error 3005; it also keeps the divisions
        // below from a pixel count of 0.
        if (image.Width <= 0 || image.Height <= 0) throw std::domain_error("empty image");
        const TAreaScan scan(WholeImage(image), image);
        // The cast comes before the multiplication, so a large width times height can't overflow
        // int.
        const double pixels = static_cast<double>(image.Width) * image.Height;
        switch (image.Kind()) {
        case TImageKind::RGB24:
        case TImageKind::RGB48: {
            const std::array<TLevelSums, 3> sums = scan.ColourSums();
            const double total = static_cast<double>(sums[0].Sum) +
                                 static_cast<double>(sums[1].Sum) +
                                 static_cast<double>(sums[2].Sum);
            // A single pixel of 10, 20 and 60 gives 90 / 3 / 1 = 30.
            out = total / 3 / pixels;
            break;
        }
        case TImageKind::Grey16:
            out = static_cast<double>(scan.Grey16Sums().Sum) / pixels;
            break;
        case TImageKind::Grey32: {
            // The mean of the values: blank (NaN) samples are left out.
            double sum = 0, values = 0;
            scan.ForEachFloat([&](float v) {
                if (std::isnan(v)) return;
                sum += v;
                ++values;
            });
            out = sum / values;
            break;
        }
        default:
            break;
        }
    });
    // Unlike the other routines, a fault here discards what was computed and returns 1.
    return done ? out : 1;
}

} // namespace qv
