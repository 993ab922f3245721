/*
 * Equalises an image's histogram through lookup tables. MakeHistEqTable counts the pixels in bins,
 * turns the counts into a cumulative curve and derives the output for each grey bin or colour
 * level; HistEqRow and HistEqDisplayRow then only look samples up. RunHistEq does both for a whole
 * image, overwriting its plane, so the table must be complete before the first row is written.
 * Grey samples must get the same bin when counted and when mapped, which is why GreyBins serves
 * both.
 */
#include "HistEq.h"

#include "core/ParallelRows.h"
#include "core/Rounding.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <mutex>
#include <new>
#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qv {

namespace {

constexpr int Bins = THistEqTable::Bins;
// Adding 1 to a single-precision count of 2^24 gives 2^24 again.
constexpr std::int64_t Saturated = 16777216;

// Exactly one plane may be given, the one the kind calls for, in the size the facts state.
// Non-empty sizes also guarantee at least one counted pixel, so Cmax is not 0 when the colour
// mapping divides by it.
bool Matches(const TImageFacts& facts, const TDataContainer* grey,
             const TDataContainerRGB* colour) {
    if (facts.Width <= 0 || facts.Height <= 0) return false;
    if (facts.IsGrey())
        return grey && !colour && grey->Width() == facts.Width && grey->Height() == facts.Height;
    const bool kind = facts.Kind == TImageKind::RGB24 || facts.Kind == TImageKind::RGB48;
    return kind && colour && !grey && colour->Width() == facts.Width &&
           colour->Height() == facts.Height;
}

#if defined(__x86_64__)
// GreyBins eight samples at a time, for processors with AVX2; the count of samples done.
__attribute__((target("avx2"))) int GreyBinsAvx2(const float* in, int width, float k,
                                                 std::uint16_t* bins) {
    const __m256d factor = _mm256_set1_pd(k), zero = _mm256_setzero_pd();
    const __m256d top = _mm256_set1_pd(Bins - 1);
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        // The zero must stay the second operand: that is the one returned when a sample is NaN.
        const __m256 v = _mm256_max_ps(_mm256_loadu_ps(in + x), _mm256_setzero_ps());
        const __m256d low = _mm256_mul_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(v)), factor);
        const __m256d high = _mm256_mul_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(v, 1)), factor);
        // Clamped before the conversion, since a double beyond the int range would convert to a
        // negative number. The conversion rounds to nearest, ties to even, in the default rounding
        // mode.
        const __m128i lowBins = _mm256_cvtpd_epi32(_mm256_min_pd(_mm256_max_pd(low, zero), top));
        const __m128i highBins = _mm256_cvtpd_epi32(_mm256_min_pd(_mm256_max_pd(high, zero), top));
        // Packing with signed saturation loses nothing, as bins end at 4095. The 128-bit form
        // keeps the eight samples in order, low half first.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bins + x), _mm_packs_epi32(lowBins, highBins));
    }
    return x;
}

bool HasAvx2() {
    // The processor is asked once; later calls read the stored answer.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}
#endif

// Bins of grey samples: round(max(v, 0) x k), the product exact in double precision, clamped to
// 0 … 4095 (NaN counts as 0).
void GreyBins(const float* in, int width, float k, std::uint16_t* bins) {
    // Each loop takes over at the x where the one before stopped: eights, fours, then single
    // samples. All must round alike, because GreyBin passes one sample and so gets the last loop,
    // while image rows mostly get the others. With K = 4.095 (data maximum 1000) a sample of 200
    // falls in bin 819.
    int x = 0;
#if defined(__x86_64__)
    if (HasAvx2()) x = GreyBinsAvx2(in, width, k, bins);
#endif
#if defined(__SSE2__)
    const __m128d factor = _mm_set1_pd(k), zero = _mm_setzero_pd(), top = _mm_set1_pd(Bins - 1);
    auto round2 = [&](__m128d v) {
        return _mm_cvtpd_epi32(_mm_min_pd(_mm_max_pd(_mm_mul_pd(v, factor), zero), top));
    };
    for (; x + 4 <= width; x += 4) {
        // max(v, 0) gives 0 for NaN: the second operand wins an unordered comparison.
        const __m128 v = _mm_max_ps(_mm_loadu_ps(in + x), _mm_setzero_ps());
        const __m128i both =
            _mm_unpacklo_epi64(round2(_mm_cvtps_pd(v)), round2(_mm_cvtps_pd(_mm_movehl_ps(v, v))));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(bins + x), _mm_packs_epi32(both, both));
    }
#endif
    for (; x < width; ++x) {
        const float v = in[x] >= 0 ? in[x] : 0.0f;
        double p = static_cast<double>(v) * k;
        // An infinite k times 0 is NaN; it becomes 0 here as in the vector loops.
        if (!(p >= 0)) p = 0;
        if (p > Bins - 1) p = Bins - 1;
        bins[x] = static_cast<std::uint16_t>(RoundInt(p));
    }
}

