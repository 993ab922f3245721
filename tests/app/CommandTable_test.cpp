/*
 * Checks that the command table, the menu captions and the tool bar agree with each other, since
 * they refer to one another only by text.
 */
#include "app/CommandTable.h"

#include <gtest/gtest.h>
#include <set>

using namespace qv;

TEST(CommandTable, NamesAreUniqueAndEveryToolBarButtonIsACommand) {
    std::set<std::string_view> names;
    for (const TCommand& c : Commands()) {
        // A name already in the set makes second false.
        EXPECT_TRUE(names.insert(c.Name).second) << c.Name;
        EXPECT_TRUE(c.Name.starts_with("acn")) << c.Name;
        bool knownMenu = false;
        for (auto m : MenuCaptions())
            knownMenu |= m == c.Menu;
        EXPECT_TRUE(knownMenu) << c.Name;
    }
    EXPECT_EQ(names.size(), 80u);
    int buttons = 0;
    for (auto b : ToolBarButtons())
        if (!b.empty()) {
            // Empty entries name no command, so they are neither looked up nor counted.
            ++buttons;
            EXPECT_NE(FindCommand(b), nullptr) << b;
        }
    EXPECT_EQ(buttons, 25);
    ASSERT_NE(FindCommand("acnProcessVanCittert"), nullptr);
    EXPECT_EQ(FindCommand("acnProcessVanCittert")->Shortcut, "Ctrl+T");
    EXPECT_EQ(FindCommand("acnNothing"), nullptr);
}
