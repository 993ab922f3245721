/*
 * Checks the table that ties help contexts to pages, and the pages themselves, against the help
 * source directory compiled in as QV_HELP_SOURCE_DIR. The link test reads the HTML as plain text
 * with one regular expression.
 */
#include "view/HelpTopics.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>

using namespace qv;
namespace fs = std::filesystem;

namespace {

const fs::path HelpSource = QV_HELP_SOURCE_DIR;

// Yields an empty string for a file that cannot be opened, so the link test asserts that a target
// exists before it searches its text.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(HelpTopics, ContextsMapToTheirPagesAndUnknownOnesToTheContents) {
    EXPECT_EQ(HelpPageOfContext(20), "main-window.html");
    EXPECT_EQ(HelpPageOfContext(440), "zoom.html");
    EXPECT_EQ(HelpPageOfContext(660), "about.html");
    EXPECT_EQ(HelpPageOfContext(0), HelpContentsPage);
    EXPECT_EQ(HelpPageOfContext(441), "calibrate.html");
    EXPECT_EQ(HelpPageOfContext(451), HelpContentsPage);
}

TEST(HelpTopics, EveryPageOfTheTableIsShipped) {
    ASSERT_TRUE(fs::exists(HelpSource / HelpContentsPage));
    for (const auto& [context, page] : HelpTopicTable())
        EXPECT_TRUE(fs::exists(HelpSource / page)) << context << ": " << page;
}

// Every link between the pages leads to a shipped page, and to an element of that page when it
// names one.
TEST(HelpTopics, EveryLinkOfEveryPageResolves) {
    // Group 1 is the page and stops at a colon, so an address with a scheme does not match at all;
    // group 2 is the element after "#".
    const std::regex link(R"(href="([^"#:]*)(?:#([^"]*))?")");
    int pages = 0, links = 0;
    for (const auto& entry : fs::directory_iterator(HelpSource)) {
        if (entry.path().extension() != ".html") continue;
        ++pages;
        const std::string text = ReadText(entry.path());
        for (std::sregex_iterator it(text.begin(), text.end(), link), end; it != end; ++it) {
            ++links;
            // A link such as "#top" has an empty page part and points into the page that holds it.
            const fs::path target =
                (*it)[1].str().empty() ? entry.path() : HelpSource / (*it)[1].str();
            ASSERT_TRUE(fs::exists(target)) << entry.path() << " -> " << (*it)[0];
            if ((*it)[2].matched) {
                EXPECT_NE(ReadText(target).find("id=\"" + (*it)[2].str() + "\""), std::string::npos)
                    << entry.path() << " -> " << (*it)[0];
            }
        }
    }
    // The floors keep the test from passing when the loops found no pages or the expression
    // matched nothing.
    EXPECT_GE(pages, 7);
    EXPECT_GE(links, 20);
}