// Bins of colour pixels: the rounded intensity shifted right by b.
void ColourBins(const float* rgb, int width, int shift, std::uint16_t* bins) {
    for (int x = 0; x < width; ++x, rgb += 3) {
        // One bin for the pixel, not one per channel: 48-bit (1000, 2000, 3000) has intensity 2000
        // and, shifted by 4, falls in bin 125.
        const float intensity = (rgb[0] + rgb[1] + rgb[2]) / 3;
        bins[x] = static_cast<std::uint16_t>(
            std::min(ClampRound(intensity, 65535.0f) >> shift, Bins - 1));
    }
}

// Pixels per bin over the whole image. Each thread counts into four arrays in turn, so that runs
// of one level (a sky) do not wait on one counter; the totals are integer sums, the same however
// the rows are split.
template <class TRowBins>
std::vector<std::int64_t> CountBins(int height, int width, TRowBins&& rowBins) {
    std::vector<std::int64_t> total(Bins);
    std::mutex mutex;
    ParallelRows(height, width, HardwareThreads(), [&](int first, int last) {
        // The four arrays lie end to end, so array j counts bin s at j x Bins + s. They belong to
        // this thread and need no lock.
        std::vector<std::uint32_t> counts(4 * Bins);
        std::vector<std::uint16_t> bins(static_cast<std::size_t>(width));
        std::vector<std::int64_t> sums(Bins);
        for (int y = first; y < last; ++y) {
            rowBins(y, bins.data());
            int x = 0;
            for (; x + 4 <= width; x += 4) {
                ++counts[bins[x]];
                ++counts[Bins + bins[x + 1]];
                ++counts[2 * Bins + bins[x + 2]];
                ++counts[3 * Bins + bins[x + 3]];
            }
            for (; x < width; ++x)
                ++counts[bins[x]];
            // Flushed before a counter could wrap.
            if ((y - first) % 256 == 255 || y + 1 == last) {
                // A row adds at most about width / 4 to one counter, so 256 rows stay below 2^32
                // for widths up to some 67 million. The modulo folds the four arrays into one sum
                // per bin.
                for (int i = 0; i < 4 * Bins; ++i)
                    sums[i % Bins] += counts[i];
                std::fill(counts.begin(), counts.end(), 0u);
            }
        }
        // Taken once per range of rows, after its counting is finished, so the threads hardly wait
        // for each other.
        std::lock_guard lock(mutex);
        for (int i = 0; i < Bins; ++i)
            total[i] += sums[i];
    });
    return total;
}

// C(s) = H(s - 1) + H(s), the cumulative counts before and after the bin, so a bin stands at twice
// the middle of its own step. Counts 3, 5, 2 give C = 3, 11, 18. C never falls, which makes Cmax
// the last value. The sums stay in integers and are rounded only when stored.
void MakeC(THistEqTable& t, const std::vector<std::int64_t>& counts) {
    t.Histogram.resize(Bins);
    t.C.resize(Bins);
    std::int64_t below = 0; // H(s - 1)
    for (int s = 0; s < Bins; ++s) {
        const std::int64_t h = std::min(counts[s], Saturated);
        t.Histogram[s] = static_cast<float>(h);
        const std::int64_t cumulative = below + h;
        t.C[s] = static_cast<float>(below + cumulative);
        t.Cmax = std::max(t.Cmax, t.C[s]);
        below = cumulative;
    }
}

