/*
 * Allocates the working planes, gives access to single samples in the 16-bit or 32-bit form, and
 * exchanges whole planes by swapping their blocks. A constructor that gets no memory leaves its
 * data block empty; Ok() tests for that, so ask it before touching a sample.
 */
#include "DataContainer.h"

#include <utility>

#include <cmath>

namespace qv {

static std::size_t Pixels(int width, int height) {
    // Widened before multiplying: 70000 x 70000 is 4.9e9, too large for an int.
    return width > 0 && height > 0 ? static_cast<std::size_t>(width) * height : 0;
}

TDataContainer::TDataContainer(int width, int height) : FWidth(width), FHeight(height) {
    const std::size_t n = Pixels(width, height);
    if (n == 0 || !FData.Allocate(n * sizeof(float))) return;
    // Both blocks or neither, so a half-built plane keeps no memory.
    if (!FSpectrum.Allocate(n * sizeof(std::complex<float>))) FData.Release();
}

TDataContainerRGB::TDataContainerRGB(int width, int height) : FWidth(width), FHeight(height) {
    const std::size_t n = Pixels(width, height);
    if (n != 0) FData.Allocate(n * 3 * sizeof(float));
}

TBasicDataContainer::TBasicDataContainer(int width, int height, int bpp)
    : FWidth(width), FHeight(height), FBPP(bpp) {
    const std::size_t n = Pixels(width, height);
    // Other depths get no block; GetValue then reads 0 and SetValue does nothing.
    if (n != 0 && (bpp == 16 || bpp == 32)) FData.Allocate(n * (bpp / 8));
}

float TBasicDataContainer::GetValue(int x, int y) const {
    if (FBPP == 16) return FData.As<std::uint16_t>()[Index(x, y)];
    if (FBPP == 32) return FData.As<float>()[Index(x, y)];
    return 0;
}

void TBasicDataContainer::SetValue(int x, int y, float value) {
    if (FBPP == 32) {
        FData.As<float>()[Index(x, y)] = value;
    } else if (FBPP == 16) {
        // Halves go to the even neighbour in the default rounding mode: 2.5 gives 2, 3.5 gives 4.
        // Wrapping follows: -1 is stored as 65535.
        const double r = std::nearbyint(static_cast<double>(value));
        // Low 16 bits of the rounded value; out-of-range and NaN give 0 rather than undefined.
        const auto word = std::isfinite(r) && std::fabs(r) < 9.2e18
                              ? static_cast<std::uint16_t>(static_cast<std::int64_t>(r))
                              : std::uint16_t{0};
        FData.As<std::uint16_t>()[Index(x, y)] = word;
    }
}

void TDataContainer::Swap(TDataContainer& other) noexcept {
    std::swap(FWidth, other.FWidth);
    std::swap(FHeight, other.FHeight);
    std::swap(FData, other.FData);
    std::swap(FSpectrum, other.FSpectrum);
}

void TDataContainerRGB::Swap(TDataContainerRGB& other) noexcept {
    std::swap(FWidth, other.FWidth);
    std::swap(FHeight, other.FHeight);
    std::swap(FData, other.FData);
}

} // namespace qv
