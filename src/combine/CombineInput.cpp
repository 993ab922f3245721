/*
 * Turns an image file into the float plane and sample range that a combination reads.
 * LoadCombineInput loads the file, passes a colour image through ColourToGrey16, copies the grey
 * samples to a plane and measures them. The input is emptied at the start and filled only after
 * the last step that can fail, so it is never left half loaded.
 */
#include "CombineInput.h"

#include "adjust/AdjustSession.h"
#include "core/ThreadHelper.h"

#include <cmath>
#include <filesystem>

namespace qv {

const char* const DifferentDimensionsText = "All images must have the same dimensions.";

namespace {

// A channel mean rounded ties to even and clamped (NaN to 0).
std::uint16_t MeanWord(double r, double g, double b) {
    // Channels 10, 11 and 11 give 10.67 and so 11. The negated test below also catches NaN, which
    // must not reach the cast to an integer.
    const double v = std::nearbyint((r + g + b) / 3);
    if (!(v >= 0)) return 0;
    return v > 65535 ? 65535 : static_cast<std::uint16_t>(v);
}

// channel(x, y, r, g, b) gives the raw channels of pixel (x, y).
template <class Channels> void FillMeans(TFImage& grey, Channels&& channels) {
    for (int y = 0; y < grey.Height; ++y)
        for (int x = 0; x < grey.Width; ++x) {
            double r = 0, g = 0, b = 0;
            channels(x, y, r, g, b);
            grey.SetGrey16(x, y, MeanWord(r, g, b));
        }
}

// The samples of a Grey16 or Grey32 image; null for other kinds or when memory lacks.
std::unique_ptr<TDataContainer> SamplePlaneOf(const TFImage& grey) {
    // The kind is checked first because only grey images have a single sample plane to copy.
    const TImageKind kind = grey.Kind();
    if (kind != TImageKind::Grey16 && kind != TImageKind::Grey32) return nullptr;
    auto plane = std::make_unique<TDataContainer>(grey.Width, grey.Height);
    if (!plane->Ok()) return nullptr;
    ImageToPlanes(grey, plane.get(), nullptr);
    return plane;
}

} // namespace

// Picks the pixel reader by kind, so that 48-bit and float channels are averaged at their own
// depth and not cut to 8 bits first.
std::unique_ptr<TFImage> ColourToGrey16(const TFImage& colour) {
    const TImageKind kind = colour.Kind();
    if (kind == TImageKind::Empty || kind == TImageKind::Grey16 || kind == TImageKind::Grey32)
        return nullptr;
    auto grey = std::make_unique<TFImage>(colour.Messages());
    if (grey->AllocateGrey(colour.Width, colour.Height, colour.ResolutionX, colour.ResolutionY,
                           16) != 0)
        return nullptr;
    if (kind == TImageKind::RGB48) {
        FillMeans(*grey, [&](int x, int y, double& r, double& g, double& b) {
            const TRGB16 p = colour.GetPixel48(x, y);
            r = p.Red, g = p.Green, b = p.Blue;
        });
    } else if (kind == TImageKind::RGBF96) {
        FillMeans(*grey, [&](int x, int y, double& r, double& g, double& b) {
            const TRGBF p = colour.GetPixel96(x, y);
            r = p.Red, g = p.Green, b = p.Blue;
        });
    } else {
        // Palettes, 16-bit and 32-bit pixels: FreeImage spreads them to 8-bit channels.
        std::unique_ptr<FIBITMAP, decltype(&FreeImage_Unload)> rgb(
            FreeImage_ConvertTo24Bits(colour.Dib), &FreeImage_Unload);
        if (!rgb) return nullptr;
        FillMeans(*grey, [&](int x, int y, double& r, double& g, double& b) {
            const BYTE* p = FreeImage_GetScanLine(rgb.get(), colour.Height - 1 - y) + 3 * x;
            r = p[FI_RGBA_RED], g = p[FI_RGBA_GREEN], b = p[FI_RGBA_BLUE];
        });
    }
    return grey;
}

bool LoadCombineInput(const std::string& name, IMessageSink& messages, TCombineInput& input) {
    // Drops only this input's share of the old plane; a job that holds its own share can go on
    // reading it.
    input = TCombineInput();
    TFImage image(messages);
    if (image.LoadFromFile(name) < 0) return false;
    std::unique_ptr<TFImage> converted;
    const TImageKind kind = image.Kind();
    if (kind != TImageKind::Grey16 && kind != TImageKind::Grey32) {
        converted = ColourToGrey16(image);
        if (!converted) {
            ShowError(messages, NotEnoughMemoryText);
            return false;
        }
    }
    auto plane = SamplePlaneOf(converted ? *converted : image);
    if (!plane) {
        ShowError(messages, NotEnoughMemoryText);
        return false;
    }
    input.FileName = name;
    // Measured before the move below, which leaves the local pointer empty.
    input.Range = SampleRange(*plane);
    input.Plane = std::move(plane);
    return true;
}

// Compares with the first input, so an unloaded one, at 0 x 0, does not match a loaded one. An
// empty list gives true without front() being reached.
bool SameDimensions(const std::vector<const TCombineInput*>& inputs) {
    for (const TCombineInput* input : inputs)
        if (input->Width() != inputs.front()->Width() ||
            input->Height() != inputs.front()->Height())
            return false;
    return true;
}

std::string BlackInputText(const std::string& channel, const TCombineInput& input) {
    // Only the last part of the path goes into the message, so the text stays short for deeply
    // nested files.
    const std::string file = std::filesystem::path(input.FileName).filename().string();
    return "The " + channel + " image " + file +
           " is black (its brightest sample is 0), so it cannot be scaled. Please choose "
           "another image.";
}

} // namespace qv