// Scales the curve so that Cmax lands on the top: C = 3, 11, 18 with top 255 gives 42.5, 155.8 and
// 255. The curve comes from pixel intensities but is applied to each channel by its own level.
void MakeColourMapping(THistEqTable& t) {
    t.T.resize(Bins);
    for (int s = 0; s < Bins; ++s)
        t.T[s] = static_cast<float>(static_cast<long double>(t.Top) * t.C[s] / t.Cmax);
    for (int level = 0; level < 65536; ++level) {
        // The shift is the one used for counting: in 48-bit colour, 16 neighbouring levels share
        // an output. Levels past the last bin take that bin's value.
        float v = t.T[std::min(level >> t.Shift, Bins - 1)];
        if (!(v >= 0)) v = 0;
        if (v > t.Top) v = t.Top;
        t.Levels[level] = v;
    }
}

// Scales the curve so that the data maximum keeps its value, then stretches it from the minimum's
// value b up to that. Say the maximum is 1000 and C is 20 in the minimum's bin, 110 in another and
// 200 in the maximum's: they scale to 100, 550 and 1000, and the stretch turns 550 into (550 -
// 100) x 1000 / 900 = 500.
void MakeGreyMapping(THistEqTable& t, const TImageFacts& facts) {
    const long double k = t.K;
    const float top = facts.DataMax;
    // S has to be set before equalised is called, as the lambda reads it through t.
    t.S = top / (t.C[t.GreyBin(top)] / k);
    auto equalised = [&](int bin) { return t.C[bin] / k * t.S; };
    t.Bottom = equalised(t.GreyBin(facts.DataMin));
    t.GreyTop = equalised(t.GreyBin(top));
    const long double b = t.Bottom, high = t.GreyTop;
    t.Result.resize(Bins);
    t.Shown.resize(Bins);
    for (int bin = 0; bin < Bins; ++bin) {
        long double e = equalised(bin);
        if (!(e >= 0)) e = 0;
        if (e > high) e = high;
        t.Result[bin] = static_cast<float>((e - b) * high / (high - b));
        long double shown = (e - b) * 255 / (high - b);
        // Bins below the data minimum's come out negative; the limits keep the conversion to a
        // byte in range.
        if (!(shown >= 0)) shown = 0;
        if (shown > 255) shown = 255;
        t.Shown[bin] = static_cast<std::uint8_t>(std::nearbyint(shown));
    }
}

} // namespace

int THistEqTable::GreyBin(float v) const {
    std::uint16_t bin;
    // Goes through GreyBins so that the data extremes land in the bins their samples were counted
    // in.
    GreyBins(&v, 1, K, &bin);
    return bin;
}

THistEqTable MakeHistEqTable(const TImageFacts& facts, const TDataContainer* grey,
                             const TDataContainerRGB* colour) {
    THistEqTable t;
    t.Kind = facts.Kind;
    t.Grey = facts.IsGrey();
    // Leaves Changes unset, which HistEqRow takes as a plain copy. A data maximum of 0 has to
    // leave here, before K divides by it.
    if (!Matches(facts, grey, colour) || (t.Grey && facts.DataMax == 0)) return t;
    t.Changes = true;
    const int width = facts.Width;
    if (t.Grey) {
        // K comes first because the counting lambda reads it from t; the mapping comes last
        // because it needs C.
        t.K = static_cast<float>(4095.0L / facts.DataMax);
        MakeC(t, CountBins(facts.Height, width, [&](int y, std::uint16_t* bins) {
                  GreyBins(grey->Row(y), width, t.K, bins);
              }));
        MakeGreyMapping(t, facts);
    } else {
        // Shifting by 4 brings the 65536 levels of 48-bit colour into 4096 bins. 24-bit levels are
        // bins as they stand and fill only the first 256.
        t.Shift = facts.Kind == TImageKind::RGB48 ? 4 : 0;
        t.Top = facts.ColourTop();
        MakeC(t, CountBins(facts.Height, width, [&](int y, std::uint16_t* bins) {
                  ColourBins(colour->Row(y), width, t.Shift, bins);
              }));
        MakeColourMapping(t);
    }
    return t;
}

