/*
 * Pins down the arithmetic and text rules behind the spin edit and the two-thumb track bar as
 * plain function calls, with no widget involved. The first tests cover clamping, formatting,
 * parsing and key filtering, then the repeat delay of a held button. The last three turn a
 * position into a pixel offset, a mouse coordinate back into a value, and a mouse coordinate into
 * the number of the thumb it grabs.
 */
#include "view/KivMath.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace qv {
namespace {

TEST(KivMath, ClampKeepsUnlimitedValuesAndSendsNaNToTheLowBound) {
    // Equal limits switch clamping off, whether both are 0 or both are 5; NaN goes to the low
    // bound instead of passing through.
    EXPECT_EQ(SpinClamp(-7, 0, 0), -7);
    EXPECT_EQ(SpinClamp(1e30L, 5, 5), 1e30L);
    EXPECT_EQ(SpinClamp(5000, 1, 3200), 3200);
    EXPECT_EQ(SpinClamp(0.5L, 1, 3200), 1);
    EXPECT_EQ(SpinClamp(17, 1, 3200), 17);
    EXPECT_EQ(SpinClamp(std::numeric_limits<long double>::quiet_NaN(), 1, 3200), 1);
}

struct TFormatCase {
    const char* Pattern;
    long double Value;
    const char* Separator;
    const char* Expected;
};

TEST(KivMath, FormatRoundsHalfAwayFromZeroAndShowsOptionalDigitsOnlyWhenSignificant) {
    // A "0" in the pattern forces a digit and a "#" shows one only if it is significant: 0 under
    // "#" gives an empty text, 0.5 under "#.##" gives ".5". In "0.#0" the last "0" forces the
    // digit before it too, so 1.5 becomes "1.50". The minus sign goes ahead of literal text, as in
    // "-x=4".
    const TFormatCase cases[] = {
        {"0.00", 3200, ".", "3200.00"},
        {"0.00", 0, ".", "0.00"},
        {"0.00", 0.125L, ".", "0.13"}, // a tie, away from zero
        {"0.00", -0.125L, ".", "-0.13"},
        {"0.00", 1.005, ".", "1.01"}, // 1.00499999999999989... as a double: the user's 1.005
        {"0.00", 2.675, ",", "2,68"},
        {"0.00", 9.995L, ".", "10.00"}, // the carry adds a digit
        {"0.00", -0.001L, ".", "0.00"}, // shows only zeros: no sign
        {"0.00", 2e32L, ".", "200000000000000000000000000000000.00"},
        {"0", 2.5L, ".", "3"},
        {"0", -2.5L, ".", "-3"},
        {"0", 0.4L, ".", "0"},
        {"#", 0, ".", ""},
        {"#", 42.5L, ".", "43"},
        {"#.##", 0.5L, ".", ".5"},
        {"0.##", 1, ".", "1"},
        {"0.#0", 1.5L, ".", "1.50"},
        {"000", 7, ".", "007"},
        {"0.000", 1e-7L, ".", "0.000"},
        {"0.00 px", 3, ".", "3.00 px"},
        {"x=0", -4, ".", "-x=4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatSpinFloat(c.Pattern, c.Value, c.Separator), c.Expected)
            << c.Pattern << " " << static_cast<double>(c.Value);
    // Values that are not finite bypass the pattern, so neither decimals nor separator appear.
    EXPECT_EQ(FormatSpinFloat("0.00", std::numeric_limits<long double>::quiet_NaN(), "."), "NAN");
    EXPECT_EQ(FormatSpinFloat("0.00", -std::numeric_limits<long double>::infinity(), "."), "-INF");
}

TEST(KivMath, ParsesNumbersWithTheGivenSeparatorOnly) {
    // An empty Expected marks text the parser has to refuse.
    struct TCase {
        const char* Text;
        const char* Separator;
        std::optional<long double> Expected;
    };
    const TCase cases[] = {
        {"3200.00", ".", 3200},
        {" -12.5 ", ".", -12.5L},
        {"+7", ".", 7},
        {"1,5", ",", 1.5L},
        {"1.5", ",", std::nullopt},
        {"1,5", ".", std::nullopt},
        {".5", ".", 0.5L},
        {"5.", ".", 5},
        {"2e3", ".", 2000},
        {"1.5E-1", ".", 0.15L},
        {"", ".", std::nullopt},
        {"-", ".", std::nullopt},
        {".", ".", std::nullopt},
        {"12a", ".", std::nullopt},
        {"1e", ".", std::nullopt},
        {"nan", ".", std::nullopt},
        {"1 000", ".", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto v = ParseSpinFloat(c.Text, c.Separator);
        // Fatal on purpose: the comparison below dereferences Expected, which holds a value only
        // if both sides agree.
        ASSERT_EQ(v.has_value(), c.Expected.has_value()) << c.Text;
        if (v) {
            // The comparison is exact, so "1.5E-1" has to give the very long double of the literal
            // 0.15L.
            EXPECT_EQ(*v, *c.Expected) << c.Text;
        }
    }
}

TEST(KivMath, ParsesWholeNumbersWithin32Bits) {
    EXPECT_EQ(ParseSpinInt(" -42 "), -42);
    EXPECT_EQ(ParseSpinInt("2147483647"), 2147483647);
    EXPECT_EQ(ParseSpinInt("-2147483648"), std::numeric_limits<std::int32_t>::min());
    // One above the largest 32-bit value is refused, neither wrapped nor clamped.
    EXPECT_FALSE(ParseSpinInt("2147483648"));
    EXPECT_FALSE(ParseSpinInt("3.5"));
    EXPECT_FALSE(ParseSpinInt(""));
}

TEST(KivMath, TypedCharacters) {
    // Backspace and the codes of Ctrl+C and Ctrl+V count as characters here and have to pass for
    // both data types.
    for (char32_t c : {U'0', U'9', U'+', U'-', U'\b', U'\x03', U'\x16'}) {
        EXPECT_TRUE(IsSpinChar(c, true, U'.')) << static_cast<int>(c);
        EXPECT_TRUE(IsSpinChar(c, false, U'.')) << static_cast<int>(c);
    }
    EXPECT_TRUE(IsSpinChar(U',', true, U','));
    EXPECT_FALSE(IsSpinChar(U',', false, U','));
    EXPECT_FALSE(IsSpinChar(U'.', true, U','));
    // The key filter is stricter than the parser: "e" and a space cannot be typed, though
    // ParseSpinFloat reads "2e3" and " -12.5 ".
    for (char32_t c : {U'\r', U'a', U'e', U' ', U'\u00e9'})
        EXPECT_FALSE(IsSpinChar(c, true, U'.'));
}

TEST(KivMath, RepeatIntervalShrinksBy15DownTo20) {
    std::vector<int> intervals{SpinRepeatStart};
    // Ends only if the interval really comes down to 20. From 250, fifteen steps give 25, and the
    // next would be 10 without the floor.
    while (intervals.back() > 20)
        intervals.push_back(NextRepeatInterval(intervals.back()));
    ASSERT_GE(intervals.size(), 4u);
    EXPECT_EQ(intervals[1], 235);
    EXPECT_EQ(intervals[2], 220);
    EXPECT_EQ(intervals.back(), 20); // 250 - 15 k never hits 20 exactly: the floor holds it
    EXPECT_EQ(intervals[intervals.size() - 2], 25);
    EXPECT_EQ(NextRepeatInterval(20), 20);
}

TEST(KivMath, ThumbOffsets) {
    struct TCase {
        int Width;
        double Min, Max, P;
        std::optional<int> Expected;
    };
    // The offset is (P - Min) * (Width - 20) / (Max - Min), rounded. For width 273 the travel is
    // 253 pixels, so 300 in 0...255 gives 297.6 and thus 298. An empty range has no offset.
    const TCase cases[] = {
        {273, 0, 255, 255, 253},      {273, 0, 255, 0, 0},     {273, 0, 255, 1, 1},
        {273, 0, 255, 127.5, 126}, // 126.5: the tie goes to the even neighbour
        {273, 1000, 2000, 1500, 126}, {120, -50, 50, 0, 50},   {120, -50, 50, -50, 0},
        {120, -10, 90, -10, 0},       {120, -10, 90, 90, 100}, {273, 7, 7, 7, std::nullopt},
        {273, 0, 255, 300, 298}, // outside the range: positions moved by keys
    };
    for (const auto& c : cases)
        EXPECT_EQ(TrackThumbOffset(c.Width, c.Min, c.Max, c.P), c.Expected)
            << c.Width << " " << c.Min << " " << c.Max << " " << c.P;
}

TEST(KivMath, ValueUnderTheMouseIsLimitedToTheStrip) {
    // The step per pixel is a single: 255/253 as a float. So the right end is 255 only to
    // single precision, which the edits' two decimals show as 255.00.
    const double r = static_cast<float>(255.0 / 253);
    // The strip starts 10 pixels in, so x = 250 counts as 240 steps; x is held between 10 and 263
    // before the conversion.
    EXPECT_EQ(TrackValueAt(250, 273, 0, 255), 240 * r);
    EXPECT_NE(TrackValueAt(250, 273, 0, 255), 240 * (255.0 / 253));
    EXPECT_EQ(TrackValueAt(263, 273, 0, 255), 253 * r);
    EXPECT_EQ(TrackValueAt(400, 273, 0, 255), 253 * r);
    EXPECT_NEAR(TrackValueAt(400, 273, 0, 255), 255, 1e-5);
    EXPECT_EQ(TrackValueAt(-5, 273, 0, 255), 0);
    EXPECT_EQ(TrackValueAt(10, 273, 1000, 2000), 1000);
}

TEST(KivMath, GrabPicksTheFirstThumbInReach) {
    // The mouse is compared with the bare offset, not with the thumb's middle 10 pixels further
    // on: 250 is 3 away from 253.
    EXPECT_EQ(TrackThumbAt(250, 0, 253), 2);
    EXPECT_EQ(TrackThumbAt(15, 0, 253), 1);
    EXPECT_EQ(TrackThumbAt(16, 0, 253), 0); // strictly within 16
    EXPECT_EQ(TrackThumbAt(-15, 0, 253), 1);
    // Both thumbs are 5 pixels away, and thumb 1 wins because it is tried first.
    EXPECT_EQ(TrackThumbAt(100, 95, 105), 1);
    EXPECT_EQ(TrackThumbAt(120, 0, 253), 0);
}

} // namespace
} // namespace qv
