#include "PlaneProcess.h"

#include "core/Rounding.h"

namespace qv {

TImageFacts FactsOf(const TFImage& image) {
    TImageFacts f;
    f.Width = image.Width;
    f.Height = image.Height;
    f.Kind = image.Kind();
    f.DataMin = image.DataMin;
    f.DataMax = image.DataMax;
    f.DisplayMin = image.DisplayMin;
    f.DisplayMax = image.DisplayMax;
    return f;
}

void ColourDisplay(const float* rgb, std::uint8_t* bgr, int width, TImageKind kind) {
    const bool wide = kind == TImageKind::RGB48;
    const float top = wide ? 65535.0f : 255.0f;
    const int shift = wide ? 8 : 0;
    for (int x = 0; x < width; ++x, rgb += 3, bgr += 3) {
        bgr[2] = static_cast<std::uint8_t>(ClampRound(rgb[0], top) >> shift);
        bgr[1] = static_cast<std::uint8_t>(ClampRound(rgb[1], top) >> shift);
        bgr[0] = static_cast<std::uint8_t>(ClampRound(rgb[2], top) >> shift);
    }
}

float TPointTable::Lookup(float v) const {
    return FValues[static_cast<std::size_t>(ClampRound(v, 65535.0f))];
}

void LinearGreyDisplay(const float* row, std::uint8_t* bgr, int width, double low, double high) {
    const double range = high - low;
    for (int x = 0; x < width; ++x, bgr += 3) {
        const double t = (row[x] - low) * 255 / range;
        std::uint8_t b = 0;
        if (t >= 0) b = t > 255 ? 255 : static_cast<std::uint8_t>(RoundInt(t));
        bgr[0] = bgr[1] = bgr[2] = b;
    }
}

} // namespace qv
