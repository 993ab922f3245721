// The help pages name menu commands as "Menu > Submenu > Command" in bold; each such path is one
// the menus really have.
#include "app/CommandTable.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <sstream>

using namespace qv;
namespace fs = std::filesystem;

namespace {

// A caption as the help writes it: without the accelerator's "&" and a trailing "...".
std::string Plain(std::string_view caption) {
    std::string text;
    for (char c : caption)
        if (c != '&') text += c;
    if (text.ends_with("...")) text.resize(text.size() - 3);
    return text;
}

// Every path the menus offer, to commands and to submenus: "File > Open", "File > Acquire
// Image", "File > Acquire Image > Acquire", and the recent files' submenu.
std::set<std::string> MenuPaths() {
    std::set<std::string> paths;
    for (const TCommand& c : Commands()) {
        std::string path = Plain(c.Menu);
        if (!c.Submenu.empty()) {
            path += " > " + Plain(c.Submenu);
            paths.insert(path);
        }
        paths.insert(path + " > " + Plain(c.Caption));
    }
    paths.insert(Plain(Commands()[0].Menu) + " > " + Plain(RecentFilesMenuCaption));
    for (std::string_view preference : {AutoStretchOnOpenCaption, FITSRowOneAtBottomCaption})
        paths.insert("View > " + Plain(preference));
    return paths;
}

} // namespace

TEST(HelpMenus, EveryMenuPathInTheHelpExists) {
    const std::set<std::string> paths = MenuPaths();
    const std::regex bold("<b>([^<]*&gt;[^<]*)</b>");
    int named = 0;
    for (const auto& entry : fs::directory_iterator(QV_HELP_SOURCE_DIR)) {
        if (entry.path().extension() != ".html") continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string page = text.str();
        for (std::sregex_iterator m(page.begin(), page.end(), bold), end; m != end; ++m) {
            std::string path = std::regex_replace((*m)[1].str(), std::regex("\\s*&gt;\\s*"), " > ");
            path = std::regex_replace(path, std::regex("\\s+"), " ");
            if (path.ends_with("...")) path.resize(path.size() - 3);
            EXPECT_TRUE(paths.count(path)) << entry.path().filename() << ": " << path;
            ++named;
        }
    }
    EXPECT_GT(named, 10); // the pages were found and read
}
