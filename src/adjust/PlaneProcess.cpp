#include "PlaneProcess.h"

#include "core/CpuFeatures.h"
#include "core/ParallelRows.h"
#include "core/Rounding.h"

#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace qv {

TImageFacts FactsOf(const TFImage& image) {
    TImageFacts f;
    f.Width = image.Width;
    f.Height = image.Height;
    f.Kind = image.Kind();
    f.DataMin = image.DataMin;
    f.DataMax = image.DataMax;
    f.DisplayMin = image.DisplayMin;
    f.DisplayMax = image.DisplayMax;
    return f;
}

void ColourDisplay(const float* rgb, std::uint8_t* bgr, int width, TImageKind kind) {
    const bool wide = kind == TImageKind::RGB48;
    const float top = wide ? 65535.0f : 255.0f;
    const int shift = wide ? 8 : 0;
    for (int x = 0; x < width; ++x, rgb += 3, bgr += 3) {
        bgr[2] = static_cast<std::uint8_t>(ClampRound(rgb[0], top) >> shift);
        bgr[1] = static_cast<std::uint8_t>(ClampRound(rgb[1], top) >> shift);
        bgr[0] = static_cast<std::uint8_t>(ClampRound(rgb[2], top) >> shift);
    }
}

void TPlaneProcess::ValueRows(TPlanes in, int first, int last, TPlanes out) const {
    for (int y = first; y < last; ++y) {
        if (in.Grey) {
            float* row = out.Grey->Row(y);
            GreyRow(*in.Grey, y, row);
            GreyFinish(row, in.Grey->Width());
        } else {
            ColourRow(*in.Colour, y, out.Colour->Row(y));
        }
    }
}

void TPlaneProcess::DisplayRows(const TImageFacts& facts, TPlanes in, int first, int last,
                                TScreenBitmap& screen) const {
    const int w = facts.Width;
    std::vector<float> scratch(static_cast<std::size_t>(w) * 3);
    for (int y = first; y < last; ++y) {
        if (in.Grey) {
            GreyRow(*in.Grey, y, scratch.data());
            GreyDisplay(scratch.data(), screen.Row(y), w);
        } else {
            ColourRow(*in.Colour, y, scratch.data());
            ColourDisplay(scratch.data(), screen.Row(y), w, facts.Kind);
        }
    }
}

float TPointTable::Lookup(float v) const {
    return FValues[static_cast<std::size_t>(ClampRound(v, 65535.0f))];
}

void LinearGreyDisplay(const float* row, std::uint8_t* bgr, int width, double low, double high) {
    const double range = high - low;
    for (int x = 0; x < width; ++x, bgr += 3) {
        const double t = (row[x] - low) * 255 / range;
        std::uint8_t b = 0;
        if (t >= 0) b = t > 255 ? 255 : static_cast<std::uint8_t>(RoundInt(t));
        bgr[0] = bgr[1] = bgr[2] = b;
    }
}

static int Level(float v) { return ClampRound(v, 65535.0f); }

// Levels of four samples at once: the same clamp (NaN to 0) and ties-to-even rounding as Level.
static void Levels4(const float* in, std::int32_t* out) {
#if defined(__SSE2__)
    const __m128 v = _mm_loadu_ps(in);
    // max(v, 0) gives 0 for NaN because the second operand wins an unordered comparison.
    const __m128 clamped = _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(65535.0f));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_cvtps_epi32(clamped));
#else
    for (int i = 0; i < 4; ++i) out[i] = Level(in[i]);
#endif
}

#if defined(__x86_64__)
// Levels of eight samples for processors with AVX2 (chosen at run time): the same clamp as
// Levels4, and the conversion's default rounding is ties to even.
__attribute__((target("avx2"))) static inline __m256i Levels8(const float* in) {
    const __m256 v = _mm256_min_ps(_mm256_max_ps(_mm256_loadu_ps(in), _mm256_setzero_ps()),
                                   _mm256_set1_ps(65535.0f));
    return _mm256_cvtps_epi32(v);
}

