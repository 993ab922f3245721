#pragma once
// What the FFT filter and the homomorphic filter share: a plane filtered in the frequency domain
// through a power-of-two plane around it. The plane is centred in the padded plane (the rest its
// mean, PadPlane.h), the padded samples are prepared (the homomorphic filter takes logarithms),
// multiplied by (-1)^(x+y) so that the zero frequency lands at (Wp/2, Hp/2), transformed, each
// spectrum sample multiplied (real and imaginary part) by the gain at its distance from the
// centre, transformed back and multiplied by (-1)^(x+y) again; each sample under the plane then
// goes back through a last step (a clamp, an exponential).
//
// Conventions: a run asks for all its memory before it changes anything (TFrequencyWork), so a
// run without it changes nothing; a cancelled run leaves its planes partly computed.
#include "core/DataContainer.h"
#include "core/Progress.h"
#include "fourier/TransformLimit.h"

#include <functional>
#include <memory>

namespace qv {

// The planes of one run: the padded plane, reused for every channel, and for colour images one
// plane for the channel being filtered.
class TFrequencyWork {
public:
    TFrequencyWork(int width, int height, bool colour);
    // The memory a run over an image of that size takes at its peak: the padded plane's samples
    // and spectrum, the channel plane.
    static std::size_t Bytes(int width, int height, bool colour);
    // False when the image is beyond the transform or the memory cannot be had.
    bool Ok() const { return FOk; }
    TDataContainer& Padded() const { return *FPadded; }
    TDataContainer& Channel() const { return *FChannel; }

private:
    std::unique_ptr<TDataContainer> FPadded;
    std::unique_ptr<TDataContainer> FChannel;
    bool FOk = false;
};

struct TFrequencySteps {
    // The gain at offset (du, dv) from the centre of the padded spectrum, du, dv ≥ 0 (the gain
    // depends on their squares only).
    std::function<float(int du, int dv)> Gain;
    // Every padded sample before the transform; none when empty.
    std::function<float(float)> Before;
    // Every result sample under the plane.
    std::function<float(float)> After;
};

// The plane filtered in place through work.Padded(). False when cancelled.
bool FilterInFrequency(TDataContainer& plane, const TFrequencyWork& work,
                       const TFrequencySteps& steps, const TProgress& progress);

// Each channel of interleaved colour planes (three floats per pixel) in turn through the work's
// channel plane: filter(channel plane, channel index, progress of its step). False when one
// returns false.
bool FilterChannels(TDataContainerRGB& colour, const TFrequencyWork& work,
                    const std::function<bool(TDataContainer&, int, const TProgress&)>& filter,
                    int channels, const TProgress& progress);

// Colour planes filtered channel by channel, or on their luminance alone (converted to Y, U, V,
// the Y channel filtered, converted back).
bool FilterColour(TDataContainerRGB& colour, const TFrequencyWork& work,
                  const std::function<bool(TDataContainer&, int, const TProgress&)>& filter,
                  bool perChannel, const TProgress& progress);

} // namespace qv
