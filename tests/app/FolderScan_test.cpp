#include "app/FileCommands.h"
#include "app/FolderScan.h"
#include "app/RecentFiles.h"

#include "support/TempDir.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace qv;

TEST(FolderScan, KeepsSupportedFilesInFileSystemOrder) {
    test::TTempDir dir;
    for (const char* name : {"a.fit", "b.jpg", "c.txt", "d.xpm", "E.FITS", "noext"})
        test::WriteAll(dir.File(name), "x");
    const std::string folder = dir.Path().string();
    std::vector<std::string> files = ScanFolder(folder);
    std::vector<std::string> sorted = files;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{folder + "/E.FITS", folder + "/a.fit",
                                                folder + "/b.jpg", folder + "/d.xpm"}));
    EXPECT_EQ(FolderOf(folder + "/b.jpg"), folder);
    EXPECT_EQ(IndexOfFile(files, folder + "/b.jpg"),
              std::find(files.begin(), files.end(), folder + "/b.jpg") - files.begin());
    EXPECT_EQ(IndexOfFile(files, folder + "/c.txt"), -1);
    EXPECT_TRUE(ScanFolder(folder + "/missing").empty());
}

TEST(FolderScan, StepsWrapAtBothEnds) {
    EXPECT_EQ(NextIndex(2, 3), 0);
    EXPECT_EQ(NextIndex(0, 3), 1);
    EXPECT_EQ(PreviousIndex(0, 3), 2);
    EXPECT_EQ(PreviousIndex(-1, 3), 2);
    EXPECT_EQ(NextIndex(-1, 3), 0);
    EXPECT_EQ(NextIndex(0, 1), 0);
    EXPECT_EQ(PreviousIndex(0, 1), 0);
}

TEST(RecentFiles, MostRecentFirstEachOnceAtMostEight) {
    std::vector<std::string> list;
    for (int i = 0; i < 10; ++i)
        list = AddRecentFile(list, "f" + std::to_string(i));
    ASSERT_EQ(list.size(), 8u);
    EXPECT_EQ(list.front(), "f9");
    EXPECT_EQ(list.back(), "f2");
    list = AddRecentFile(list, "f5");
    EXPECT_EQ(list.size(), 8u);
    EXPECT_EQ(list[0], "f5");
    EXPECT_EQ(std::count(list.begin(), list.end(), "f5"), 1);
}

TEST(FileCommands, DialogFiltersAndSaveRoutes) {
    EXPECT_EQ(
        DialogFilters("FITS Files (*.fit, *.fits, *.fts)|*.fit;*.fits;*.fts|All Files (*.*)|*.*|"),
        (std::vector<std::string>{"FITS Files (*.fit, *.fits, *.fts) (*.fit *.fits *.fts)",
                                  "All Files (*.*) (*)"}));
    EXPECT_TRUE(DialogFilters("").empty());
    EXPECT_EQ(SaveRoute("/a/b.JpeG"), TSaveRoute::JPEG);
    EXPECT_EQ(SaveRoute("b.tif"), TSaveRoute::TIFF);
    EXPECT_EQ(SaveRoute("b.fts"), TSaveRoute::FITS);
    EXPECT_EQ(SaveRoute("b.png"), TSaveRoute::FreeImage);
    EXPECT_EQ(SaveRoute("b.jpg.d/x"), TSaveRoute::FreeImage);
    EXPECT_EQ(MainCaption("Paste"), "Quorvel Image 3.0 Pro - Paste");
}
