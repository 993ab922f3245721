/*
 * Sharpens an image by weighing each pixel against a box blur of the grey plane or of the
 * luminance. Prepare makes that blur, or TakeSetUp borrows it from an earlier process; one of them
 * must succeed before any row is asked for, because the row methods read the blur unchecked. Grey
 * rows are sharpened directly, while colour rows pass through Y, U, V on an AVX-512 kernel or the
 * portable row. Final colour rows and the colour preview share one path, so they agree before the
 * preview's reduction to bytes.
 */
#include "UnsharpCommand.h"

#include "core/Avx2Clones.h"
#include "GreyClamp.h"
#include "UnsharpKernels.h"
#include "core/PageBuffer.h"
#include "core/ParallelRows.h"
#include "core/Precise.h"
#include "core/PreciseLanes.h"
#include "core/YUV.h"

#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace qv {

namespace {

using namespace lanes;

#pragma GCC diagnostic ignored "-Wpsabi"

// Offers the formula in double and in extended precision. With k = 2, v = 100 and b = 80 it gives
// 200 - 80 = 120; k = 1 returns v, k = 0 returns the blur, and where v equals b the pixel keeps
// its value.
float Sharpened(float k, float v, float b) {
    return ExtendedToFloat(
        [&] { return static_cast<double>(k) * v - (static_cast<double>(k) - 1) * b; },
        [&] { return static_cast<long double>(k) * v - (static_cast<long double>(k) - 1) * b; });
}

// k x in - (k - 1) x blur for count samples, in (and out) at every step-th float (1 or 3); four
// at a time where the double results are exact (SharpenProductsExact) or settle their floats
// (PreciseLanes.h).
QV_AVX2_CLONES void
SharpenRow(float k, const float* in, int step, const float* blur, float* out, int count) {
    const double kd = k, k1 = static_cast<double>(k) - 1;
    const bool exactProducts = SharpenProductsExact(k);
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        const float* v = in + static_cast<std::size_t>(x) * step;
        const TDoubles a = kd * (step == 1 ? Doubles(v) : Channel(v, 0));
        const TDoubles b = k1 * Doubles(blur + x);
        const TDoubles d = a - b;
        const bool direct = exactProducts && ExactDifference(a, b, d);
        TFloats f = __builtin_convertvector(d, TFloats);
        // The four pixels are accepted or refused together: one unsettled lane sends the whole
        // group to the scalar formula below.
        if (direct || Settled(d, f)) {
            for (int j = 0; j < 4; ++j)
                out[static_cast<std::size_t>(x + j) * step] = f[j];
            continue;
        }
        // Nothing of this group has been written yet, so the inputs are still intact even when out
        // is in.
        for (int j = x; j < x + 4; ++j)
            out[static_cast<std::size_t>(j) * step] =
                Sharpened(k, in[static_cast<std::size_t>(j) * step], blur[j]);
    }
    // The last one to three pixels: a count of 10 leaves x = 8 and 9.
    for (; x < count; ++x)
        out[static_cast<std::size_t>(x) * step] =
            Sharpened(k, in[static_cast<std::size_t>(x) * step], blur[x]);
}

} // namespace

void PortableColourSharpenRow(float k, float top, const float* in, const float* blur,
                              float* rgb, int width) {
    RGBToYUV(in, rgb, static_cast<std::size_t>(width));
    // Step 3 from the first float touches Y only; U and V stay as converted, so the sharpening
    // works on brightness and not on the colour differences.
    SharpenRow(k, rgb, 3, blur, rgb, width);
    YUVToRGB(rgb, static_cast<std::size_t>(width));
    // Sharpening can push Y past either end, so the limits are applied only once the row is back
    // in R, G, B.
    ClampRowToColour(rgb, 3 * width, top);
}

void SharpenColourRow(float k, float top, const float* in, const float* blur, float* rgb,
                      int width) {
    // Chosen on the first call and kept; initialising a local static is thread-safe, so rows may
    // arrive from several threads.
    static const TColourSharpenKernel kernel = Avx512ColourSharpenKernel();
    if (kernel)
        kernel(k, top, in, blur, rgb, width, &PortableColourSharpenRow);
    else
        PortableColourSharpenRow(k, top, in, blur, rgb, width);
}

void Luminance(const float* pixels, std::size_t count, float* y) {
    static const TLuminanceKernel kernel = Avx512LuminanceKernel();
    if (kernel)
        kernel(pixels, count, y, &RGBToLuminance);
    else
        RGBToLuminance(pixels, count, y);
}

void SharpenGreyRow(float k, const float* in, const float* blur, float* out, int width) {
    SharpenRow(k, in, 1, blur, out, width);
}

namespace {

class TUnsharpProcess final : public TPlaneProcess {
public:
    // The radius becomes a whole number of pixels by the same rounding that IsValid checks, so 0.6
    // counts as 1.
    TUnsharpProcess(const TUnsharpParams& params, const TImageFacts& facts)
        : FRadius(static_cast<int>(std::nearbyint(params.Radius))), FAmount(params.Amount),
          FFacts(facts) {}

    // The blur holds all that a row needs of its neighbours, so rows are sharpened in place.
    TShape Shape() const override { return TShape::InPlace; }

