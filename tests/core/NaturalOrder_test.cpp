#include "core/NaturalOrder.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace qv;

TEST(NaturalOrder, ComparesDigitRunsAsNumbersAndLettersWithoutCase) {
    const struct {
        const char* A;
        const char* B;
        int Natural; // the sign of CompareNatural(A, B)
    } cases[] = {
        {"frame2.fits", "frame10.fits", -1},
        {"frame10.fits", "frame9.fits", 1},
        {"Frame2.fits", "frame10.fits", -1},
        {"apple.png", "Banana.png", -1},
        {"IMG.png", "img.png", 0},
        {"frame02.fits", "frame2.fits", 0},
        {"frame", "frame1", -1},
        {"a10b2", "a10b10", -1},
        {"a010b2", "a10b10", -1}, // the zeros do not decide before the later numbers
        {"frame1.fits", "frame1a.fits", -1},
        {"9.fits", "a.fits", -1},
        {"99999999999999999999999", "100000000000000000000000", -1}, // beyond 64 bits
        {"m31_0007_L.fit", "m31_0012_L.fit", -1},
        {"", "a", -1},
        {"", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.A) + " | " + c.B);
        const int forward = CompareNatural(c.A, c.B);
        EXPECT_EQ((forward > 0) - (forward < 0), c.Natural);
        const int backward = CompareNatural(c.B, c.A);
        EXPECT_EQ((backward > 0) - (backward < 0), -c.Natural);
    }
}

// Sorting gives one order whatever the input order: names equal in natural order are put by
// their leading zeros, then their bytes.
TEST(NaturalOrder, SortsIntoOneOrder) {
    const std::vector<std::string> expected = {"dark.fits",     "frame1.fits",  "Frame2.fits",
                                               "frame2.fits",   "frame02.fits", "frame10.fits",
                                               "frame100.fits", "light 3.fits"};
    // Every rotation of the list and of its reverse.
    for (bool reversed : {false, true}) {
        std::vector<std::string> names = expected;
        if (reversed) std::reverse(names.begin(), names.end());
        for (std::size_t turn = 0; turn < names.size(); ++turn) {
            std::rotate(names.begin(), names.begin() + 1, names.end());
            std::vector<std::string> sorted = names;
            std::sort(sorted.begin(), sorted.end(), NaturalLess);
            EXPECT_EQ(sorted, expected);
        }
    }
}
