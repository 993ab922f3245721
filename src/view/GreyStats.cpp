#include "GreyStats.h"

#include "core/ParallelRows.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <mutex>
#include <random>
#include <stdexcept>

namespace qv {
namespace {

enum class TGreyKind { None, Grey16, Grey32 };

// Grey32 includes FreeImage's unsigned 32-bit type, whose words are read as floats.
TGreyKind GreyKindOf(const TFImage& image) {
    if (!image.IsGrey) return TGreyKind::None;
    if (image.BPP == 16) return TGreyKind::Grey16;
    if (image.BPP == 32) return TGreyKind::Grey32;
    return TGreyKind::None;
}

// Grey data without pixels to read is a fault of the caller's image, reported like any other.
void CheckPixels(const TFImage& image) {
    if (!image.Dib || image.Width <= 0 || image.Height <= 0 ||
        FreeImage_GetWidth(image.Dib) != static_cast<unsigned>(image.Width) ||
        FreeImage_GetHeight(image.Dib) != static_cast<unsigned>(image.Height))
        throw std::runtime_error("grey image without pixels");
}

template <class Sample, class Visit>
void VisitRowsOf(const TFImage& image, int firstRow, int lastRow, int step, Visit& visit) {
    for (int y = firstRow; y < lastRow; y += step) {
        const auto* row = reinterpret_cast<const Sample*>(image.Row(y));
        for (int x = 0; x < image.Width; x += step)
            visit(static_cast<double>(row[x]));
    }
}

// Calls visit(sample) for every step-th sample of every step-th row of rows [firstRow, lastRow)
// (firstRow on the step's grid). Only the grey kinds have samples.
template <class Visit>
void VisitSamples(const TFImage& image, int firstRow, int lastRow, int step, Visit& visit) {
    switch (GreyKindOf(image)) {
    case TGreyKind::Grey16:
        VisitRowsOf<std::uint16_t>(image, firstRow, lastRow, step, visit);
        break;
    case TGreyKind::Grey32:
        VisitRowsOf<float>(image, firstRow, lastRow, step, visit);
        break;
    case TGreyKind::None:
        break;
    }
}

// Splits every step-th row among both cores; scanRows(firstRow, lastRow) returns a part, which
// merge folds into the result under a lock. The parts are exact, so the split does not matter.
template <class Part, class ScanRows, class Merge>
void ScanInParallel(const TFImage& image, int step, ScanRows&& scanRows, Merge&& merge) {
    std::mutex lock;
    const int rows = (image.Height + step - 1) / step;
    ParallelRows(rows, image.Width / step + 1, HardwareThreads(), [&](int first, int last) {
        const Part part = scanRows(first * step, std::min(last * step, image.Height));
        const std::lock_guard guard(lock);
        merge(part);
    });
}

void Include(TGreyRange& range, double v) {
    if (v < range.Minimum) range.Minimum = v;
    if (v > range.Maximum) range.Maximum = v;
}

// The bin of a scaled value, with the clamp's rule: NaN (a zero maximum gives an infinite scale,
// and 0 times infinity) and anything below 0 fall into bin 0.
int BinOf(double scaled) {
    const double bin = std::nearbyint(scaled);
    if (!(bin >= 0)) return 0;
    if (bin > 255) return 255;
    return static_cast<int>(bin);
}

using TCounts = std::array<std::int64_t, 256>;

void CountBins(const TFImage& image, int step, TGreyHistogram& histogram) {
    const double scale = histogram.Scale;
    const auto scanRows = [&](int firstRow, int lastRow) {
        TCounts counts{};
        // Blank (NaN) samples are no value and fall in no bin.
        auto count = [&](double v) {
            if (!std::isnan(v)) counts[BinOf((v < 0 ? 0 : v) * scale)] += 10000;
        };
        VisitSamples(image, firstRow, lastRow, step, count);
        return counts;
    };
    const auto merge = [&](const TCounts& part) {
        for (int i = 0; i < 256; ++i)
            histogram.Counts[i] += part[i];
    };
    ScanInParallel<TCounts>(image, step, scanRows, merge);
}

} // namespace

int GreyMinMax(const TFImage& image, TGreyRange& range) {
    range = TGreyRange{};
    try {
        if (GreyKindOf(image) == TGreyKind::None) return 0;
        CheckPixels(image);
        const auto scanRows = [&](int firstRow, int lastRow) {
            TGreyRange part;
            auto include = [&part](double v) { Include(part, v); };
            VisitSamples(image, firstRow, lastRow, 1, include);
            return part;
        };
        const auto merge = [&](const TGreyRange& part) {
            range.Minimum = std::min(range.Minimum, part.Minimum);
            range.Maximum = std::max(range.Maximum, part.Maximum);
        };
        ScanInParallel<TGreyRange>(image, 1, scanRows, merge);
        return 0;
    } catch (const std::exception&) {
        ShowErrorNumber(image.Messages(), 2004);
        return -1;
    }
}

int GreyHistogram(const TFImage& image, int step, TGreyHistogram& histogram) {
    histogram = TGreyHistogram{};
    TGreyRange range;
    if (GreyMinMax(image, range) != 0) return -1; // its own error box is shown
    try {
        if (step < 1) throw std::invalid_argument("histogram step below 1");
        histogram.Minimum = range.Minimum;
        histogram.Maximum = range.Maximum;
        if (range.Minimum == 0 && range.Maximum == 0) return 0;
        histogram.Scale = 255 / range.Maximum;
        if (GreyKindOf(image) != TGreyKind::None) {
            CountBins(image, step, histogram);
        } else {
            // Kinds without grey samples read as 0 everywhere.
            const std::int64_t columns = (image.Width + step - 1) / step;
            const std::int64_t rows = (image.Height + step - 1) / step;
            histogram.Counts[BinOf(0 * histogram.Scale)] += 10000 * columns * rows;
        }
        return 0;
    } catch (const std::exception&) {
        ShowErrorNumber(image.Messages(), 2002);
        return -1;
    }
}

int GreySampleMinMax(const TFImage& image, int count, TGreyRange& range) {
    range = TGreyRange{};
    try {
        const TGreyKind kind = GreyKindOf(image);
        if (kind == TGreyKind::None) return 0;
        CheckPixels(image);
        std::mt19937_64 generator(static_cast<std::uint64_t>(
            std::chrono::system_clock::now().time_since_epoch().count()));
        std::uniform_int_distribution<int> column(0, image.Width - 1);
        std::uniform_int_distribution<int> row(0, image.Height - 1);
        for (int i = 0; i < count; ++i) {
            const int x = column(generator);
            const int y = row(generator);
            Include(range, kind == TGreyKind::Grey16 ? image.GetGrey16(x, y)
                                                     : static_cast<double>(image.GetGrey32(x, y)));
        }
        return 0;
    } catch (const std::exception&) {
        ShowErrorNumber(image.Messages(), 2005);
        return -1;
    }
}

} // namespace qv
