// The stretch of a row of grey values, several at a time where double precision settles them,
// against the one-value stretch word for word: odd lengths (row ends), non-finite, negative,
// tiny and huge values, and data ranges whose products need the extended check.
#include "filters/GreyRescale.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <vector>

using namespace qv;

TEST(GreyRescale, RowOfValuesMatchesOneAtATime) {
    std::mt19937 random(31);
    std::uniform_real_distribution<float> real(-100, 70000);
    const float odd[] = {NAN, INFINITY, -INFINITY, -0.0f, 0.0f, 1e-40f, 3e38f, -5, 65535};
    const float ranges[][2] = {{0, 65535}, {17, 4000}, {-3.7f, 1e5f}, {0.1f, 0.3f}, {1, 1.0000001f}};
    for (const auto& range : ranges) {
        TImageFacts facts;
        facts.Kind = TImageKind::Grey32;
        facts.DataMin = range[0];
        facts.DataMax = range[1];
        const TGreyRescale rescale(facts);
        for (int count : {0, 1, 3, 4, 7, 64, 1001}) {
            std::vector<float> row(static_cast<std::size_t>(count));
            for (int x = 0; x < count; ++x)
                row[x] = x % 5 == 2 ? odd[(x / 5) % std::size(odd)]
                                    : range[0] + (range[1] - range[0]) * (real(random) / 70000);
            std::vector<float> expected(row.size());
            for (int x = 0; x < count; ++x)
                expected[x] = rescale.Value(row[x]);
            rescale.Values(row.data(), count);
            // An empty row has no storage to compare (and memcmp takes no null pointer).
            if (count > 0) {
                EXPECT_EQ(std::memcmp(row.data(), expected.data(), row.size() * sizeof(float)), 0)
                    << range[0] << " … " << range[1] << ", " << count << " values";
            }
        }
    }
}
