/*
 * Runs the GoogleTest tests between FreeImage's initialisation and its release.
 */
#include <FreeImage.h>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    FreeImage_Initialise();
    const int result = RUN_ALL_TESTS();
    FreeImage_DeInitialise();
    return result;
}
