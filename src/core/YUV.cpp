/*
 * Converts pixels between RGB and YUV, four at a time in double precision with a careful path
 * behind it. When any result of a block is not settled, the whole block is computed again pixel by
 * pixel through ExtendedToFloat, which is handed each sum in both double and extended precision.
 * The last one to three pixels take that path directly. The one-pixel functions and the four-lane
 * ones must keep the same coefficients and order of operations, or results would depend on a
 * pixel's position.
 */
#include "YUV.h"

#include "Avx2Clones.h"
#include "Precise.h"
#include "PreciseLanes.h"

namespace qv {

namespace {

using namespace lanes;

#pragma GCC diagnostic ignored "-Wpsabi"

// a·x + b·y + c·z with the coefficients' extended values.
float Combine(long double a, long double b, long double c, float x, float y, float z) {
    // Both versions of the sum are passed as functions, so ExtendedToFloat can evaluate them as it
    // needs.
    return ExtendedToFloat(
        [&] {
            return static_cast<double>(a) * x + static_cast<double>(b) * y +
                   static_cast<double>(c) * z;
        },
        [&] { return a * x + b * y + c * z; });
}

// x + b·y.
float Add(float x, long double b, float y) {
    return ExtendedToFloat([&] { return x + static_cast<double>(b) * y; },
                           [&] { return x + b * y; });
}

// The double parts of Combine and Add for four lanes, in the same order of operations.
QV_LANES_INLINE TDoubles Combine4(long double a, long double b, long double c, TDoubles x,
                                  TDoubles y, TDoubles z) {
    return static_cast<double>(a) * x + static_cast<double>(b) * y + static_cast<double>(c) * z;
}
QV_LANES_INLINE TDoubles Add4(TDoubles x, long double b, TDoubles y) {
    return x + static_cast<double>(b) * y;
}

void RGBToYUV1(const float* in, float* p) {
    // All three channels are read before the first write, so in and p may be the same pixel.
    const float r = in[0], g = in[1], b = in[2];
    // The Y coefficients add up to 1 and those of U and V to 0, so a grey pixel of 100, 100, 100
    // gives 100, 0, 0 apart from rounding.
    p[0] = Combine(0.299L, 0.587L, 0.114L, r, g, b);
    p[1] = Combine(-0.147L, -0.289L, 0.436L, r, g, b);
    p[2] = Combine(0.615L, -0.515L, -0.100L, r, g, b);
}

void YUVToRGB1(float* p) {
    const float y = p[0], u = p[1], v = p[2];
    p[0] = Add(y, 1.14L, v);
    // Nothing is clamped. Red 100, 0, 0 gives Y 29.9, U -14.7, V 61.5, and comes back as about
    // 100.01, -0.025, 0.03.
    p[1] = Combine(1.0L, -0.395L, -0.581L, y, u, v);
    p[2] = Add(y, 2.032L, u);
}

// Three results for four pixels into their places, when all twelve are settled.
QV_LANES_INLINE bool Store3(TDoubles d0, TDoubles d1, TDoubles d2, float* p) {
    TFloats f0, f1, f2;
    // All three tested, with no branch between them.
    const int settled = Settled(d0, f0) + Settled(d1, f1) + Settled(d2, f2);
    // Nothing has been written yet at this point. In place, p holds the input pixels, and the
    // caller's fallback still has to read them.
    if (settled != 3) return false;
    for (int j = 0; j < 4; ++j) {
        p[3 * j] = f0[j];
        p[3 * j + 1] = f1[j];
        p[3 * j + 2] = f2[j];
    }
    return true;
}

} // namespace

QV_AVX2_CLONES void RGBToYUV(const float* in, float* out, std::size_t count) {
    std::size_t i = 0;
    // Ten pixels make two blocks and leave two for the loop at the end; the pointers move 12
    // floats with each block, so that loop starts at the right pixel.
    for (; i + 4 <= count; i += 4, in += 12, out += 12) {
        const TDoubles r = Channel(in, 0), g = Channel(in, 1), b = Channel(in, 2);
        if (Store3(Combine4(0.299L, 0.587L, 0.114L, r, g, b),
                   Combine4(-0.147L, -0.289L, 0.436L, r, g, b),
                   Combine4(0.615L, -0.515L, -0.100L, r, g, b), out))
            continue;
        // Reached when at least one of the twelve results was not settled; all four pixels are
        // then done again.
        for (int j = 0; j < 4; ++j)
            RGBToYUV1(in + 3 * j, out + 3 * j);
    }
    for (; i < count; ++i, in += 3, out += 3)
        RGBToYUV1(in, out);
}

void RGBToYUV(float* pixels, std::size_t count) {
    RGBToYUV(pixels, pixels, count);
}

QV_AVX2_CLONES void RGBToLuminance(const float* pixels,
                                                                      std::size_t count, float* y) {
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4, pixels += 12) {
        TFloats f;
        if (Settled(Combine4(0.299L, 0.587L, 0.114L, Channel(pixels, 0), Channel(pixels, 1),
                             Channel(pixels, 2)),
                    f)) {
            // Here y stays put and is indexed by i, while pixels moves on; memcpy asks for no
            // alignment of y + i.
            std::memcpy(y + i, &f, sizeof f);
            continue;
        }
        for (int j = 0; j < 4; ++j)
            y[i + j] = Combine(0.299L, 0.587L, 0.114L, pixels[3 * j], pixels[3 * j + 1],
                               pixels[3 * j + 2]);
    }
    for (; i < count; ++i, pixels += 3)
        y[i] = Combine(0.299L, 0.587L, 0.114L, pixels[0], pixels[1], pixels[2]);
}

QV_AVX2_CLONES void YUVToRGB(float* pixels, std::size_t count) {
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4, pixels += 12) {
        // The lanes are copies, so storing R over Y does not disturb the sums.
        const TDoubles y = Channel(pixels, 0), u = Channel(pixels, 1), v = Channel(pixels, 2);
        if (Store3(Add4(y, 1.14L, v), Combine4(1.0L, -0.395L, -0.581L, y, u, v), Add4(y, 2.032L, u),
                   pixels))
            continue;
        for (int j = 0; j < 4; ++j)
            YUVToRGB1(pixels + 3 * j);
    }
    for (; i < count; ++i, pixels += 3)
        YUVToRGB1(pixels);
}

} // namespace qv