    // A blur of the same radius over the same pixels serves a new amount as it is.
    bool TakeSetUp(const TPlaneProcess& earlier) override {
        // Size and kind are compared but the pixels are not: the caller must offer only a process
        // set up on the same image.
        const auto* other = dynamic_cast<const TUnsharpProcess*>(&earlier);
        if (!other || other->FRadius != FRadius || other->FFacts.Width != FFacts.Width ||
            other->FFacts.Height != FFacts.Height || other->FFacts.Kind != FFacts.Kind)
            return false;
        FBlur = other->FBlur;
        return true;
    }

    // The blurred luminance: one float per pixel.
    std::size_t OwnBytes() const override {
        // Widened before multiplying so that the product is not formed in int; 4000 x 3000 pixels
        // need 48,000,000 bytes.
        return static_cast<std::size_t>(FFacts.Width) * FFacts.Height * sizeof(float);
    }

    // Returns false when memory runs out or the blur is cancelled.
    bool Prepare(TPlanes in, const TProgress& progress) override {
        const int w = FFacts.Width;
        std::shared_ptr<TPageBuffer> blur;
        try {
            blur = std::make_shared<TPageBuffer>();
        } catch (const std::bad_alloc&) {
            return false;
        }
        if (!blur->Allocate(static_cast<std::size_t>(w) * FFacts.Height * sizeof(float)))
            return false;
        FBlur = blur;
        float* out = blur->As<float>();
        // A grey row is handed over where it lies, without using the scratch.
        if (in.Grey)
            return StreamBoxBlur(
                w, FFacts.Height, FRadius, 1,
                [&](int y, float*) -> const float* { return in.Grey->Row(y); }, out, progress);
        // The blur asks for rows from several threads, so the luminance goes into the scratch
        // passed with each call. Step is 1 because that row already holds a single channel.
        return StreamBoxBlur(
            w, FFacts.Height, FRadius, 1,
            [&](int y, float* scratch) -> const float* {
                Luminance(in.Colour->Row(y), static_cast<std::size_t>(w), scratch);
                return scratch;
            },
            out, progress);
    }

    void GreyRow(const TDataContainer& in, int y, float* out) const override {
        SharpenGreyRow(FAmount, in.Row(y), Blur(y), out, FFacts.Width);
    }
    // SharpenGreyRow leaves overshoot in place; this is where a grey row is brought back into the
    // data's range.
    void GreyFinish(float* row, int width) const override { ClampRowToData(row, width, FFacts); }
    void GreyDisplay(const float* row, std::uint8_t* bgr, int width) const override {
        LinearGreyDisplay(row, bgr, width, FFacts.DisplayMin, FFacts.DisplayMax);
    }
    void ColourRow(const TDataContainerRGB& in, int y, float* out) const override {
        SharpenedRGB(in.Row(y), y, out);
    }

    // The preview shows RGB48 results divided by 255, not shifted.
    void DisplayRows(const TImageFacts& facts, TPlanes in, int first, int last,
                     TScreenBitmap& screen) const override {
        if (in.Grey) {
            TPlaneProcess::DisplayRows(facts, in, first, last, screen);
            return;
        }
        const bool wide = facts.Kind == TImageKind::RGB48;
        // The preview sharpens into its own row, leaving the source pixels unchanged.
        std::vector<float> rgb(std::size_t{3} * facts.Width);
        for (int y = first; y < last; ++y) {
            SharpenedRGB(in.Colour->Row(y), y, rgb.data());
            std::uint8_t* bgr = screen.Row(y);
            for (int x = 0; x < facts.Width; ++x, bgr += 3)
                for (int c = 0; c < 3; ++c)
                    bgr[2 - c] = Byte(rgb[std::size_t{3} * x + c], wide);
        }
    }

private:
    const float* Blur(int y) const {
        return FBlur->As<float>() + static_cast<std::size_t>(y) * FFacts.Width;
    }

    void SharpenedRGB(const float* in, int y, float* rgb) const {
        SharpenColourRow(FAmount, FFacts.ColourTop(), in, Blur(y), rgb, FFacts.Width);
    }

    static std::uint8_t Byte(float v, bool wide) {
        if (!wide) return static_cast<std::uint8_t>(ClampRound(v, 255.0f));
        // A value of 25500 gives 100 here, where dropping the low eight bits would give 99.
        return ExtendedToByte([&] { return static_cast<double>(v) / 255; },
                              [&] { return static_cast<long double>(v) / 255; });
    }

    int FRadius;
    float FAmount;
    TImageFacts FFacts;
    // Shared with later processes of the same radius (TakeSetUp); read-only once made.
    std::shared_ptr<const TPageBuffer> FBlur;
};

} // namespace

std::unique_ptr<TPlaneProcess> MakeUnsharpProcess(const TUnsharpParams& params,
                                                  const TImageFacts& facts) {
    // Callers must check for null, as RunUnsharpMask does; it stands for a rounded radius outside
    // 1 to 20 or an amount outside 0 to 40.
    if (!IsValid(params)) return nullptr;
    return std::make_unique<TUnsharpProcess>(params, facts);
}

} // namespace qv
