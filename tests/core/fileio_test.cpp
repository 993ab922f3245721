/*
 * Pins the texts of the open and save filters and the way a file name's extension is read. A
 * filter is a string of descriptions and patterns, each closed by a bar. The first open row is
 * also compared with the list of supported extensions, so the two must change together.
 */
#include "core/fileio.h"

#include <FreeImage.h>
#include <algorithm>
#include <gtest/gtest.h>

using namespace qv;

TEST(FileIO, OpenFilterListsEveryPairWithTrailingBar) {
    const std::string filter = BuildOpenFilter();
    EXPECT_EQ(filter.rfind("All Supported Images|*.bmp;*.dib;", 0), 0u);
    const std::string tail = "|All Files (*.*)|*.*|";
    EXPECT_EQ(filter.substr(filter.size() - tail.size()), tail);
    // Two bars a row, one after the description and one after the pattern: 44 bars are 22 rows.
    EXPECT_EQ(std::count(filter.begin(), filter.end(), '|'), 44);
    EXPECT_NE(filter.find("|Icon Files  (*.ico)|*.ico|"), std::string::npos);
}

// "All Supported Images" finds every file a folder scan takes, PNG among them.
TEST(FileIO, AllSupportedImagesPatternCoversEveryExtension) {
    // Semicolons at both ends let the first and last entries match whole too, and keep ";*.fit;"
    // from being found inside ";*.fits;".
    const std::string pattern = ";" + std::string(FileFilters[0].Pattern) + ";";
    for (std::string_view ext : SupportedExtensions) {
        std::string lower(ext);
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        EXPECT_NE(pattern.find(";*" + lower + ";"), std::string::npos) << ext;
    }
    EXPECT_EQ(std::count(pattern.begin(), pattern.end(), '*'), 29);
}

TEST(FileIO, SaveFilterOffersTheRowsOfTheKey) {
    EXPECT_EQ(BuildSaveFilter(-1),
              "FITS Files (*.fit, *.fits, *.fts)|*.fit;*.fits;*.fts|TIFF Files (*.tif, *.tiff)|"
              "*.tif;*.tiff|All Files (*.*)|*.*|");
    EXPECT_EQ(BuildSaveFilter(48), "TIFF Files (*.tif, *.tiff)|*.tif;*.tiff|All Files (*.*)|*.*|");
    EXPECT_EQ(SaveFilterRows(8), (std::vector<int>{1, 4, 8, 12, 16, 17, 20, 21}));
    EXPECT_EQ(SaveFilterRows(24), (std::vector<int>{1, 8, 12, 14, 16, 17, 20, 21}));
    EXPECT_EQ(SaveFilterRows(32), (std::vector<int>{12, 17, 21}));
    // A key without rows gives an empty string, not even the All Files row.
    for (int key : {1, 4, 15, 16, 96}) EXPECT_EQ(BuildSaveFilter(key), "") << key;
}

TEST(FileIO, FormatFromExtension) {
    // Only a dot in the last path part counts, so "/dir.png/noext" has no format. FITS names are
    // supported yet have no FreeImage format.
    const struct {
        const char* name;
        int format;
    } cases[] = {
        {"a.bmp", FIF_BMP},    {"a.DIB", FIF_BMP},       {"/x.y/a.Jpeg", FIF_JPEG},
        {"a.jpe", FIF_JPEG},   {"a.targa", FIF_TARGA},   {"a.tif", FIF_TIFF},
        {"a.png", FIF_PNG},    {"a.xpm", FIF_XPM},       {"a.hdr", FIF_UNKNOWN},
        {"a.fits", FIF_UNKNOWN}, {"noext", FIF_UNKNOWN}, {"/dir.png/noext", FIF_UNKNOWN},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatFromExtension(c.name), c.format) << c.name;
}

TEST(FileIO, SupportedExtensionsAreCaseBlind) {
    EXPECT_EQ(SupportedExtensions.size(), 29u);
    EXPECT_TRUE(IsSupportedExtension("/data/m31.FiTs"));
    EXPECT_TRUE(IsSupportedExtension("/data/m31.fits.fz")); // tile-compressed
    EXPECT_TRUE(IsSupportedExtension("x.targa"));
    EXPECT_FALSE(IsSupportedExtension("x.raw"));
    EXPECT_FALSE(IsSupportedExtension("README"));
}
