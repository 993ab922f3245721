/*
 * Keeps one tone curve per channel and edits the selected one as nodes on the canvas. FNodes holds
 * the live nodes of FChannel, FStored the curves of the others; SelectChannel writes the live
 * nodes back before it loads the next set. A press grabs or adds a node, Move carries it along and
 * Up lets it go. The first and last nodes are fixed, and Sort keeps those between them in order of
 * x.
 */
#include "CurveEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace qv {

namespace {

int OnCanvas(int v) {
    return std::clamp(v, 0, CanvasSize - 1);
}

} // namespace

TCurve IdentityCurve() {
    return {{0, 0}, {255, 255}};
}

TCurveEditor::TCurveEditor() {
    Reset();
}

void TCurveEditor::Reset() {
    FStored.fill(IdentityCurve());
    // The selected channel stays selected; its live nodes are replaced as well, since Curve reads
    // those and not the store.
    Load(IdentityCurve());
}

TCurve TCurveEditor::Curve(TCurveChannel channel) const {
    if (channel != FChannel) return FStored[channel];
    TCurve curve;
    curve.reserve(FNodes.size());
    for (const TCurveNode& n : FNodes)
        curve.push_back({n.X, 255 - n.Y});
    return curve;
}

void TCurveEditor::SelectChannel(TCurveChannel channel) {
    // Must come before FChannel changes, because Curve returns the live nodes just for the channel
    // selected at that moment.
    FStored[FChannel] = Curve(FChannel);
    FChannel = channel;
    Load(FStored[channel]);
}

void TCurveEditor::Load(const TCurve& curve) {
    FNodes.clear();
    for (const TCurvePoint& p : curve)
        FNodes.push_back({p.Input, 255 - p.Output, false});
}

int TCurveEditor::NodeAt(int x, int y) const {
    for (std::size_t i = 0; i < FNodes.size(); ++i)
        if (std::abs(x - FNodes[i].X) < 4 && std::abs(y - FNodes[i].Y) < 4)
            return static_cast<int>(i);
    return -1;
}

// The end nodes stay first and last; the nodes between keep their order where x is equal.
void TCurveEditor::Sort() {
    if (FNodes.size() > 2)
        std::stable_sort(FNodes.begin() + 1, FNodes.end() - 1,
                         [](const TCurveNode& a, const TCurveNode& b) { return a.X < b.X; });
}

TCurveChange TCurveEditor::RightDown(int x, int y) {
    const int i = NodeAt(x, y);
    // The end nodes cannot be removed, so the curve keeps at least two.
    if (i < 0 || IsEnd(i)) return {};
    FNodes.erase(FNodes.begin() + i);
    return {true, true};
}

TCurveChange TCurveEditor::LeftDown(int x, int y) {
    const bool dragging =
        std::any_of(FNodes.begin(), FNodes.end(), [](const TCurveNode& n) { return n.Dragging; });
    // One node at a time: a press during a drag neither grabs nor adds another.
    if (dragging) return {};
    const int i = NodeAt(x, y);
    if (i >= 0) {
        if (IsEnd(i)) return {};
        FNodes[static_cast<std::size_t>(i)] = {OnCanvas(x), OnCanvas(y), true};
        Sort();
        return {true, false};
    }
    // The store has room for MaxCurveNodes: one more is refused without a word.
    if (static_cast<int>(FNodes.size()) >= MaxCurveNodes) return {};
    // Goes in before the last node, which keeps the end in its place; Sort then finds the position
    // among the inner nodes.
    FNodes.insert(FNodes.end() - 1, {OnCanvas(x), OnCanvas(y), true});
    Sort();
    return {true, true};
}

TCurveChange TCurveEditor::Move(int x, int y) {
    const auto dragged =
        std::find_if(FNodes.begin(), FNodes.end(), [](const TCurveNode& n) { return n.Dragging; });
    if (dragged == FNodes.end()) return {};
    dragged->X = OnCanvas(x);
    dragged->Y = OnCanvas(y);
    // A node dragged past its neighbour changes its index, so the drag is remembered by the flag
    // in the node and looked up anew at each move.
    Sort();
    return {true, true};
}

TCurveChange TCurveEditor::Up() {
    for (TCurveNode& n : FNodes)
        n.Dragging = false;
    return {true, true};
}

std::array<int, CanvasSize> TCurveEditor::DrawnCurve() const {
    std::vector<TSplineNode> nodes;
    nodes.reserve(FNodes.size());
    for (const TCurveNode& n : FNodes)
        nodes.push_back({double(n.X), double(n.Y)});
    const TCurveSpline spline(nodes);
    std::array<int, CanvasSize> ys{};
    for (int i = 0; i < CanvasSize; ++i) {
        // Rounded to the nearest row, halves to the even one in the default rounding mode: 100.5
        // becomes 100.
        const double y = std::nearbyint(spline(i));
        // Kept within 1 … 254 (NaN to 1).
        ys[static_cast<std::size_t>(i)] = !(y >= 1) ? 1 : y > 254 ? 254 : static_cast<int>(y);
    }
    return ys;
}

} // namespace qv
