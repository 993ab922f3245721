// The one-level undo state: what it records, and a restore after the command changed the size.
#include "core/DataContainerUndo.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

TEST(Undo, RestoreAfterASizeChangeGivesBackSizeHeaderAndExactRange) {
    TSilentSink sink;
    TFImage image(sink);
    ASSERT_EQ(image.AllocateGrey(8, 6, 72, 72, 32), 0);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) image.SetGrey32(x, y, static_cast<float>(x * 10 + y));
    image.Header = MakeFITSHeader(-32, 8, 6, 1, 0, "");
    image.ComputeDisplayRange();
    image.DisplayMax = 5; // set by hand in the display-mode window
    TDataContainerUndo undo;
    ASSERT_TRUE(SaveUndo(image, undo));
    EXPECT_TRUE(undo.Enabled);
    // What a resize to 4 x 3 does to the image.
    image.Clear();
    ASSERT_EQ(image.AllocateGrey(4, 3, 72, 72, 32), 0);
    SetIntKeyword(image.Header, "NAXIS1", 4);
    SetIntKeyword(image.Header, "NAXIS2", 3);
    ASSERT_EQ(RestoreUndo(image, undo), 0);
    EXPECT_EQ(image.Width, 8);
    EXPECT_EQ(image.Height, 6);
    EXPECT_EQ(image.GetGrey32(7, 5), 75.0f);
    TRecordingSink messages;
    EXPECT_EQ(GetIntKeyword(messages, image.Header, "NAXIS1"), 8);
    EXPECT_EQ(GetIntKeyword(messages, image.Header, "NAXIS2"), 6);
    EXPECT_EQ(image.DisplayMin, 0);
    EXPECT_EQ(image.DisplayMax, 75);
    EXPECT_FALSE(undo.Enabled);
    EXPECT_FALSE(undo.Holding());
}

TEST(Undo, KindsWithoutUndoStateRecordNothing) {
    TSilentSink sink;
    TFImage image(sink);
    ASSERT_EQ(image.AllocatePalettised(true, 2, 2, 8, 0, 0, 0), 0);
    TDataContainerUndo undo;
    EXPECT_FALSE(SaveUndo(image, undo));
    EXPECT_FALSE(undo.Enabled);
}

} // namespace
