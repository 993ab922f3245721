#pragma once
// The main window's commands as data: every action with its caption, shortcut, enabling tag,
// hints and place in the menus, and the order of the tool bar. The window builds its QActions,
// menus and tool bar from these tables; the enabling rule (ActionEnabler) reads the tags.
#include <span>
#include <string_view>

namespace qv {

// Which image an action needs. The numbers are the actions' tags.
enum TActionTag : int {
    tagAnyImage = 0,   // an image of a known kind
    tagPalette8 = 1,   // palettised 8-bit
    tagColour = 2,     // RGB24 or RGB48
    tagGrey = 3,       // Grey16 or Grey32
    tagProcessing = 4, // RGB24, RGB48, Grey16, Grey32
    tagAlways = 5,     // also with no image
    tagSelection = 6,  // only by the selection (Line Plot, Surface Plot, Crop to Selection)
    tagGrey8 = 7,      // 8-bit palettised with a grey palette
    tagUndo = 9,       // only by the undo state
};

struct TCommand {
    std::string_view Name;    // the action's object name, acnFileOpen ...
    std::string_view Caption; // with the menu accelerator "&"
    // Portable QKeySequence text, "; " between the keys of one command, the menu showing the
    // first; "Num++" is the keypad plus.
    std::string_view Shortcut;
    int Tag;
    std::string_view ShortHint; // tool tip
    std::string_view LongHint;  // status panel 0
    std::string_view Menu;      // top-level menu caption
    std::string_view Submenu;   // empty: directly in the menu
};

// Every action, in menu order.
std::span<const TCommand> Commands();
// The command of that name, or null.
const TCommand* FindCommand(std::string_view name);

// Captions of the top-level menus, in order.
std::span<const std::string_view> MenuCaptions();
// The submenu of the recent files sits in the File menu after this action.
constexpr std::string_view RecentFilesMenuCaption = "Open &Recent";
// The View menu's two display preferences, check entries beside the display-mode command.
constexpr std::string_view AutoStretchOnOpenCaption = "Open with &Auto Stretch";
constexpr std::string_view FITSRowOneAtBottomCaption = "FITS Row 1 at &Bottom";
constexpr std::string_view RecentFilesAfter = "acnFileOpen";

// The tool bar's buttons in order; an empty name is a divider.
std::span<const std::string_view> ToolBarButtons();

} // namespace qv
