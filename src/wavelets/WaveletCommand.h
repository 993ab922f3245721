#pragma once
// Wavelet sharpening as a processing command: the layers are decomposed once when the dialog
// opens (under its own progress dialog) and travel in the parameters; the preview and the worker
// only recombine them.
#include "WaveletSharpen.h"
#include "adjust/AdjustSession.h"

namespace qv {

using TWaveletSession = TAdjustSessionOf<TWaveletParams, MakeWaveletProcess>;

constexpr int WaveletMessageBase = 0x1D;

// The decomposition of the current image as the dialog runs it: the image copied and the layers
// allocated on the main thread, then the levels on any thread.
class TWaveletDecomposition {
public:
    // Main thread. False, after the memory message, when the layers (counted first) or the copy
    // cannot be had.
    bool Prepare(IAdjustHost& host);
    // False when cancelled.
    bool Run(const TProgress& progress);
    // The complete layers, or null.
    std::shared_ptr<const TWaveletLayers> Layers() const { return FDone ? FLayers : nullptr; }

private:
    std::shared_ptr<TWaveletLayers> FLayers;
    std::unique_ptr<TDataContainer> FGrey;
    std::unique_ptr<TDataContainerRGB> FColour;
    bool FDone = false;
};

} // namespace qv