// Eight samples a step with AVX2.
__attribute__((target("avx2"))) static void LookUpAvx2(const float* table, const float* in,
                                                       float* out, int samples) {
    int i = 0;
    for (; i + 8 <= samples; i += 8)
        _mm256_storeu_ps(out + i, _mm256_i32gather_ps(table, Levels8(in + i), 4));
    for (; i < samples; ++i)
        out[i] = table[Level(in[i])];
}
#endif

// out[i] = table[Level(in[i])] over a run of samples.
static void LookUp(const float* table, const float* in, float* out, int samples) {
#if defined(__x86_64__)
    static const bool avx2 = CpuHasAvx2();
    if (avx2) {
        LookUpAvx2(table, in, out, samples);
        return;
    }
#endif
    int i = 0;
    std::int32_t level[4];
    for (; i + 4 <= samples; i += 4) {
        Levels4(in + i, level);
        out[i] = table[level[0]];
        out[i + 1] = table[level[1]];
        out[i + 2] = table[level[2]];
        out[i + 3] = table[level[3]];
    }
    for (; i < samples; ++i) out[i] = table[Level(in[i])];
}

void TPointResults::WorkerRow(const float* in, float* out, int samples) const {
    const float* kept = Kept[0].data();
    // One table for every sample: for colour, a third of the cache three would take.
    if (Channels == 1 || SameForAllChannels) {
        LookUp(kept, in, out, samples);
        return;
    }
    // Channels the command leaves alone (Levels or Curves on one channel) are not looked up.
    for (int c = 0; c < 3; ++c) {
        const float* table = Kept[c].data();
        if (Unchanged[c]) {
            if (in != out)
                for (int i = c; i < samples; i += 3) out[i] = in[i];
            continue;
        }
        for (int i = c; i < samples; i += 3) out[i] = table[Level(in[i])];
    }
}

#if defined(__x86_64__)
// Eight grey samples a step for processors with AVX2: the levels of Levels8, their
// bytes gathered four at a time from the table (padded so the last level's read stays inside),
// each spread over blue, green and red and packed to 24 bytes. The second half's store runs 4
// bytes past the group, so the loop stops while 2 more pixels follow; returns pixels done.
__attribute__((target("avx2"))) static int PreviewGreyAvx2(const std::uint8_t* shown,
                                                           const float* in, std::uint8_t* bgr,
                                                           int width) {
    const __m256i low = _mm256_set1_epi32(0xFF), spread = _mm256_set1_epi32(0x010101);
    const __m256i pack = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,
                                          0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    int x = 0;
    for (; x + 10 <= width; x += 8, bgr += 24) {
        const __m256i bytes = _mm256_and_si256(
            _mm256_i32gather_epi32(reinterpret_cast<const int*>(shown), Levels8(in + x), 1), low);
        const __m256i packed = _mm256_shuffle_epi8(_mm256_mullo_epi32(bytes, spread), pack);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bgr), _mm256_castsi256_si128(packed));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bgr + 12), _mm256_extracti128_si256(packed, 1));
    }
    return x;
}
#endif

void TPointResults::PreviewGreyRow(const float* in, std::uint8_t* bgr, int width) const {
    const std::uint8_t* shown = Shown[0].data();
    int x = 0;
#if defined(__x86_64__)
    static const bool avx2 = CpuHasAvx2();
    if (avx2) {
        x = PreviewGreyAvx2(shown, in, bgr, width);
        bgr += 3 * static_cast<std::size_t>(x);
    }
#endif
    std::int32_t level[4];
    for (; x + 4 <= width; x += 4, bgr += 12) {
        Levels4(in + x, level);
        for (int k = 0; k < 4; ++k) bgr[3 * k] = bgr[3 * k + 1] = bgr[3 * k + 2] = shown[level[k]];
    }
    for (; x < width; ++x, bgr += 3) bgr[0] = bgr[1] = bgr[2] = shown[Level(in[x])];
}

