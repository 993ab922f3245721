#include "ToolPlacement.h"

#include <algorithm>

namespace qv {

TPlaceRect ToolWindowPlace(const TToolPlaceInput& in, TToolStack& stack) {
    // Below the main window's bars, never above the screen's room.
    const int top = std::max(in.ClientTop, in.Screen.Top);
    if (stack.Top > 0 && top + stack.Top + in.Height > in.Screen.Bottom()) {
        stack.Offset += stack.ColumnWidth + ToolWindowGap;
        stack.Top = 0;
        stack.ColumnWidth = 0;
    }
    TPlaceRect place{0, top + stack.Top, in.Width, in.Height};
    const int besideRight = in.Main.Right() + stack.Offset;
    const int besideLeft = in.Main.Left - stack.Offset - in.Width;
    if (besideRight + in.Width <= in.Screen.Right()) {
        place.Left = besideRight;
    } else if (besideLeft >= in.Screen.Left) {
        place.Left = besideLeft;
    } else {
        // No room beside: inside the right edge of what shows of the main window.
        const int right = std::min(in.Main.Right(), in.Screen.Right());
        place.Left = std::max(in.Screen.Left, right - ToolWindowGap - stack.Offset - in.Width);
    }
    stack.Top += in.Height + ToolWindowGap;
    stack.ColumnWidth = std::max(stack.ColumnWidth, in.Width);
    return place;
}

} // namespace qv
