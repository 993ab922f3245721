// HISTORY cards: long entries continue over several cards without losing a character (blanks at
// the cut included), they go before END, and a FITS save writes the image's entries once.
#include "core/FITSHistory.h"
#include "core/fimage.h"
#include "support/FitsVerify.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

TEST(FITSHistory, LongEntriesContinueAndJoinBackWhole) {
    // Blanks fall at column 72 of the first card and where the later cuts would be.
    std::string longEntry(71, 'a');
    longEntry.append(" ").append(69, 'b').append("  c").append(150, 'd');
    const std::vector<std::string> entries{"gamma gamma=0.8", longEntry, std::string(72, 'x')};
    const TFITSHeader header =
        WithHistory({"SIMPLE  =                    T", "END"}, entries);
    ASSERT_GE(header.size(), 7u);
    EXPECT_EQ(header.back(), "END");
    for (std::size_t i = 1; i + 1 < header.size(); ++i) {
        EXPECT_EQ(header[i].size(), 80u);
        EXPECT_EQ(header[i].substr(0, 8), "HISTORY ");
    }
    EXPECT_EQ(HistoryCards(std::string(72, 'x')).size(), 1u);
    EXPECT_EQ(HistoryEntries(header), entries);
}

// A grey image from a raster file has no header: the entries bring the one a save makes. Undo's
// removal takes only the last entry's cards.
TEST(FITSHistory, EntriesOfAnImageWithoutHeaderAreSavedAndTheLastCanBeTakenBack) {
    test::TTempDir dir;
    TRecordingSink sink;
    TFImage image(sink);
    ASSERT_EQ(image.AllocateGrey(4, 3, 0, 0, 16), 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) image.SetGrey16(x, y, 100 * x + y);
    const std::string longEntry = "convolution kernel=" + std::string(100, '1');
    AddHistoryEntry(image, "median size=3 type=median");
    AddHistoryEntry(image, "gamma gamma=0.8");
    RemoveHistoryEntry(image, "median size=3 type=median"); // not the last: stays
    AddHistoryEntry(image, longEntry);
    RemoveHistoryEntry(image, longEntry);
    const std::string name = dir.File("a.fits");
    ASSERT_EQ(image.SaveFITS(name), 0);
    EXPECT_TRUE(test::PassesFitsVerify(name));

    TFImage read(sink);
    ASSERT_GE(read.LoadFromFile(name), 0);
    EXPECT_EQ(HistoryEntries(read.Header),
              (std::vector<std::string>{"median size=3 type=median", "gamma gamma=0.8"}));
    EXPECT_EQ(read.GetGrey16(3, 2), 302);
    EXPECT_TRUE(sink.Messages().empty());

    TFImage colour(sink);
    ASSERT_EQ(colour.AllocateRGB(2, 2, 0, 0, 24), 0);
    AddHistoryEntry(colour, "hsi hue=10 saturation=0 lightness=0");
    EXPECT_TRUE(colour.Header.empty());
}

} // namespace
