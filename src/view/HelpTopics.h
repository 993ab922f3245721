#pragma once
// Help context numbers and the help pages they open. Each window carries its number; a window
// added later adds its row to the table in HelpTopics.cpp and its page to the help folder.
#include <string>
#include <utility>
#include <vector>

namespace qv {

constexpr int MainHelpContext = 20;
inline const std::string HelpContentsPage = "index.html";

// The page of a context number (a file name inside the help folder), or the contents page when
// the number has no page of its own.
std::string HelpPageOfContext(int context);
// Every (context, page) pair with a page of its own.
const std::vector<std::pair<int, std::string>>& HelpTopicTable();

} // namespace qv
