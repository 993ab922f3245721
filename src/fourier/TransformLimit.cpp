/*
 * Tests whether an image's sides, padded to powers of two, fit the transform, and words the
 * refusal from the same limit.
 */
#include "TransformLimit.h"

#include "FFT.h"
#include "PadPlane.h"

namespace qv {

bool FitsTransform(int width, int height) {
    // Sides below 1 are turned away before any rounding.
    return width > 0 && height > 0 && RoundUpToPowerOfTwo(width) <= FFTMaxSide &&
           RoundUpToPowerOfTwo(height) <= FFTMaxSide;
}

std::string TransformLimitReason() {
    return "its width and height must not exceed " + std::to_string(FFTMaxSide) + " pixels";
}

std::string TransformLimitMessage() {
    return "This image is too large for this command: " + TransformLimitReason() + ".";
}

} // namespace qv
