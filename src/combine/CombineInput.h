#pragma once
// The grey frames RGB and LRGB Combine read: each file's samples as a float plane, with its
// range. A colour file is turned into 16-bit grey as it is loaded, each pixel the rounded mean of
// its raw channel values (0 … 255 for 8-bit channels, 0 … 65535 for 16-bit ones).
#include "BackgroundLevel.h"
#include "core/errors.h"
#include "core/fimage.h"

#include <memory>
#include <string>
#include <vector>

namespace qv {

extern const char* const DifferentDimensionsText; // "All images must have the same dimensions."

// The plane is shared: a preview or combination running off the main thread keeps the frames it
// reads while the dialog loads another file in their place.
struct TCombineInput {
    std::string FileName;
    std::shared_ptr<const TDataContainer> Plane;
    TSampleRange Range;

    bool Loaded() const { return Plane && Plane->Width() >= 1 && Plane->Height() >= 1; }
    int Width() const { return Plane ? Plane->Width() : 0; }
    int Height() const { return Plane ? Plane->Height() : 0; }
};

// Grey16 image of a colour image: round((R + G + B) / 3) of the raw channels, clamped to
// 0 … 65535 (float channels may lie outside). Null for a grey image or when memory lacks.
std::unique_ptr<TFImage> ColourToGrey16(const TFImage& colour);

// Loads the file into input (its previous contents go first). False, with input empty, when the
// file cannot be read (the loader has said why) or memory lacks (said here).
bool LoadCombineInput(const std::string& name, IMessageSink& messages, TCombineInput& input);

// All loaded with the same width and height.
bool SameDimensions(const std::vector<const TCombineInput*>& inputs);

// What an input whose largest sample is not above 0 is told; nothing can be scaled to it.
// channel: "red", "green", "blue" or "luminance".
std::string BlackInputText(const std::string& channel, const TCombineInput& input);

} // namespace qv
