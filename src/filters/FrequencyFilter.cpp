/*
 * Filters planes in the frequency domain: a plane is padded to power-of-two sides, transformed,
 * multiplied by a gain, transformed back and cut out again. FilterInFrequency does this for one
 * plane, while FilterChannels feeds it a colour image's interleaved samples through a scratch
 * plane and FilterColour picks three channels or the luminance. The planes of TFrequencyWork are
 * overwritten by each pass, so two runs must not share one at the same time. Callers check its Ok
 * before using them.
 */
#include "FrequencyFilter.h"

#include "core/ParallelRows.h"
#include "core/YUV.h"
#include "fourier/FFT.h"
#include "fourier/PadPlane.h"

#include <new>
#include <vector>

namespace qv {

TFrequencyWork::TFrequencyWork(int width, int height, bool colour) {
    if (!FitsTransform(width, height)) return;
    try {
        FPadded = std::make_unique<TDataContainer>(RoundUpToPowerOfTwo(width),
                                                   RoundUpToPowerOfTwo(height));
        if (colour) FChannel = std::make_unique<TDataContainer>(width, height);
        // The channel plane exists only for colour, so it is asked only then.
        FOk = FPadded->Ok() && (!colour || FChannel->Ok());
    } catch (const std::bad_alloc&) {
        FOk = false;
    }
}

std::size_t TFrequencyWork::Bytes(int width, int height, bool colour) {
    if (!FitsTransform(width, height)) return 0;
    const std::size_t padded = static_cast<std::size_t>(RoundUpToPowerOfTwo(width)) *
                               RoundUpToPowerOfTwo(height);
    const std::size_t channel = colour ? static_cast<std::size_t>(width) * height : 0;
    // The padded plane counts once as real samples and once as complex spectrum. A 600 x 400
    // colour image pads to 1024 x 512, so 524288 x 12 + 240000 x 4 = 7251456 bytes.
    return padded * (sizeof(float) + sizeof(std::complex<float>)) + channel * sizeof(float);
}

namespace {

// -1 for odd x + y, else 1: the product with it is exact, signs of zero included.
inline float SignAt(int x, int y) {
    return (x + y) & 1 ? -1.0f : 1.0f;
}

void PrepareSamples(TDataContainer& q, const std::function<float(float)>& before) {
    const int w = q.Width();
    ParallelRows(q.Height(), w, HardwareThreads(), [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            float* row = q.Row(y);
            // An empty function means no step before the transform.
            if (before)
                for (int x = 0; x < w; ++x)
                    row[x] = before(row[x]);
            // Alternating the signs moves the zero frequency from the corner to the spectrum's
            // centre (w / 2, h / 2), from which ApplyGains measures its offsets.
            for (int x = 0; x < w; ++x)
                row[x] = row[x] * SignAt(x, y);
        }
    });
}

// Each spectrum row's gains for |du| = 0 … Wp/2, then the row multiplied by them.
void ApplyGains(TDataContainer& q, const std::function<float(int, int)>& gain) {
    const int w = q.Width(), h = q.Height();
    ParallelRows(h, w, HardwareThreads(), [&](int first, int last) {
        // Each band of rows has its own table, but the bands share the gain function, which must
        // therefore bear calls from several threads at once.
        std::vector<float> gains(static_cast<std::size_t>(w / 2 + 1));
        for (int v = first; v < last; ++v) {
            const int dv = v >= h / 2 ? v - h / 2 : h / 2 - v;
            for (int du = 0; du <= w / 2; ++du)
                gains[du] = gain(du, dv);
            std::complex<float>* row = q.Spectrum() + static_cast<std::size_t>(v) * w;
            for (int u = 0; u < w; ++u) {
                // The gain depends on |du| alone, so w / 2 + 1 values serve the row: for w = 8, u
                // = 0 … 7 reads entries 4, 3, 2, 1, 0, 1, 2, 3.
                const float g = gains[u >= w / 2 ? u - w / 2 : w / 2 - u];
                // A real factor on both parts changes the amplitude and leaves the phase.
                row[u] = {row[u].real() * g, row[u].imag() * g};
            }
        }
    });
}

} // namespace

// The plane is written only in the last loop, after the final point where a cancel is heeded, so a
// false return leaves its samples as they were.
bool FilterInFrequency(TDataContainer& plane, const TFrequencyWork& work,
                       const TFrequencySteps& steps, const TProgress& progress) {
    if (progress.Cancelled()) return false;
    TDataContainer& q = work.Padded();
    const TPaddedPlane at = PadPlaneInto(plane, q);
    PrepareSamples(q, steps.Before);
    if (!ForwardFFT2D(q, progress.Stage(0.05, 0.45))) return false;
    if (progress.Cancelled()) return false;
    ApplyGains(q, steps.Gain);
    progress.Set(0.55);
    if (!InverseFFT2D(q, progress.Stage(0.55, 0.95))) return false;
    const int w = plane.Width();
    ParallelRows(plane.Height(), w, HardwareThreads(), [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            // The padding may put the image away from the corner; the offsets find it again.
            const float* from = q.Row(y + at.OffsetY) + at.OffsetX;
            float* to = plane.Row(y);
            // The sign is undone at the padded position, where it was applied; with an odd sum of
            // offsets the image's own x and y would negate the whole result. After is called
            // without a test, so unlike Before it must be set.
            for (int x = 0; x < w; ++x)
                to[x] = steps.After(from[x] * SignAt(x + at.OffsetX, y + at.OffsetY));
        }
    });
    progress.Set(1);
    return true;
}

bool FilterChannels(TDataContainerRGB& colour, const TFrequencyWork& work,
                    const std::function<bool(TDataContainer&, int, const TProgress&)>& filter,
                    int channels, const TProgress& progress) {
    // The work must have been made for colour, or there is no channel plane.
    TDataContainer& channel = work.Channel();
    const std::size_t pixels = static_cast<std::size_t>(colour.Width()) * colour.Height();
    for (int c = 0; c < channels; ++c) {
        const float* rgb = colour.Data();
        float* samples = channel.Data();
        for (std::size_t i = 0; i < pixels; ++i)
            samples[i] = rgb[3 * i + c];
        // A cancel in channel c leaves that channel unwritten, but those before it already hold
        // their results.
        if (!filter(channel, c, progress.Step(c, channels))) return false;
        float* out = colour.Data();
        for (std::size_t i = 0; i < pixels; ++i)
            out[3 * i + c] = samples[i];
    }
    return true;
}

bool FilterColour(TDataContainerRGB& colour, const TFrequencyWork& work,
                  const std::function<bool(TDataContainer&, int, const TProgress&)>& filter,
                  bool perChannel, const TProgress& progress) {
    if (perChannel) return FilterChannels(colour, work, filter, 3, progress);
    const std::size_t pixels = static_cast<std::size_t>(colour.Width()) * colour.Height();
    RGBToYUV(colour.Data(), pixels);
    // The conversion works in place with the luminance as the first of the three samples, so a
    // channel count of 1 filters it and passes the chrominance by.
    if (!FilterChannels(colour, work, filter, 1, progress)) return false;
    YUVToRGB(colour.Data(), pixels);
    return true;
}

} // namespace qv