// samples counts floats, so a colour pixel takes three. in and out may be the same row, as in
// RunHistEq: a sample, or a run of bins, is read before its place is written.
void HistEqRow(const THistEqTable& table, const float* in, float* out, int samples) {
    if (!table.Changes) {
        if (in != out) std::copy(in, in + samples, out);
        return;
    }
    if (!table.Grey) {
        for (int i = 0; i < samples; ++i)
            out[i] = table.Levels.Lookup(in[i]);
        return;
    }
    // Bins in short runs that stay in the first-level cache.
    std::uint16_t bins[256];
    for (int x = 0; x < samples; x += 256) {
        const int n = std::min(256, samples - x);
        GreyBins(in + x, n, table.K, bins);
        for (int i = 0; i < n; ++i)
            out[x + i] = table.Result[bins[i]];
    }
}

void HistEqDisplayRow(const THistEqTable& table, const float* in, std::uint8_t* bgr, int width) {
    // bgr keeps what it held when the table changes nothing.
    if (!table.Changes) return;
    if (!table.Grey) {
        float rgb[3 * 256];
        for (int x = 0; x < width; x += 256) {
            const int n = std::min(256, width - x);
            // Mapped into a local buffer of 256 pixels, so the image's own samples stay as they
            // are.
            HistEqRow(table, in + 3 * x, rgb, 3 * n);
            ColourDisplay(rgb, bgr + 3 * x, n, table.Kind);
        }
        return;
    }
    std::uint16_t bins[256];
    for (int x = 0; x < width; x += 256) {
        const int n = std::min(256, width - x);
        GreyBins(in + x, n, table.K, bins);
        for (int i = 0; i < n; ++i) {
            std::uint8_t* p = bgr + 3 * (x + i);
            p[0] = p[1] = p[2] = table.Shown[bins[i]];
        }
    }
}

// False for planes that do not match the facts, for a cancel and for memory that runs out; the
// first two return before a sample is written. An image with nothing to equalise counts as done
// and reports full progress.
bool RunHistEq(const TImageFacts& facts, TDataContainer* grey, TDataContainerRGB* colour,
               const TProgress& progress) {
    if (!Matches(facts, grey, colour)) return false;
    try {
        const THistEqTable table = MakeHistEqTable(facts, grey, colour);
        const int height = facts.Height;
        if (!table.Changes) {
            progress.Count(height, height);
            return true;
        }
        // The last moment a cancel is taken. The mapping is one short step in place: each sample
        // is read once and replaced, so a new plane would only add its allocation.
        if (progress.Cancelled()) return false;
        const int perRow = facts.Width * (grey ? 1 : 3);
        float* plane = grey ? grey->Data() : colour->Data();
        std::atomic<int> rowsDone{0};
        constexpr int Strip = 64;
        ParallelRows(height, perRow, HardwareThreads(), [&](int first, int last) {
            for (int a = first; a < last; a += Strip) {
                const int b = std::min(last, a + Strip);
                // Widened before the multiplication, since perRow x a can pass the int range in a
                // large image. The strip is handed on as one run, which relies on rows lying in
                // the plane without gaps.
                float* rows = plane + static_cast<std::size_t>(perRow) * a;
                HistEqRow(table, rows, rows, perRow * (b - a));
                // The atomic addition returns the new total over all the threads, so each strip
                // reports its own count. Reports from different threads may still arrive out of
                // order.
                progress.Count(rowsDone += b - a, height);
            }
        });
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace qv
