#include "PadPlane.h"

#include <algorithm>
#include <new>

namespace qv {

int RoundUpToPowerOfTwo(int n) {
    int side = 64;
    while (side < n)
        side *= 2;
    return side;
}

static float MeanOf(const TDataContainer& plane) {
    const std::size_t n = static_cast<std::size_t>(plane.Width()) * plane.Height();
    const float* p = plane.Data();
    float sum = 0;
    for (std::size_t i = 0; i < n; ++i)
        sum += p[i];
    return static_cast<float>(static_cast<long double>(sum) / static_cast<long double>(n));
}

TPaddedPlane PadPlaneToPowerOfTwo(const TDataContainer& source) {
    const int w = source.Width(), h = source.Height();
    const int wp = RoundUpToPowerOfTwo(w), hp = RoundUpToPowerOfTwo(h);
    TPaddedPlane padded;
    padded.OffsetX = (wp - w) / 2;
    padded.OffsetY = (hp - h) / 2;
    try {
        auto plane = std::make_unique<TDataContainer>(wp, hp);
        if (!plane->Ok()) return padded;
        const float mean = MeanOf(source);
        std::fill_n(plane->Data(), static_cast<std::size_t>(wp) * hp, mean);
        for (int y = 0; y < h; ++y)
            std::copy_n(source.Row(y), w, plane->Row(y + padded.OffsetY) + padded.OffsetX);
        padded.Plane = std::move(plane);
    } catch (const std::bad_alloc&) {
    }
    return padded;
}

} // namespace qv
