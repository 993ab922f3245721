#include "core/Precise.h"

#include <gtest/gtest.h>
#include <random>

using namespace qv;

// The gamma table's power curve over every 16-bit level and many exponents: the fast path must
// give the very float the extended computation gives.
TEST(Precise, PowerCurveMatchesTheExtendedComputationEverywhere) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> gammaTenths(1, 101);
    for (int trial = 0; trial < 6; ++trial) {
        const long double exponent = 1.0L / (gammaTenths(random) / 10.0f);
        const long double top = trial % 2 ? 65535.0L : 1234.5L;
        for (int i = 0; i < 65536; ++i) {
            const long double base = i / top;
            const float fast = ExtendedToFloat(
                [&] {
                    return static_cast<double>(top) *
                           std::pow(i / static_cast<double>(top), static_cast<double>(exponent));
                },
                [&] { return top * std::pow(base, exponent); });
            ASSERT_EQ(fast, static_cast<float>(top * std::pow(base, exponent))) << i;
        }
    }
}
