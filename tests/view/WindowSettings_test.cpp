// Every window keeps its settings in the program's one store: the main window at its top, others
// each in a group of their own.
#include "support/TempDir.h"
#include "view/WindowSettings.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

TEST(WindowSettings, WindowsShareOneStoreEachInItsGroup) {
    TTempDir folder;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString(folder.Path().string()));
    WindowSettings(MainWindowSettings)->setValue("State", 2);
    WindowSettings("RecentFiles")->setValue("File1", "/a.fits");
    WindowSettings("Scanner/test%3A0")->setValue("mode", "Gray");

    QSettings file(
        QString::fromStdString(folder.File("Tallowmere Labs/Quorvel Image 3.0 Pro.conf")),
        QSettings::IniFormat);
    EXPECT_EQ(file.value("State").toInt(), 2);
    EXPECT_EQ(file.value("RecentFiles/File1").toString(), "/a.fits");
    EXPECT_EQ(file.value("Scanner/test%3A0/mode").toString(), "Gray");
    EXPECT_EQ(file.childGroups(), (QStringList{"RecentFiles", "Scanner"}));
    EXPECT_EQ(WindowSettings("Scanner/test%3A0")->value("mode").toString(), "Gray");
}
