#include "SurfaceView.h"

#include "SurfaceSettings.h"

#include <cmath>

namespace qv {

namespace {

double Limit(double v, double low, double high) {
    if (!(v >= low)) return low;
    return v > high ? high : v;
}

} // namespace

void TSurfaceView::Turn(int dx, int dy) {
    Pitch = Limit(Pitch + dy / 2.0, -90, 90);
    Yaw += dx / 2.0;
    // One fast drag may carry the plot round more than once.
    while (Yaw > 360) Yaw -= 360;
    while (Yaw < 0) Yaw += 360;
}

void TSurfaceView::MoveNearer(int dy) {
    Distance = Limit(Distance + dy / 2.0, -100, 0);
}

int SpecularExponent(int shininess) {
    return static_cast<int>(std::nearbyint(100.0 - shininess));
}

} // namespace qv