void TPointResults::PreviewColourRow(const float* rgb, std::uint8_t* bgr, int width) const {
    const std::uint8_t *r = Shown[0].data(), *g = Shown[1].data(), *b = Shown[2].data();
    int x = 0;
    std::int32_t level[12];
    for (; x + 4 <= width; x += 4, rgb += 12, bgr += 12) {
        Levels4(rgb, level);
        Levels4(rgb + 4, level + 4);
        Levels4(rgb + 8, level + 8);
        for (int k = 0; k < 12; k += 3) {
            bgr[k + 2] = r[level[k]];
            bgr[k + 1] = g[level[k + 1]];
            bgr[k] = b[level[k + 2]];
        }
    }
    for (; x < width; ++x, rgb += 3, bgr += 3) {
        bgr[2] = r[Level(rgb[0])];
        bgr[1] = g[Level(rgb[1])];
        bgr[0] = b[Level(rgb[2])];
    }
}

static bool IsIntegerKind(TImageKind kind) {
    return kind == TImageKind::RGB24 || kind == TImageKind::RGB48 || kind == TImageKind::Grey16;
}

std::unique_ptr<TPointResults> TabulatePoint(const TPlaneProcess& process,
                                             const TImageFacts& facts) {
    if (!process.IsPointOperation() || !IsIntegerKind(facts.Kind)) return nullptr;
    // The 65536 levels as rows of a ramp, so both cores run the process's rows on them.
    constexpr int Levels = 65536, Rows = 8, Width = Levels / Rows;
    const bool grey = facts.IsGrey();
    const int channels = grey ? 1 : 3;
    auto results = std::make_unique<TPointResults>();
    results->Channels = channels;
    std::vector<float> kept(static_cast<std::size_t>(channels) * Levels);
    std::vector<std::uint8_t> bgr(3 * Levels);
    TDataContainer greyRamp(grey ? Width : 1, grey ? Rows : 1);
    TDataContainerRGB colourRamp(grey ? 1 : Width, grey ? 1 : Rows);
    if (!greyRamp.Ok() || !colourRamp.Ok()) return nullptr;
    float* ramp = grey ? greyRamp.Data() : colourRamp.Data();
    for (int i = 0; i < channels * Levels; ++i) ramp[i] = static_cast<float>(i / channels);
    ParallelRows(Rows, Width, HardwareThreads(), [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            float* out = kept.data() + static_cast<std::size_t>(y) * Width * channels;
            std::uint8_t* shown = bgr.data() + static_cast<std::size_t>(y) * Width * 3;
            if (grey) {
                process.GreyRow(greyRamp, y, out);
                process.GreyDisplay(out, shown, Width);
                process.GreyFinish(out, Width);
            } else {
                process.ColourRow(colourRamp, y, out);
                ColourDisplay(out, shown, Width, facts.Kind);
            }
        }
    });
    for (int c = 0; c < channels; ++c) {
        results->Kept[c].resize(Levels);
        results->Shown[c].resize(TPointResults::ShownSize);
        for (int i = 0; i < Levels; ++i) {
            results->Kept[c][i] = kept[static_cast<std::size_t>(channels) * i + c];
            // Display bytes are blue, green, red: channel c (red first) sits at 2 - c.
            results->Shown[c][i] = bgr[3 * i + (grey ? 0 : 2 - c)];
        }
    }
    results->SameForAllChannels =
        !grey && results->Kept[0] == results->Kept[1] && results->Kept[0] == results->Kept[2];
    // The planes of an integer kind hold whole levels up to its top, where such a channel's
    // results are its samples themselves.
    const int top = static_cast<int>(facts.ColourTop());
    for (int c = 0; c < channels && !grey; ++c) {
        const std::vector<float>& k = results->Kept[c];
        bool same = true;
        for (int i = 0; i <= top && same; ++i) same = k[static_cast<std::size_t>(i)] == i;
        results->Unchanged[c] = same;
    }
    return results;
}

} // namespace qv
