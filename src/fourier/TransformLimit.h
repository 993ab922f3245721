#pragma once
// Which images the frequency-domain commands can take: each side padded to a power of two
// (PadPlane.h) within the transform's longest side, and what to tell someone whose image is not.
#include <string>

namespace qv {

// True when both sides are at least 1 and pad to sides of at most FFTMaxSide.
bool FitsTransform(int width, int height);

// The reason an image beyond the transform is refused, as part of a sentence:
// "its width and height must not exceed 16384 pixels".
std::string TransformLimitReason();

// The window's message for it: "This image is too large for this command: " and the reason.
std::string TransformLimitMessage();

} // namespace qv
