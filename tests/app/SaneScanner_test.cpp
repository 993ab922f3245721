#include "app/SaneTestDevice.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qv;
using namespace qv::test;

namespace {

class SaneScannerTest : public ::testing::Test {
protected:
    TSaneTestDevice Device; // before the scanner: SANE reads its folder on start
    TSaneScanner Scanner;
    std::atomic<bool> Cancel{false};

    int Scan(TScannedImage& out, std::vector<int>* percents = nullptr) {
        return Scanner.Acquire("test:0", out, Cancel, [percents](int p) {
            if (percents) percents->push_back(p);
        });
    }
};

std::uint8_t At8(const TScannedImage& s, int x, int y) {
    return s.Pixels[static_cast<std::size_t>(y) * s.Desc.Stride + x];
}
TBGR At24(const TScannedImage& s, int x, int y) {
    const std::uint8_t* p = &s.Pixels[static_cast<std::size_t>(y) * s.Desc.Stride + 3 * x];
    return {p[0], p[1], p[2]};
}
bool Bit(const TScannedImage& s, int x, int y) {
    return (s.Pixels[static_cast<std::size_t>(y) * s.Desc.Stride + x / 8] >> (7 - x % 8)) & 1;
}

} // namespace

TEST_F(SaneScannerTest, ListsTheTestDevices) {
    const std::vector<TScanSource> sources = Scanner.Sources();
    ASSERT_FALSE(sources.empty());
    EXPECT_EQ(sources[0].Name, "test:0");
    EXPECT_FALSE(sources[0].Vendor.empty());
    EXPECT_EQ(Scanner.KnownSources().size(), sources.size());
}

// The grid's first 10 mm square is white, the next one to the right black: 12 mm across at
// 254 dpi gives 100 white and 20 black pixels in each row.
TEST_F(SaneScannerTest, GreyScansBecomeEightBitsWithARamp) {
    for (const char* depth : {"8", "16"}) {
        SCOPED_TRACE(depth);
        Scanner.ClearOptions();
        Scanner.SetOption("mode", "Gray");
        Scanner.SetOption("depth", depth);
        Scanner.SetOption("test-picture", "Grid");
        SetScanArea(Scanner, 0, 0, 12, 2);
        TScannedImage s;
        std::vector<int> percents;
        ASSERT_EQ(Scan(s, &percents), 0);
        EXPECT_EQ(s.Desc.Width, 120);
        EXPECT_EQ(s.Desc.Height, 20);
        EXPECT_EQ(s.Desc.Depth, 8);
        EXPECT_EQ(s.Desc.Stride, 120);
        EXPECT_EQ(s.Desc.Bits, s.Pixels.data());
        ASSERT_EQ(s.Desc.Palette.size(), 256u);
        EXPECT_EQ(s.Desc.Palette[200].rgbRed, 200);
        EXPECT_EQ(s.Desc.Palette[200].rgbBlue, 200);
        for (int y : {0, 19}) {
            EXPECT_EQ(At8(s, 0, y), 255);
            EXPECT_EQ(At8(s, 99, y), 255);
            EXPECT_EQ(At8(s, 100, y), 0);
            EXPECT_EQ(At8(s, 119, y), 0);
        }
        ASSERT_FALSE(percents.empty());
        EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
        EXPECT_EQ(percents.back(), 100);
    }
}

TEST_F(SaneScannerTest, LineartKeepsOneBitWithBlackAtIndexZero) {
    Scanner.SetOption("mode", "Gray");
    Scanner.SetOption("depth", "1");
    Scanner.SetOption("test-picture", "Grid");
    SetScanArea(Scanner, 0, 0, 12, 2);
    TScannedImage s;
    ASSERT_EQ(Scan(s), 0);
    EXPECT_EQ(s.Desc.Depth, 1);
    EXPECT_EQ(s.Desc.Width, 120);
    EXPECT_EQ(s.Desc.Height, 20);
    EXPECT_EQ(s.Desc.Stride, 16); // 120 bits padded to 4 bytes
    ASSERT_EQ(s.Desc.Palette.size(), 2u);
    EXPECT_EQ(s.Desc.Palette[0].rgbGreen, 0);
    EXPECT_EQ(s.Desc.Palette[1].rgbGreen, 255);
    EXPECT_TRUE(Bit(s, 0, 0));
    EXPECT_TRUE(Bit(s, 99, 19));
    EXPECT_FALSE(Bit(s, 100, 0));
    EXPECT_FALSE(Bit(s, 119, 19));
}

