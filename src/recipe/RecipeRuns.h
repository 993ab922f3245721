#pragma once
// The ways a recipe runs a command over a whole image, each the window's own path without its
// threads and dialogs: the image's planes filled, the command's public entry point, the result
// written back and the display range recomputed as the dialog does on OK. A run that fails
// leaves the image as it was.
#include "adjust/CommandRun.h"

#include <memory>

namespace qv {

// The planes of an image, of its kind; Ok is false when memory could not be had.
struct TImagePlanes {
    std::unique_ptr<TDataContainer> Grey;
    std::unique_ptr<TDataContainerRGB> Colour;
    explicit TImagePlanes(const TImageFacts& facts);
    bool Ok() const { return Grey ? Grey->Ok() : Colour && Colour->Ok(); }
    TPlanes Planes() const { return {Grey.get(), Colour.get()}; }
};

// Fills planes from the image; false without memory.
bool ReadPlanes(const TFImage& image, TImagePlanes& planes);
// The result into the image, then its display range over the new data.
void WriteBack(TFImage& image, const TImagePlanes& planes);

// A command on the adjustment framework: the worker's prepared process over the planes.
template <class P, TMakeProcess<P> Make>
bool RunPlaneCommand(const P& params, TFImage& image, const TProgress& progress) {
    const TImageFacts facts = FactsOf(image);
    TImagePlanes planes(facts);
    if (!ReadPlanes(image, planes)) return false;
    if (!RunCommand<P, Make>(params, facts, planes.Planes(), progress)) return false;
    WriteBack(image, planes);
    return true;
}

} // namespace qv
