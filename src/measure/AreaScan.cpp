/*
 * Gathers sums, level counts and extremes of one rectangle of an image. The constructor clips the
 * rectangle once, and the accessors then address rows relative to it after testing the image kind,
 * since a row is reinterpreted as that kind's sample type. The parallel accessors fill a private
 * partial result per row range and merge the partials afterwards on the calling thread. The image
 * is held by reference, so it must outlive the scan.
 */
#include "AreaScan.h"

#include "core/ParallelRows.h"
#include "core/Rounding.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace qv {

int GreyBin(double v, double scale) {
    // Written as a negated test so that NaN, which fails every comparison, also lands in bin 0.
    if (!(v > 0)) return 0;
    const double b = v * scale;
    // From 255.5 up the product could round to 256, past the last bin, while 255.4 still rounds to
    // 255. Infinite and NaN products end here too, before the conversion to int.
    if (!(b < 255.5)) return 255;
    return RoundInt(b);
}

// Fresh sums are neutral here: their minimum is the largest 32-bit value and their maximum 0, so a
// part without samples changes nothing.
void TLevelSums::Add(const TLevelSums& other) {
    Count += other.Count;
    Sum += other.Sum;
    SumSquares += other.SumSquares;
    Minimum = std::min(Minimum, other.Minimum);
    Maximum = std::max(Maximum, other.Maximum);
}

