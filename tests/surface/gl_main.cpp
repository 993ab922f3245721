// Entry of the surface plot's window tests. They draw with OpenGL, which the offscreen platform
// does not have: they run on the X server (xvfb-run) with Mesa's software renderer, whatever
// platform the other window tests use. Without a context the tests fail rather than skip.
#include <FreeImage.h>
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no display.
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("LIBGL_ALWAYS_SOFTWARE", "1");
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tallowmere Labs"));
    QApplication::setApplicationName(QStringLiteral("Quorvel Image 3.0 Pro"));
    FreeImage_Initialise();
    const int result = RUN_ALL_TESTS();
    FreeImage_DeInitialise();
    return result;
}
