#pragma once
// Power-of-two planes for the transform: an image plane placed in the middle of a plane whose
// sides are powers of two, the room around it filled with the image's mean, so that the edges of
// the padding bring in as little new frequency content as a flat border can.
#include "core/DataContainer.h"

#include <memory>

namespace qv {

// The plane side for an image side n: 64 for n ≤ 64, else the next power of two (n itself when
// it is one).
int RoundUpToPowerOfTwo(int n);

struct TPaddedPlane {
    std::unique_ptr<TDataContainer> Plane; // null when its memory could not be had
    int OffsetX = 0;                       // where the source's pixel (0, 0) lies
    int OffsetY = 0;
};

// A new plane of RoundUpToPowerOfTwo(W) x RoundUpToPowerOfTwo(H): every sample the source's mean
// (the samples summed in single precision row by row, then divided by W x H), then the source
// copied to (x + OffsetX, y + OffsetY) with the offsets (padded side - side) div 2.
TPaddedPlane PadPlaneToPowerOfTwo(const TDataContainer& source);

// The same into a plane made beforehand (of the padded size, which is not checked), so that runs
// over several channels reuse one plane. Returns the offsets; Plane stays null.
TPaddedPlane PadPlaneInto(const TDataContainer& source, TDataContainer& padded);

} // namespace qv
