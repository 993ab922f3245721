// Entry of the window tests: one QApplication (offscreen) around GoogleTest.
#include <FreeImage.h>
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // A platform chosen in the environment wins; otherwise windows are drawn offscreen and need no
    // display. This must come before the QApplication, which reads the variable when constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tallowmere Labs"));
    QApplication::setApplicationName(QStringLiteral("Quorvel Image 3.0 Pro"));
    FreeImage_Initialise();
    const int result = RUN_ALL_TESTS();
    FreeImage_DeInitialise();
    return result;
}
