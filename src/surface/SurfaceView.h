#pragma once
// How the plot is turned and how far away it stands. The mouse turns it (left button) and moves
// it nearer or further (right button); the limits keep it in front of the viewer.
namespace qv {

struct TSurfaceView {
    double Pitch = 45;     // about x, -90...90
    double Yaw = 45;       // about y, 0...360
    double Distance = -75; // along z, -100...0

    // A drag with the left button by (dx, dy) pixels: half a degree per pixel.
    void Turn(int dx, int dy);
    // A drag with the right button by dy pixels: half a unit per pixel; downwards (dy > 0) brings
    // the plot nearer, upwards sends it away.
    void MoveNearer(int dy);
    bool operator==(const TSurfaceView&) const = default;
};

} // namespace qv
