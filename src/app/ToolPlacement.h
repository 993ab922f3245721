#pragma once
// Where a tool window (display mode, magnifying glass, statistics) first shows: beside the main
// window where the screen has room for it, else inside the main window's right edge below its
// menu and tool bars, never over them. Tool windows placed one after another stack downwards in
// a column, and in a further column once the screen's height is used up.
namespace qv {

struct TPlaceRect {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    int Right() const { return Left + Width; } // exclusive
    int Bottom() const { return Top + Height; }
    bool operator==(const TPlaceRect&) const = default;
};

struct TToolPlaceInput {
    TPlaceRect Screen; // the screen's room for windows
    TPlaceRect Main;   // the main window with its frame
    int ClientTop = 0; // screen row where the main window's picture area starts
    int Width = 0;     // the tool window with its frame
    int Height = 0;
};

// The tool windows placed so far: how far down the current column is filled, how far the column
// stands off the main window's edge, and how wide it is.
struct TToolStack {
    int Top = 0;
    int Offset = 0;
    int ColumnWidth = 0;
};

constexpr int ToolWindowGap = 8;

// The frame rectangle of the next tool window; the stack takes it in.
TPlaceRect ToolWindowPlace(const TToolPlaceInput& in, TToolStack& stack);

} // namespace qv
