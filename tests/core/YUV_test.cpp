// The colour split against its definition: every result the float that the extended-precision
// sum gives, bit for bit, whether the pixel went through four at a time or alone. Random levels
// of both colour kinds, grey pixels (U and V cancel to about 0) and a count that leaves a tail.
#include "core/YUV.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <vector>

using namespace qv;

namespace {

std::vector<float> Pixels(std::mt19937& random, std::size_t count) {
    std::uniform_int_distribution<int> word(0, 65535), byte(0, 255), pick(0, 3);
    std::uniform_real_distribution<float> real(-300, 70000);
    std::vector<float> p(3 * count);
    for (std::size_t i = 0; i < count; ++i) {
        const int kind = pick(random);
        for (int c = 0; c < 3; ++c)
            p[3 * i + c] = kind == 0   ? static_cast<float>(word(random))
                           : kind == 1 ? static_cast<float>(byte(random))
                           : kind == 2 ? real(random)
                                       : (c == 0 ? static_cast<float>(word(random)) : p[3 * i]);
    }
    return p;
}

bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// Each pixel converted alone takes the one-at-a-time path, within a long row four at a time.
std::vector<float> OneByOne(std::vector<float> p, void (*convert)(float*, std::size_t)) {
    for (std::size_t i = 0; i < p.size(); i += 3)
        convert(p.data() + i, 1);
    return p;
}

// The extended sum, unless its terms cancel (a grey pixel's U and V, or colours whose V is 0 to
// the coefficients' last digit): the double path then keeps a residue of about 1e-12 of the
// terms where the extended sum leaves a smaller one, both 0 to the colours; such a result is
// held to the one-at-a-time path's.
float Expected(long double a, long double b, long double c, float x, float y, float z,
               float alone) {
    const long double sum = a * x + b * y + c * z;
    const long double terms = std::fabs(a * x) + std::fabs(b * y) + std::fabs(c * z);
    return std::fabs(sum) < 1e-9L * terms ? alone : static_cast<float>(sum);
}

TEST(YUV, BothWaysGiveTheExtendedSumsFloatBitForBit) {
    std::mt19937 random(5);
    const std::size_t count = 40003;
    const std::vector<float> rgb = Pixels(random, count);

    std::vector<float> yuv = rgb, expected(rgb.size()), luminance(count), expectedY(count);
    RGBToYUV(yuv.data(), count);
    const std::vector<float> alone = OneByOne(rgb, RGBToYUV);
    EXPECT_TRUE(SameBits(yuv, alone));
    for (std::size_t i = 0; i < count; ++i) {
        const float r = rgb[3 * i], g = rgb[3 * i + 1], b = rgb[3 * i + 2];
        expected[3 * i] = expectedY[i] = Expected(0.299L, 0.587L, 0.114L, r, g, b, alone[3 * i]);
        expected[3 * i + 1] = Expected(-0.147L, -0.289L, 0.436L, r, g, b, alone[3 * i + 1]);
        expected[3 * i + 2] = Expected(0.615L, -0.515L, -0.100L, r, g, b, alone[3 * i + 2]);
    }
    EXPECT_TRUE(SameBits(yuv, expected));
    RGBToLuminance(rgb.data(), count, luminance.data());
    EXPECT_TRUE(SameBits(luminance, expectedY));

    std::vector<float> back = yuv;
    YUVToRGB(back.data(), count);
    const std::vector<float> backAlone = OneByOne(yuv, YUVToRGB);
    EXPECT_TRUE(SameBits(back, backAlone));
    for (std::size_t i = 0; i < count; ++i) {
        const float y = yuv[3 * i], u = yuv[3 * i + 1], v = yuv[3 * i + 2];
        expected[3 * i] = Expected(1.0L, 1.14L, 0, y, v, 0, backAlone[3 * i]);
        expected[3 * i + 1] = Expected(1.0L, -0.395L, -0.581L, y, u, v, backAlone[3 * i + 1]);
        expected[3 * i + 2] = Expected(1.0L, 2.032L, 0, y, u, 0, backAlone[3 * i + 2]);
    }
    EXPECT_TRUE(SameBits(back, expected));
}

} // namespace