// The colour pattern starts with ramps of pure red, green and blue in rows 1, 11 and 21; the
// value 1 in SANE's red must land in the red byte, the last of blue-green-red.
TEST_F(SaneScannerTest, ColourScansBecomeBlueGreenRedRows) {
    Scanner.SetOption("mode", "Color");
    Scanner.SetOption("test-picture", "Color pattern");
    SetScanArea(Scanner, 0, 0, 12, 3);
    TScannedImage single;
    ASSERT_EQ(Scan(single), 0);
    EXPECT_EQ(single.Desc.Depth, 24);
    EXPECT_EQ(single.Desc.Width, 120);
    EXPECT_EQ(single.Desc.Height, 30);
    EXPECT_EQ(single.Desc.Stride, 360);
    EXPECT_TRUE(single.Desc.Palette.empty());
    EXPECT_EQ(At24(single, 6, 1), (TBGR{0, 0, 1}));
    EXPECT_EQ(At24(single, 6, 11), (TBGR{0, 1, 0}));
    EXPECT_EQ(At24(single, 6, 21), (TBGR{1, 0, 0}));
    EXPECT_EQ(At24(single, 0, 0), (TBGR{85, 85, 85}));

    // A three-pass scanner sends the same picture as one frame per band, in any order.
    for (const char* order : {"RGB", "BGR", "GRB"}) {
        SCOPED_TRACE(order);
        Scanner.SetOption("three-pass", "yes");
        Scanner.SetOption("three-pass-order", order);
        std::vector<int> percents;
        TScannedImage banded;
        ASSERT_EQ(Scan(banded, &percents), 0);
        EXPECT_EQ(banded.Desc.Width, 120);
        EXPECT_EQ(banded.Desc.Height, 30);
        EXPECT_EQ(banded.Pixels, single.Pixels);
        EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
        EXPECT_EQ(percents.back(), 100);
    }
}

// 16-bit samples arrive in host order and keep their high byte: 519 = 0x0207 gives 2.
TEST_F(SaneScannerTest, SixteenBitColourKeepsTheHighByte) {
    Scanner.SetOption("mode", "Color");
    Scanner.SetOption("depth", "16");
    Scanner.SetOption("test-picture", "Color pattern");
    SetScanArea(Scanner, 0, 0, 12, 3);
    TScannedImage s;
    ASSERT_EQ(Scan(s), 0);
    EXPECT_EQ(s.Desc.Depth, 24);
    EXPECT_EQ(s.Desc.Width, 120);
    EXPECT_EQ(At24(s, 6, 11), (TBGR{0, 0, 519 >> 8}));
    EXPECT_EQ(At24(s, 0, 0), (TBGR{21845 >> 8, 21845 >> 8, 21845 >> 8}));
}

// A hand scanner does not know its height: the lines come until the data ends.
TEST_F(SaneScannerTest, UnknownHeightGrowsTheBuffer) {
    Scanner.SetOption("mode", "Gray");
    Scanner.SetOption("hand-scanner", "yes");
    Scanner.SetOption("test-picture", "Solid white");
    Scanner.SetOption("resolution", "25");
    TScannedImage s;
    ASSERT_EQ(Scan(s), 0);
    EXPECT_EQ(s.Desc.Width, 108); // its fixed 11 cm at 25 dpi
    EXPECT_GT(s.Desc.Height, 1);
    EXPECT_EQ(s.Pixels.size(), static_cast<std::size_t>(s.Desc.Stride) * s.Desc.Height);
    EXPECT_EQ(At8(s, 107, s.Desc.Height - 1), 255);
}

TEST_F(SaneScannerTest, CancelStopsTheScan) {
    Scanner.SetOption("mode", "Gray");
    Scanner.SetOption("read-limit", "yes");
    Scanner.SetOption("read-limit-size", "100");
    SetScanArea(Scanner, 0, 0, 20, 20);
    TScannedImage s;
    std::vector<int> percents;
    // Cancelled at the first progress report, long before the 40000 bytes are in.
    const int result = Scanner.Acquire("test:0", s, Cancel, [&](int p) {
        percents.push_back(p);
        Cancel = true;
    });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(percents.size(), 1u);
    EXPECT_TRUE(s.Pixels.empty());

    // The device is usable again after a cancelled scan.
    Cancel = false;
    EXPECT_EQ(Scan(s), 0);
    EXPECT_EQ(s.Desc.Height, 200);
}

TEST_F(SaneScannerTest, FailuresReturnMinusOne) {
    TScannedImage s;
    EXPECT_EQ(Scanner.Acquire("test:99", s, Cancel, nullptr), -1);

    Scanner.SetOption("no-such-option", "1");
    EXPECT_EQ(Scan(s), -1);
    Scanner.ClearOptions();
    Scanner.SetOption("resolution", "many");
    EXPECT_EQ(Scan(s), -1);

    Scanner.ClearOptions();
    Scanner.SetOption("read-return-value", "SANE_STATUS_IO_ERROR");
    EXPECT_EQ(Scan(s), -1);
    EXPECT_TRUE(s.Pixels.empty());
}
