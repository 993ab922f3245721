/*
 * Checks the message boxes through a recording sink, which keeps each message for inspection and
 * answers with the button it was built with.
 */
#include "core/errors.h"

#include <gtest/gtest.h>

using namespace qv;

TEST(Errors, ErrorNumberBoxHasTheUsersText) {
    TRecordingSink sink;
    ShowErrorNumber(sink, 2002);
    ASSERT_EQ(sink.Messages().size(), 1u);
    EXPECT_EQ(sink.Messages()[0].Icon, TMsgIcon::Error);
    EXPECT_EQ(sink.Messages()[0].Buttons, mbOK);
    EXPECT_EQ(sink.Messages()[0].Text, "An error has occured. Please note error number: 2002.");
}

TEST(Errors, TaskMessageReturnsTheButtonPressed) {
    TRecordingSink sink(mbNo);
    const int pressed =
        TaskMessage(sink, "Title", "Heading", TMsgIcon::Confirmation, mbYes | mbNo, "Text");
    EXPECT_EQ(pressed, mbNo);
    // at() throws on an empty list, so a box that was never recorded fails the test here.
    const TMessage& m = sink.Messages().at(0);
    EXPECT_EQ(m.Title, "Title");
    EXPECT_EQ(m.Heading, "Heading");
    EXPECT_EQ(static_cast<int>(m.Icon), 102);
    EXPECT_EQ(m.Buttons, mbYes | mbNo);
}
