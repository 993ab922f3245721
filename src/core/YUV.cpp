#include "YUV.h"

#include "Precise.h"

namespace qv {

namespace {

// a·x + b·y + c·z with the coefficients' extended values.
float Combine(long double a, long double b, long double c, float x, float y, float z) {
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

} // namespace

void RGBToYUV(float* pixels, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i, pixels += 3) {
        const float r = pixels[0], g = pixels[1], b = pixels[2];
        pixels[0] = Combine(0.299L, 0.587L, 0.114L, r, g, b);
        pixels[1] = Combine(-0.147L, -0.289L, 0.436L, r, g, b);
        pixels[2] = Combine(0.615L, -0.515L, -0.100L, r, g, b);
    }
}

void RGBToLuminance(const float* pixels, std::size_t count, float* y) {
    for (std::size_t i = 0; i < count; ++i, pixels += 3)
        y[i] = Combine(0.299L, 0.587L, 0.114L, pixels[0], pixels[1], pixels[2]);
}

void YUVToRGB(float* pixels, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i, pixels += 3) {
        const float y = pixels[0], u = pixels[1], v = pixels[2];
        pixels[0] = Add(y, 1.14L, v);
        pixels[1] = Combine(1.0L, -0.395L, -0.581L, y, u, v);
        pixels[2] = Add(y, 2.032L, u);
    }
}

} // namespace qv
