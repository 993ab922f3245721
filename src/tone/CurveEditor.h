#pragma once
// What the Curves dialog's editor does with the mouse, without a widget: the node list of the
// curve being edited on the 256 x 256 canvas (x right, y down; a node stands for input x and
// output 255 - y), the four stored curves (master, red, green, blue) and the curve as drawn.
//
// Every curve keeps its two end nodes, (0, 255) and (255, 0): the first and last of the list,
// never dragged or removed. A curve holds at most MaxCurveNodes nodes; a click that would add
// one more does nothing.
#include "CurveSpline.h"

#include <array>
#include <vector>

namespace qv {

constexpr int MaxCurveNodes = 256;
constexpr int CanvasSize = 256;

struct TCurveNode {
    int X = 0;
    int Y = 0;
    bool Dragging = false;
};

// A stored curve: its nodes in levels, sorted by input.
using TCurve = std::vector<TCurvePoint>;
TCurve IdentityCurve();

enum TCurveChannel : int { ccMaster = 0, ccRed = 1, ccGreen = 2, ccBlue = 3 };

// What a mouse event asks of the dialog.
struct TCurveChange {
    bool Redraw = false;
    bool Preview = false;
};

class TCurveEditor {
public:
    TCurveEditor();

    // The list of the edited curve, sorted by x (ends first and last).
    const std::vector<TCurveNode>& Nodes() const { return FNodes; }
    TCurveChannel Channel() const { return FChannel; }
    // The stored curve of a channel; the edited one is the list itself.
    TCurve Curve(TCurveChannel channel) const;

    // Right button down: removes the node under the pointer unless it is an end node.
    TCurveChange RightDown(int x, int y);
    // Left button down: drags the node under the pointer (not an end node), or adds one there.
    TCurveChange LeftDown(int x, int y);
    // The dragged node follows, kept on the canvas.
    TCurveChange Move(int x, int y);
    // Dragging ends.
    TCurveChange Up();
    // The list is stored into its channel's curve and the chosen channel's curve loaded.
    void SelectChannel(TCurveChannel channel);
    // Every curve back to the identity.
    void Reset();

    // The drawn curve: canvas y of each x 0 … 255, the spline rounded and kept within 1 … 254.
    std::array<int, CanvasSize> DrawnCurve() const;

private:
    // Index of the first node within 3 pixels of (x, y), or -1.
    int NodeAt(int x, int y) const;
    bool IsEnd(int i) const { return i == 0 || i + 1 == static_cast<int>(FNodes.size()); }
    void Sort();
    void Load(const TCurve& curve);

    std::vector<TCurveNode> FNodes;
    std::array<TCurve, 4> FStored;
    TCurveChannel FChannel = ccMaster;
};

} // namespace qv
