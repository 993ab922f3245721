#pragma once
// The tool bar's pictures. A command with a standard freedesktop icon name takes the desktop
// theme's icon where the theme has one; every command also has a picture of our own, drawn here
// at each size (so it stays sharp), which serves when the theme has none. Disabled looks come from
// the style, as for any icon.
#include <QIcon>
#include <string_view>

namespace qv {

// The freedesktop icon name of a tool bar command; empty when there is no standard one.
std::string_view ThemeIconName(std::string_view action);
// Our own picture of a tool bar command; a null icon for other actions.
QIcon OwnToolBarIcon(std::string_view action);
// The theme's icon where there is one, else our own.
QIcon ToolBarIcon(std::string_view action);

} // namespace qv