namespace {

// body(first, last, partial) over row ranges on both cores, one partial per range.
template <class Partial, class Body>
std::vector<Partial> PerThread(int rows, int width, Body body) {
    std::vector<Partial> partials;
    std::mutex guard;
    // The lambda refers to locals of this call, so the code relies on ParallelRows returning only
    // when all ranges are done.
    ParallelRows(rows, width, HardwareThreads(), [&](int first, int last) {
        Partial partial{};
        body(first, last, partial);
        // Only the hand-over is locked; the body works on its own partial without waiting.
        // Partials therefore arrive in the order the ranges finish, and callers may merge them
        // only in ways that do not depend on order.
        const std::lock_guard<std::mutex> lock(guard);
        partials.push_back(std::move(partial));
    });
    return partials;
}

// Sums of one row of levels whose samples sit stride values apart.
template <class T>
void SumLevels(const T* p, int width, int stride, TLevelSums& out) {
    std::uint64_t sum = 0, squares = 0;
    // Starting from the values already in out lets one partial collect row after row.
    std::uint32_t lo = out.Minimum, hi = out.Maximum;
    for (int x = 0; x < width; ++x, p += stride) {
        const std::uint32_t v = *p;
        sum += v;
        // One 16-bit level squared can nearly fill 32 bits (65535 x 65535 = 4294836225), so a
        // second one would overflow a 32-bit sum.
        squares += static_cast<std::uint64_t>(v) * v;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    out.Count += static_cast<std::uint64_t>(width);
    out.Sum += sum;
    out.SumSquares += squares;
    out.Minimum = lo;
    out.Maximum = hi;
}

// Zero samples for kinds an accessor does not read.
TLevelSums ZeroSums(long long pixels) {
    TLevelSums out;
    out.Count = static_cast<std::uint64_t>(pixels);
    // An empty area keeps the neutral minimum, otherwise it would pull a merged minimum down to 0.
    if (pixels > 0) out.Minimum = 0;
    return out;
}

} // namespace

TAreaScan::TAreaScan(const TArea& area, const TFImage& image) : FImage(image) {
    // Right and Bottom belong to the area, hence the limits at Width - 1 and Height - 1 and the +
    // 1 in the extents: columns -5 to 9 are cut to 0 to 9, a width of 10.
    const int left = std::max(area.Left, 0);
    const int top = std::max(area.Top, 0);
    const int right = std::min(area.Right, image.Width - 1);
    const int bottom = std::min(area.Bottom, image.Height - 1);
    // The extents then stay 0, so Pixels() gives 0 and there are no rows to read.
    if (right < left || bottom < top || image.Dib == nullptr) return;
    FLeft = left;
    FTop = top;
    FWidth = right - left + 1;
    FHeight = bottom - top + 1;
}

const std::uint8_t* TAreaScan::RowAt(int y) const {
    const int bytesPerPixel = FImage.BPP / 8;
    // The offset is in bytes: with 48 bits per pixel and a left edge of 10 the row starts 60 bytes
    // in. Widening before the product keeps it from overflowing int.
    return FImage.Row(FTop + y) + static_cast<std::ptrdiff_t>(FLeft) * bytesPerPixel;
}

TLevelSums TAreaScan::Grey16Sums() const {
    if (FImage.Kind() != TImageKind::Grey16) return ZeroSums(Pixels());
    TLevelSums total;
    for (const TLevelSums& part : PerThread<TLevelSums>(FHeight, FWidth, [&](int a, int b, auto& s) {
             for (int y = a; y < b; ++y)
                 SumLevels(reinterpret_cast<const std::uint16_t*>(RowAt(y)), FWidth, 1, s);
         }))
        total.Add(part);
    return total;
}

std::vector<std::uint64_t> TAreaScan::Grey16Levels() const {
    std::vector<std::uint64_t> levels(65536, 0);
    if (FImage.Kind() != TImageKind::Grey16) {
        levels[0] = static_cast<std::uint64_t>(Pixels());
        return levels;
    }
    using TCounts = std::vector<std::uint32_t>;
    const auto parts = PerThread<TCounts>(FHeight, FWidth, [&](int a, int b, TCounts& counts) {
        // A new partial is an empty vector, so it needs its size before the first count. The
        // partials count in 32 bits, enough for 4294967295 equal samples in one range; the merged
        // counts have 64.
        counts.assign(65536, 0);
        for (int y = a; y < b; ++y) {
            const auto* row = reinterpret_cast<const std::uint16_t*>(RowAt(y));
            for (int x = 0; x < FWidth; ++x) ++counts[row[x]];
        }
    });
    for (const TCounts& counts : parts)
        for (std::size_t i = 0; i < counts.size(); ++i) levels[i] += counts[i];
    return levels;
}

TFloatExtremes TAreaScan::FloatExtremes() const {
    TFloatExtremes total;
    if (FImage.Kind() != TImageKind::Grey32) return total;
    const auto parts = PerThread<TFloatExtremes>(FHeight, FWidth, [&](int a, int b, auto& e) {
        for (int y = a; y < b; ++y) {
            const float* row = FloatRow(y);
            for (int x = 0; x < FWidth; ++x) {
                const double v = row[x];
                // Only NaN differs from itself; infinite samples do take part.
                if (v != v) continue;
                // Found marks the first number. Without it the initial 0 would pass for a sample,
                // and 5 and 7 would give a minimum of 0.
                if (!e.Found || v < e.Minimum) e.Minimum = v;
                if (!e.Found || v > e.Maximum) e.Maximum = v;
                e.Found = true;
            }
        }
    });
    for (const TFloatExtremes& e : parts) {
        // A range of nothing but NaN still carries its initial zeros, which are not extremes.
        if (!e.Found) continue;
        if (!total.Found || e.Minimum < total.Minimum) total.Minimum = e.Minimum;
        if (!total.Found || e.Maximum > total.Maximum) total.Maximum = e.Maximum;
        total.Found = true;
    }
    return total;
}

std::array<std::uint64_t, 256> TAreaScan::FloatBins(double scale) const {
    using TBins = std::array<std::uint64_t, 256>;
    TBins total{};
    if (FImage.Kind() != TImageKind::Grey32) return total;
    const auto parts = PerThread<TBins>(FHeight, FWidth, [&](int a, int b, TBins& bins) {
        bins.fill(0);
        for (int y = a; y < b; ++y) {
            const float* row = FloatRow(y);
            // NaN must be left out here because GreyBin would count it in bin 0.
            for (int x = 0; x < FWidth; ++x)
                if (!std::isnan(row[x])) ++bins[static_cast<std::size_t>(GreyBin(row[x], scale))];
        }
    });
    for (const TBins& bins : parts)
        for (std::size_t i = 0; i < bins.size(); ++i) total[i] += bins[i];
    return total;
}

std::array<TLevelSums, 3> TAreaScan::ColourSums() const {
    using TSums = std::array<TLevelSums, 3>;
    const TImageKind kind = FImage.Kind();
    if (kind != TImageKind::RGB24 && kind != TImageKind::RGB48) {
        const TLevelSums zero = ZeroSums(Pixels());
        return {zero, zero, zero};
    }
    const auto parts = PerThread<TSums>(FHeight, FWidth, [&](int a, int b, TSums& s) {
        for (int y = a; y < b; ++y) {
            if (kind == TImageKind::RGB48) {
                const auto* p = reinterpret_cast<const std::uint16_t*>(RowAt(y));
                // Samples are interleaved, so channel c starts c values in and recurs every 3.
                for (int c = 0; c < 3; ++c) SumLevels(p + c, FWidth, 3, s[c]);
            } else {
                const std::uint8_t* p = RowAt(y); // blue, green, red
                // The result is indexed red, green, blue while the bytes run the other way: c = 0
                // starts at p + 2, the red byte.
                for (int c = 0; c < 3; ++c) SumLevels(p + 2 - c, FWidth, 3, s[c]);
            }
        }
    });
    TSums total;
    for (const TSums& part : parts)
        for (int c = 0; c < 3; ++c) total[c].Add(part[c]);
    return total;
}

TColourLevels TAreaScan::ColourLevels() const {
    TColourLevels total;
    const TImageKind kind = FImage.Kind();
    if (kind != TImageKind::RGB24 && kind != TImageKind::RGB48) return total;
    const std::size_t levels = kind == TImageKind::RGB48 ? 65536 : 256;
    using TCounts = std::array<std::vector<std::uint32_t>, 3>;
    const auto parts = PerThread<TCounts>(FHeight, FWidth, [&](int a, int b, TCounts& counts) {
        // Sized by the kind, so any sample value is a valid index and the merge below finds equal
        // lengths.
        for (auto& c : counts) c.assign(levels, 0);
        for (int y = a; y < b; ++y) {
            if (kind == TImageKind::RGB48) {
                const auto* p = reinterpret_cast<const std::uint16_t*>(RowAt(y));
                for (int x = 0; x < FWidth; ++x, p += 3)
                    for (int c = 0; c < 3; ++c) ++counts[c][p[c]];
            } else {
                const std::uint8_t* p = RowAt(y);
                for (int x = 0; x < FWidth; ++x, p += 3)
                    for (int c = 0; c < 3; ++c) ++counts[c][p[2 - c]];
            }
        }
    });
    for (auto& channel : total) channel.assign(levels, 0);
    for (const TCounts& counts : parts)
        for (int c = 0; c < 3; ++c)
            for (std::size_t i = 0; i < counts[c].size(); ++i) total[c][i] += counts[c][i];
    return total;
}

} // namespace qv
