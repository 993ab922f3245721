#pragma once
// The ways a recipe runs a command over a whole image, each the window's own path without its
// threads and dialogs: the image's planes filled, the command's public entry point, the result
// written back and the display range recomputed as the dialog does on OK. A run that fails
// leaves the image as it was.
#include "adjust/CommandRun.h"
#include "RecipeCodec.h"

#include <memory>
#include <optional>

namespace qv {

// The planes of an image, of its kind; Ok is false when memory could not be had.
struct TImagePlanes {
    std::unique_ptr<TDataContainer> Grey;
    std::unique_ptr<TDataContainerRGB> Colour;
    explicit TImagePlanes(const TImageFacts& facts);
    bool Ok() const { return Grey ? Grey->Ok() : Colour && Colour->Ok(); }
    TPlanes Planes() const { return {Grey.get(), Colour.get()}; }
};

// Working planes kept from one command to the next and from file to file, so that each command
// fills memory already in use rather than fresh pages (every one zeroed by the system first).
// Planes are only read into and written out of, so what an earlier image left there is never
// seen.
class TPlaneStore {
public:
    // Planes of the image's size and kind: the kept ones when they fit, else new ones.
    TImagePlanes& For(const TImageFacts& facts);

private:
    std::unique_ptr<TImagePlanes> FPlanes;
    int FWidth = 0, FHeight = 0;
    bool FGrey = false;
};

// Fills planes from the image; false without memory.
bool ReadPlanes(const TFImage& image, TImagePlanes& planes);
// The result into the image, then its display range over the new data.
void WriteBack(TFImage& image, const TImagePlanes& planes);

// A command on the adjustment framework: the worker's prepared process over the planes.
template <class P, TMakeProcess<P> Make>
bool RunPlaneCommand(const P& params, TFImage& image, const TProgress& progress,
                     TRunContext& context) {
    const TImageFacts facts = FactsOf(image);
    std::optional<TImagePlanes> own;
    TImagePlanes& planes = context.Planes ? context.Planes->For(facts) : own.emplace(facts);
    if (!ReadPlanes(image, planes)) return false;
    if (!RunCommand<P, Make>(params, facts, planes.Planes(), progress)) return false;
    WriteBack(image, planes);
    return true;
}

} // namespace qv
