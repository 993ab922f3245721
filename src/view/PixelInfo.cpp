/*
 * Turns the image's size and the pixel under the mouse into short texts. BoxToImage converts a box
 * position to a pixel, PixelInside tells whether that pixel exists, and PixelValueText reads it by
 * image kind without testing the coordinates itself.
 */
#include "PixelInfo.h"

#include "NumberText.h"

#include <cmath>

namespace qv {
namespace {

template <class T> std::string RGBText(T r, T g, T b) {
    return " [R: " + std::to_string(r) + ", G: " + std::to_string(g) + ", B: " + std::to_string(b) +
           "]";
}

std::string RGBText(float r, float g, float b) {
    return " [R: " + FixedText(r, 4) + ", G: " + FixedText(g, 4) + ", B: " + FixedText(b, 4) + "]";
}

} // namespace

std::string ImageInfoText(const TFImage& image) {
    return std::to_string(image.Width) + " x " + std::to_string(image.Height) + " x " +
           std::to_string(image.BPP) + " BPP";
}

int BoxToImage(int v, float zoom) {
    // Truncation goes toward zero: at zoom 2, 7 gives 3, and -1 gives 0 rather than a negative
    // pixel.
    return static_cast<int>(std::trunc(static_cast<long double>(v) / zoom));
}

bool PixelInside(const TFImage& image, int x, int y) {
    return image.Dib && x >= 0 && x < image.Width && y >= 0 && y < image.Height;
}

std::string PixelPositionText(int x, int y) {
    return "X: " + std::to_string(x) + ", Y: " + std::to_string(y);
}

std::string PixelValueText(const TFImage& image, int x, int y) {
    switch (image.Kind()) {
    case TImageKind::Palettised: {
        // Palettised images of other depths get an empty text.
        if (image.BPP != 8) return {};
        const TBGR c = image.GetPaletteRGB(x, y);
        // Index 5 holding pure red reads "(5)", then "[R: 255, G: 0, B: 0]".
        return " (" + std::to_string(image.GetIndex(x, y)) + ") " + RGBText(c.Red, c.Green, c.Blue);
    }
    case TImageKind::RGB24: {
        const TBGR c = image.GetPixel24(x, y);
        return RGBText(c.Red, c.Green, c.Blue);
    }
    case TImageKind::RGB48: {
        const TRGB16 c = image.GetPixel48(x, y);
        return RGBText(c.Red, c.Green, c.Blue);
    }
    case TImageKind::RGBF96: {
        const TRGBF c = image.GetPixel96(x, y);
        return RGBText(c.Red, c.Green, c.Blue);
    }
    case TImageKind::Grey16:
        return "[" + std::to_string(image.GetGrey16(x, y)) + "]";
    case TImageKind::Grey32:
        return "[" + FixedText(image.GetGrey32(x, y), 3) + "]";
    default:
        return {};
    }
}

} // namespace qv
