/*
 * Splits an image into wavelet layers in two steps, Prepare and then Run. Prepare fills either
 * FGrey or FColour, and Run tells the kind of image by which one is set.
 */
#include "WaveletCommand.h"

#include "core/ThreadHelper.h"

namespace qv {

bool TWaveletDecomposition::Prepare(IAdjustHost& host) {
    const TImageFacts facts = FactsOf(host.CurrentImage());
    const bool grey = facts.IsGrey();
    // Clearing this first makes Layers() return null until a Run has completed.
    FDone = false;
    FLayers = std::make_shared<TWaveletLayers>(facts.Width, facts.Height, grey ? 1 : 3);
    bool ok = FLayers->Allocate();
    if (ok && grey) {
        FGrey = std::make_unique<TDataContainer>(facts.Width, facts.Height);
        ok = FGrey->Ok();
    } else if (ok) {
        FColour = std::make_unique<TDataContainerRGB>(facts.Width, facts.Height);
        ok = FColour->Ok();
    }
    if (!ok) {
        FLayers.reset();
        FGrey.reset();
        FColour.reset();
        ShowError(host.Messages(), NotEnoughMemoryText);
        return false;
    }
    ImageToPlanes(host.CurrentImage(), FGrey.get(), FColour.get());
    return true;
}

bool TWaveletDecomposition::Run(const TProgress& progress) {
    if (!FLayers) return false;
    FDone = DecomposeWavelets(FGrey ? FGrey->Data() : FColour->Data(), *FLayers, progress);
    // The pixel copy is freed even after a cancel, so another Run needs a new Prepare first.
    FGrey.reset();
    FColour.reset();
    return FDone;
}

} // namespace qv
