#include "BriConTables.h"

#include "core/Rounding.h"

#include <cmath>
#include <cstring>

namespace qv {

long double ContrastFactor(int contrast) {
    if (contrast >= 0) return 1 + contrast / 10.0L;
    return 1 - std::sqrt(static_cast<long double>(-contrast)) / 10;
}

float ContrastFactorSingle(int contrast) {
    if (contrast >= 0) return 1 + static_cast<float>(contrast) / 10;
    return 1 - std::sqrt(static_cast<float>(-contrast)) / 10;
}

namespace {

// Clamped to 0 … top, low bound first (NaN to 0), then rounded ties to even.
std::uint16_t ClampRoundWord(long double v, long double top) {
    if (!(v >= 0)) return 0;
    if (v > top) v = top;
    return static_cast<std::uint16_t>(std::nearbyint(v));
}

// A grey kind's data range as a divisor: a flat image (M = m) has no range to stretch, so one
// level stands in for it. For 16-bit data that gives exactly what the unguarded division gives
// (m to 0, higher levels to the top, lower ones to 0) without passing through infinities.
long double GreySpan(const TImageFacts& facts) {
    const long double span = static_cast<long double>(facts.DataMax) - facts.DataMin;
    return span > 0 ? span : 1;
}

void FillColour(TBriConTable& t, int entries, long double top, long double offset, long double mu,
                long double g) {
    const long double shift = std::nearbyint(offset);
    for (int i = 0; i < entries; ++i)
        t[i] = ClampRoundWord(std::nearbyint(mu + (i - mu) * g) + shift, top);
}

// Every entry is built, not just 0 … round(M): a sample above a stale DataMax must still find
// its own level rather than an empty entry.
void FillGrey16(TBriConTable& t, const TImageFacts& facts, int brightness, long double mu,
                long double g) {
    const long double top = facts.DataMax;
    const long double bottom = facts.DataMin;
    const long double scale = 65535.0L / GreySpan(facts);
    const long double offset = top * brightness / 100;
    for (int i = 0; i < 65536; ++i) {
        const long double level = std::nearbyint(offset + std::nearbyint(mu + (i - mu) * g));
        t[i] = ClampRoundWord(scale * (level - bottom), 65535);
    }
}

} // namespace

std::shared_ptr<const TBriConTables> BuildBriConTables(const TBriConParams& params,
                                                       const TImageFacts& facts, double mean) {
    const long double mu = mean;
    const long double g = ContrastFactor(params.Contrast);
    auto tables = std::make_shared<TBriConTables>();
    switch (facts.Kind) {
    // 2.55 b and 655.35 b as the exact quotients 255 b / 100 and 65535 b / 100: halves such as
    // 127.5 at b = 50 then round to even as they should.
    case TImageKind::RGB24:
        FillColour(tables->Red, 256, 255, 255.0L * params.Brightness / 100, mu, g);
        break;
    case TImageKind::RGB48:
        FillColour(tables->Red, 65536, 65535, 65535.0L * params.Brightness / 100, mu, g);
        break;
    case TImageKind::Grey16:
        FillGrey16(tables->Red, facts, params.Brightness, mu, g);
        break;
    default:
        return nullptr;
    }
    tables->Green = tables->Red;
    tables->Blue = tables->Red;
    return tables;
}

std::size_t BriConNeed(const TImageFacts& facts) {
    return facts.Kind == TImageKind::Grey32 ? 0 : sizeof(TBriConTables);
}

std::shared_ptr<const TBriConSetup> BuildBriConSetup(const TBriConParams& params,
                                                     const TImageFacts& facts, double mean) {
    auto setup = std::make_shared<TBriConSetup>();
    setup->Facts = facts;
    setup->Params = params;
    setup->Mean = mean;
    setup->Tables = BuildBriConTables(params, facts, mean);
    TBriConFloat& f = setup->Float;
    f.Top = facts.DataMax;
    f.Bottom = facts.DataMin;
    f.Mean = static_cast<float>(mean);
    f.Brightness = static_cast<float>(params.Brightness);
    f.Gain = ContrastFactorSingle(params.Contrast);
    f.DisplayMin = facts.DisplayMin;
    f.Span = static_cast<float>(GreySpan(facts));
    return setup;
}

float TBriConFloat::Apply(float v) const {
    float r = Top / Span * (Level(v) - Bottom);
    if (!(r >= 0)) r = 0;
    if (r > Top) r = Top;
    return r;
}

std::uint8_t TBriConFloat::Display(float v) const {
    return static_cast<std::uint8_t>(ClampRound(255.0f / Span * (Level(v) - DisplayMin), 255.0f));
}

void BriConRenderRow(const TBriConSetup& setup, const std::uint8_t* pixels, std::uint8_t* bgr) {
    const int w = setup.Facts.Width;
    const TBriConTables* t = setup.Tables.get();
    switch (setup.Facts.Kind) {
    case TImageKind::RGB24: // stored blue, green, red like the screen
        for (int x = 0; x < w; ++x, pixels += 3, bgr += 3) {
            bgr[0] = static_cast<std::uint8_t>(t->Blue[pixels[0]]);
            bgr[1] = static_cast<std::uint8_t>(t->Green[pixels[1]]);
            bgr[2] = static_cast<std::uint8_t>(t->Red[pixels[2]]);
        }
        break;
    case TImageKind::RGB48: { // stored red, green, blue words
        const auto* p = reinterpret_cast<const std::uint16_t*>(pixels);
        for (int x = 0; x < w; ++x, p += 3, bgr += 3) {
            bgr[0] = static_cast<std::uint8_t>(t->Blue[p[2]] >> 8);
            bgr[1] = static_cast<std::uint8_t>(t->Green[p[1]] >> 8);
            bgr[2] = static_cast<std::uint8_t>(t->Red[p[0]] >> 8);
        }
        break;
    }
    case TImageKind::Grey16: {
        const auto* p = reinterpret_cast<const std::uint16_t*>(pixels);
        for (int x = 0; x < w; ++x, bgr += 3)
            std::memset(bgr, t->Red[p[x]] >> 8, 3);
        break;
    }
    case TImageKind::Grey32: {
        const auto* p = reinterpret_cast<const float*>(pixels);
        for (int x = 0; x < w; ++x, bgr += 3)
            std::memset(bgr, setup.Float.Display(p[x]), 3);
        break;
    }
    default:
        break;
    }
}

void BriConApplyRow(const TBriConSetup& setup, std::uint8_t* pixels) {
    const int w = setup.Facts.Width;
    const TBriConTables* t = setup.Tables.get();
    switch (setup.Facts.Kind) {
    case TImageKind::RGB24:
        for (int x = 0; x < w; ++x, pixels += 3) {
            pixels[0] = static_cast<std::uint8_t>(t->Blue[pixels[0]]);
            pixels[1] = static_cast<std::uint8_t>(t->Green[pixels[1]]);
            pixels[2] = static_cast<std::uint8_t>(t->Red[pixels[2]]);
        }
        break;
    case TImageKind::RGB48: {
        auto* p = reinterpret_cast<std::uint16_t*>(pixels);
        for (int x = 0; x < w; ++x, p += 3) {
            p[0] = t->Red[p[0]];
            p[1] = t->Green[p[1]];
            p[2] = t->Blue[p[2]];
        }
        break;
    }
    case TImageKind::Grey16: {
        auto* p = reinterpret_cast<std::uint16_t*>(pixels);
        for (int x = 0; x < w; ++x)
            p[x] = t->Red[p[x]];
        break;
    }
    case TImageKind::Grey32: {
        auto* p = reinterpret_cast<float*>(pixels);
        for (int x = 0; x < w; ++x)
            p[x] = setup.Float.Apply(p[x]);
        break;
    }
    default:
        break;
    }
}

} // namespace qv
