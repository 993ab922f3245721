/*
 * Tests the helpers behind opening, stepping through and saving files, mostly as plain functions
 * on strings and lists. Only the folder scan touches the disk, in a temporary folder. The results
 * fit together: a scan gives an ordered list, a file's index in it is the position, and the step
 * functions move that position round the list. The dialog tests check the filter text handed to Qt
 * and the choice of writer by extension.
 */
#include "app/FileCommands.h"
#include "app/FolderScan.h"
#include "app/RecentFiles.h"
#include "core/fileio.h"

#include "support/TempDir.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace qv;

TEST(FolderScan, KeepsSupportedFilesInNaturalOrder) {
    test::TTempDir dir;
    for (const char* name :
         {"frame10.fit", "b.jpg", "c.txt", "frame2.fit", "E.FITS", "noext", "frame1.fit", "d.xpm"})
        test::WriteAll(dir.File(name), "x");
    const std::string folder = dir.Path().string();
    const std::vector<std::string> files = ScanFolder(folder);
    // Runs of digits compare as numbers, so frame2 comes before frame10, and case is ignored,
    // which puts E.FITS between d.xpm and frame1.fit. The .txt file and the name without an
    // extension are left out.
    std::vector<std::string> expected;
    for (const char* name : {"b.jpg", "d.xpm", "E.FITS", "frame1.fit", "frame2.fit", "frame10.fit"})
        expected.push_back(folder + "/" + name);
    EXPECT_EQ(files, expected);
    EXPECT_EQ(FolderOf(folder + "/b.jpg"), folder);
    EXPECT_EQ(IndexOfFile(files, folder + "/frame2.fit"), 4);
    EXPECT_EQ(IndexOfFile(files, folder + "/c.txt"), -1);
    // A folder that does not exist gives an empty list, not an exception.
    EXPECT_TRUE(ScanFolder(folder + "/missing").empty());
}

TEST(FolderScan, StepsWrapAtBothEnds) {
    EXPECT_EQ(NextIndex(2, 3), 0);
    EXPECT_EQ(NextIndex(0, 3), 1);
    EXPECT_EQ(PreviousIndex(0, 3), 2);
    // An index of -1 is what IndexOfFile gives for a file not in the list. Going back from it
    // lands on the last file, going forward on the first.
    EXPECT_EQ(PreviousIndex(-1, 3), 2);
    EXPECT_EQ(NextIndex(-1, 3), 0);
    EXPECT_EQ(NextIndex(0, 1), 0);
    EXPECT_EQ(PreviousIndex(0, 1), 0);
}

TEST(RecentFiles, MostRecentFirstEachOnceAtMostEight) {
    std::vector<std::string> list;
    for (int i = 0; i < 10; ++i)
        list = AddRecentFile(list, "f" + std::to_string(i));
    // Ten names went in, f0 to f9; the limit of eight pushed out the two oldest, f0 and f1.
    ASSERT_EQ(list.size(), 8u);
    EXPECT_EQ(list.front(), "f9");
    EXPECT_EQ(list.back(), "f2");
    // A name already in the list moves to the front, so the length stays at eight.
    list = AddRecentFile(list, "f5");
    EXPECT_EQ(list.size(), 8u);
    EXPECT_EQ(list[0], "f5");
    EXPECT_EQ(std::count(list.begin(), list.end(), "f5"), 1);
}

// Every row of the open dialog names its patterns once, and exactly the row's patterns.
TEST(FileCommands, EveryOpenFilterShowsItsPatternsOnce) {
    const std::vector<std::string> filters = DialogFilters(BuildOpenFilter());
    // The loop uses one index for both lists, so their lengths must match before it starts.
    ASSERT_EQ(filters.size(), FileFilters.size());
    for (std::size_t i = 0; i < filters.size(); ++i) {
        const std::string& f = filters[i];
        SCOPED_TRACE(f);
        ASSERT_EQ(std::count(f.begin(), f.end(), '('), 1);
        ASSERT_EQ(f.back(), ')');
        std::string patterns = f.substr(f.find('(') + 1);
        patterns.pop_back();
        std::string expected(FileFilters[i].Pattern);
        std::replace(expected.begin(), expected.end(), ';', ' ');
        // The row for all files is written "*.*" in the table but "*" in the dialog, which also
        // matches names without a dot.
        EXPECT_EQ(patterns, expected == "*.*" ? "*" : expected);
    }
}

TEST(FileCommands, DialogFiltersAndSaveRoutes) {
    // A description's own bracketed list gives way to the patterns the dialog filters by, which
    // it reads from the last brackets, split at spaces.
    EXPECT_EQ(
        DialogFilters("FITS Files (*.fit, *.fits, *.fts)|*.fit;*.fits;*.fts|Icon Files  (*.ico)|"
                      "*.ico|All Supported Images|*.bmp;*.png|All Files (*.*)|*.*|"),
        (std::vector<std::string>{"FITS Files (*.fit *.fits *.fts)", "Icon Files (*.ico)",
                                  "All Supported Images (*.bmp *.png)", "All Files (*)"}));
    EXPECT_TRUE(DialogFilters("").empty());
    // The extension is compared without regard to case.
    EXPECT_EQ(SaveRoute("/a/b.JpeG"), TSaveRoute::JPEG);
    EXPECT_EQ(SaveRoute("b.tif"), TSaveRoute::TIFF);
    EXPECT_EQ(SaveRoute("b.fts"), TSaveRoute::FITS);
    EXPECT_EQ(SaveRoute("b.png"), TSaveRoute::FreeImage);
    // The dots here belong to the folder; the file is "x", with no extension, and takes the
    // general route.
    EXPECT_EQ(SaveRoute("b.jpg.d/x"), TSaveRoute::FreeImage);
    EXPECT_EQ(MainCaption("Paste"), "Quorvel Image 3.0 Pro - Paste");
}

TEST(FileCommands, SaveFolderAndTheQuestionBeforeAChangedImageGoes) {
    // The image's own file name decides when there is one, then the current name. A current name
    // without a folder, such as "Paste", gives an empty folder.
    const struct {
        const char* FileName;
        const char* CurrentName;
        const char* Folder;
    } folders[] = {
        {"/data/new/saved.fits", "/data/m31.fits", "/data/new"}, // saved elsewhere since
        {"", "/data/m31.fits", "/data"},                         // converted: no name of its own
        {"", "Paste", ""},
        {"", "", ""},
        {"/top.png", "From TWAIN Device", "/"},
    };
    for (const auto& c : folders)
        EXPECT_EQ(SaveFolder(c.FileName, c.CurrentName), c.Folder) << c.FileName << c.CurrentName;
    // A path is cut to its file name for the question; a caption that is no path gets the general
    // wording.
    EXPECT_EQ(SaveChangesText("/data/m31.fits"), "Do you want to save the changes to m31.fits?");
    EXPECT_EQ(SaveChangesText("From TWAIN Device"), "Do you want to save this image?");
}
