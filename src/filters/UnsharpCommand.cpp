#include "UnsharpCommand.h"

#include "GreyClamp.h"
#include "core/PageBuffer.h"
#include "core/ParallelRows.h"
#include "core/Precise.h"
#include "core/YUV.h"

#include <cmath>
#include <new>
#include <vector>

namespace qv {

namespace {

class TUnsharpProcess final : public TPlaneProcess {
public:
    TUnsharpProcess(const TUnsharpParams& params, const TImageFacts& facts)
        : FRadius(static_cast<int>(std::nearbyint(params.Radius))), FAmount(params.Amount),
          FFacts(facts) {}

    // The blur holds all that a row needs of its neighbours, so rows are sharpened in place.
    TShape Shape() const override { return TShape::InPlace; }

    bool Prepare(TPlanes in, const TProgress& progress) override {
        try {
            const std::size_t pixels = static_cast<std::size_t>(FFacts.Width) * FFacts.Height;
            // Page blocks: huge pages, where fresh 4 KiB pages would cost a fault each.
            TPageBuffer temp;
            if (!FBlur.Allocate(pixels * sizeof(float)) || !temp.Allocate(pixels * sizeof(float)))
                return false;
            if (in.Grey)
                return BoxBlur(in.Grey->Data(), 1, FFacts.Width, FFacts.Height, FRadius,
                               FBlur.As<float>(), temp.As<float>(), progress);
            // The luminance goes into the blur plane first: the horizontal pass reads it from
            // there into temp, and the vertical pass writes the blur over it.
            float* luminance = FBlur.As<float>();
            ParallelRows(FFacts.Height, FFacts.Width, HardwareThreads(), [&](int a, int b) {
                RGBToLuminance(in.Colour->Row(a), static_cast<std::size_t>(FFacts.Width) * (b - a),
                               luminance + static_cast<std::size_t>(a) * FFacts.Width);
            });
            return BoxBlur(luminance, 1, FFacts.Width, FFacts.Height, FRadius, FBlur.As<float>(),
                           temp.As<float>(), progress);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }

    void GreyRow(const TDataContainer& in, int y, float* out) const override {
        Sharpen(in.Row(y), 1, Blur(y), out, FFacts.Width);
    }
    void GreyFinish(float* row, int width) const override { ClampRowToData(row, width, FFacts); }
    void GreyDisplay(const float* row, std::uint8_t* bgr, int width) const override {
        LinearGreyDisplay(row, bgr, width, FFacts.DisplayMin, FFacts.DisplayMax);
    }
    void ColourRow(const TDataContainerRGB& in, int y, float* out) const override {
        SharpenedRGB(in.Row(y), y, out);
        ClampRowToColour(out, 3 * FFacts.Width, FFacts);
    }

    // The preview shows RGB48 results divided by 255, not shifted.
    void DisplayRows(const TImageFacts& facts, TPlanes in, int first, int last,
                     TScreenBitmap& screen) const override {
        if (in.Grey) {
            TPlaneProcess::DisplayRows(facts, in, first, last, screen);
            return;
        }
        const bool wide = facts.Kind == TImageKind::RGB48;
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
        return FBlur.As<float>() + static_cast<std::size_t>(y) * FFacts.Width;
    }

    // k x in - (k - 1) x blur, with in at every step-th float.
    void Sharpen(const float* in, int step, const float* blur, float* out, int count) const {
        const float k = FAmount;
        for (int x = 0; x < count; ++x) {
            const float v = in[static_cast<std::size_t>(x) * step], b = blur[x];
            out[static_cast<std::size_t>(x) * step] = ExtendedToFloat(
                [&] { return static_cast<double>(k) * v - (static_cast<double>(k) - 1) * b; },
                [&] {
                    return static_cast<long double>(k) * v - (static_cast<long double>(k) - 1) * b;
                });
        }
    }

    // Row y (in, R, G, B) as Y, U, V, its luminance sharpened, back in R, G, B (rgb may be in).
    void SharpenedRGB(const float* in, int y, float* rgb) const {
        if (in != rgb) std::copy(in, in + std::size_t{3} * FFacts.Width, rgb);
        RGBToYUV(rgb, static_cast<std::size_t>(FFacts.Width));
        Sharpen(rgb, 3, Blur(y), rgb, FFacts.Width);
        YUVToRGB(rgb, static_cast<std::size_t>(FFacts.Width));
    }

    static std::uint8_t Byte(float v, bool wide) {
        if (!wide) return static_cast<std::uint8_t>(ClampRound(v, 255.0f));
        return ExtendedToByte([&] { return static_cast<double>(v) / 255; },
                              [&] { return static_cast<long double>(v) / 255; });
    }

    int FRadius;
    float FAmount;
    TImageFacts FFacts;
    TPageBuffer FBlur;
};

} // namespace

std::unique_ptr<TPlaneProcess> MakeUnsharpProcess(const TUnsharpParams& params,
                                                  const TImageFacts& facts) {
    if (!IsValid(params)) return nullptr;
    return std::make_unique<TUnsharpProcess>(params, facts);
}

} // namespace qv
