/*
 * Moves samples between an image's stored rows and float planes, and gives images new sizes. Both
 * directions switch on the image's kind, which fixes the sample type and channel order; whole
 * planes go back row by row through RowToImage. A change of size goes one of two ways:
 * ReallocateImage replaces the storage in place, or AllocateLike makes a second image that is
 * filled beside the first and then handed to TakeResizedPixels.
 */
#include "ThreadHelper.h"

#include "Avx2Clones.h"
#include "Rounding.h"

namespace qv {

namespace {

// ToWord over a run of samples: the same clamps, then the rounding done by adding and taking away
// 2^23, which rounds any value from 0 to 2^23 to nearest, ties to even, in single precision, as
// the conversion does, but unlike a conversion per sample vectorises.
QV_AVX2_CLONES void FloatsToWords(const float* s, std::uint16_t* d, int count) {
    for (int i = 0; i < count; ++i) {
        // Written as the max and min instructions read (NaN gives 0, -0 gives +0: the same word).
        float v = 0.0f < s[i] ? s[i] : 0.0f;
        // The high clamp keeps the sum below under 2^24 and the result within 16 bits.
        v = v < 65535.0f ? v : 65535.0f;
        // From 2^23 to 2^24 floats are spaced by 1, so the addition itself rounds: 2.5 gives
        // 8388610.5, a tie that goes to the even 8388610, and taking 2^23 away leaves 2; 3.5
        // becomes 4 in the same way. The two steps must stay in this order: a compiler allowed to
        // cancel them would leave only the cast, which truncates.
        d[i] = static_cast<std::uint16_t>(static_cast<int>((v + 0x1p23f) - 0x1p23f));
    }
}

} // namespace

std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(ClampRound(v, 255.0f)); }

std::uint16_t ToWord(float v) { return static_cast<std::uint16_t>(ClampRound(v, 65535.0f)); }

// NaN fails the comparison and becomes 0, while positive infinity passes through.
float ToNonNegative(float v) { return v >= 0 ? v : 0.0f; }

void ImageToPlanes(const TFImage& image, TDataContainer* grey, TDataContainerRGB* colour) {
    const int w = image.Width;
    switch (image.Kind()) {
    case TImageKind::RGB24:
        // Without the plane for this kind nothing is read, even if the other plane was given.
        if (!colour) return;
        for (int y = 0; y < image.Height; ++y) {
            const std::uint8_t* s = image.Row(y);
            float* d = colour->Row(y);
            for (int x = 0; x < w; ++x, s += 3, d += 3) {
                // The bytes lie in the opposite channel order to the plane, so the outer two
                // change places; RowToImage swaps them back.
                d[0] = s[2];
                d[1] = s[1];
                d[2] = s[0];
            }
        }
        break;
    case TImageKind::RGB48:
        if (!colour) return;
        for (int y = 0; y < image.Height; ++y) {
            const auto* s = reinterpret_cast<const std::uint16_t*>(image.Row(y));
            float* d = colour->Row(y);
            // The words already lie in the plane's channel order, so a row is copied as one run of
            // 3 * w samples.
            for (int i = 0; i < 3 * w; ++i) d[i] = s[i];
        }
        break;
    case TImageKind::Grey16:
        if (!grey) return;
        for (int y = 0; y < image.Height; ++y) {
            const auto* s = reinterpret_cast<const std::uint16_t*>(image.Row(y));
            float* d = grey->Row(y);
            for (int x = 0; x < w; ++x) d[x] = s[x];
        }
        break;
    case TImageKind::Grey32:
        if (!grey) return;
        for (int y = 0; y < image.Height; ++y) {
            const auto* s = reinterpret_cast<const float*>(image.Row(y));
            float* d = grey->Row(y);
            // Copied as it stands: negative samples and NaN reach the plane, and the raise to 0
            // happens only when writing back.
            for (int x = 0; x < w; ++x) d[x] = s[x];
        }
        break;
    default: break;
    }
}

void RowToImage(TFImage& image, int y, const float* s, bool keepFloats) {
    const int w = image.Width;
    switch (image.Kind()) {
    case TImageKind::RGB24: {
        std::uint8_t* d = image.Row(y);
        for (int x = 0; x < w; ++x, s += 3, d += 3) {
            d[2] = ToByte(s[0]);
            d[1] = ToByte(s[1]);
            d[0] = ToByte(s[2]);
        }
        break;
    }
    case TImageKind::RGB48:
        FloatsToWords(s, reinterpret_cast<std::uint16_t*>(image.Row(y)), 3 * w);
        break;
    case TImageKind::Grey16:
        FloatsToWords(s, reinterpret_cast<std::uint16_t*>(image.Row(y)), w);
        break;
    case TImageKind::Grey32: {
        auto* d = reinterpret_cast<float*>(image.Row(y));
        // The only kind for which keepFloats matters; the integer kinds clamp whatever it says.
        for (int x = 0; x < w; ++x) d[x] = keepFloats ? s[x] : ToNonNegative(s[x]);
        break;
    }
    default: break;
    }
}

void PlanesToImage(TFImage& image, const TDataContainerRGB& colour) {
    // A grey image is left untouched, since RowToImage would read three floats per pixel only for
    // the colour kinds.
    if (image.IsGrey) return;
    for (int y = 0; y < image.Height; ++y) RowToImage(image, y, colour.Row(y), false);
}

void PlaneToImage(TFImage& image, const TDataContainer& grey) {
    if (!image.IsGrey) return;
    for (int y = 0; y < image.Height; ++y) RowToImage(image, y, grey.Row(y), false);
}

bool ReallocateImage(TFImage& image, int width, int height) {
    // The fields are read out before Clear, so the new allocation does not depend on what Clear
    // leaves in them.
    const int rx = image.ResolutionX, ry = image.ResolutionY;
    const int bpp = image.BPP;
    const bool grey = image.IsGrey;
    image.Clear();
    if (!grey) return image.AllocateRGB(width, height, rx, ry, bpp) == 0;
    // The allocators return 0 on success. The header is changed only after that, and a failure
    // does not bring the cleared image back.
    if (image.AllocateGrey(width, height, rx, ry, bpp) != 0) return false;
    SetIntKeyword(image.Header, "NAXIS1", width);
    SetIntKeyword(image.Header, "NAXIS2", height);
    return true;
}

bool AllocateLike(const TFImage& image, int width, int height, TFImage& result) {
    return image.IsGrey ? result.AllocateGrey(width, height, image.ResolutionX, image.ResolutionY,
                                              image.BPP) == 0
                        : result.AllocateRGB(width, height, image.ResolutionX, image.ResolutionY,
                                             image.BPP) == 0;
}

void TakeResizedPixels(TFImage& image, TFImage& result) {
    // The pixels move first because the header cards below are written from the image's own Width
    // and Height, which must already be the new ones.
    image.TakePixels(result);
    if (image.IsGrey) {
        SetIntKeyword(image.Header, "NAXIS1", image.Width);
        SetIntKeyword(image.Header, "NAXIS2", image.Height);
        image.ComputeDisplayRange();
    }
    image.UpdateBitmap();
}

} // namespace qv
