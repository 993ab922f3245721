// The median kernels of every instruction set this processor runs, against sorting: random keys
// over wide and narrow ranges (many ties), row widths around the tile and vector sizes.
#include "filters/MedianKernels.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

using namespace qv;

namespace {

// Runs the kernel once over n padded rows, then checks each output against a brute-force sort of
// its n x n window. K is named by the caller because it can't be deduced from row.
template <class K, class TRow>
void ExpectSortedMedians(TRow row, int n, int width, int range, std::mt19937& random) {
    std::vector<std::vector<K>> rows(static_cast<std::size_t>(n));
    std::vector<const K*> pointers;
    for (auto& r : rows) {
        // The window at x spans columns x to x + n - 1, so width 7 with n 3 needs 9 keys before
        // the slack.
        r.resize(static_cast<std::size_t>(width + n - 1 + MedianKeySlack));
        // Range 5 gives -2 to 2; 65536 gives -32768 to 32767, exactly what 16 bits hold.
        for (K& k : r)
            k = static_cast<K>(static_cast<int>(random() % range) - range / 2);
        pointers.push_back(r.data());
    }
    // The extremes of the key type as well.
    rows[0][0] = std::numeric_limits<K>::min();
    // With n at least 3 the two extremes lie in different rows, so neither overwrites the other
    // even at width 1.
    rows[n - 1][static_cast<std::size_t>(width - 1)] = std::numeric_limits<K>::max();
    std::vector<K> out(static_cast<std::size_t>(width + MedianKeySlack));
    std::vector<K> scratch(MedianScratchKeys(n));
    row(pointers.data(), width, out.data(), scratch.data());
    std::vector<K> window;
    for (int x = 0; x < width; ++x) {
        window.clear();
        for (const auto& r : rows)
            window.insert(window.end(), r.begin() + x, r.begin() + x + n);
        std::sort(window.begin(), window.end());
        // n is odd, so n * n has a true middle: for n 3, index 4 of 9.
        ASSERT_EQ(out[static_cast<std::size_t>(x)], window[static_cast<std::size_t>(n * n / 2)])
            << "n " << n << " width " << width << " range " << range << " x " << x;
    }
}

TEST(MedianKernels, EveryInstructionSetGivesTheSortedWindowsMiddleKey) {
    std::vector<const TMedianKernels*> sets{&BaselineMedianKernels()};
    if (Avx2MedianKernels()) sets.push_back(Avx2MedianKernels());
    if (Avx512MedianKernels()) sets.push_back(Avx512MedianKernels());
    // The fixed seed makes failures repeatable; each call draws fresh keys.
    std::mt19937 random(11);
    for (const TMedianKernels* set : sets)
        for (int n = 3; n <= 11; n += 2)
            for (int width : {1, 2, 7, 16, 127, 128, 129, 300})
                for (int range : {2, 5, 1000, 65536}) {
                    SCOPED_TRACE(set->Name);
                    ExpectSortedMedians<std::int16_t>(set->Row16[n], n, width, range, random);
                    ExpectSortedMedians<std::int32_t>(set->Row32[n], n, width, range, random);
                }
}

} // namespace
