/*
 * Copies image pixels into float planes for a deconvolution run and brings the results back,
 * either into the image or into a preview bitmap. A TPlaneMap made on the way in links both
 * directions: image pixel (x, y) lies at plane position (x + OffsetX, y + OffsetY), and Left, Top,
 * Width and Height bound the mapped pixels in image coordinates. The writing and rendering
 * functions need the map their planes were filled with. Colour images are split into Y, the
 * observed plane, and U and V, which are joined with the result's Y again at the end.
 */
#include "DeconvPlanes.h"

#include "core/ThreadHelper.h"
#include "core/YUV.h"
#include "fourier/PadPlane.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace qv {

namespace {

// Any other kind counts as one channel, including those ReadPixels cannot read and returns as
// zeros.
bool IsColour(const TFImage& image) {
    return image.Kind() == TImageKind::RGB24 || image.Kind() == TImageKind::RGB48;
}

// Pixels x0 … x0 + n - 1 of row y as floats: one per pixel (grey) or red, green, blue (colour).
void ReadPixels(const TFImage& image, int x0, int y, int n, float* out) {
    const std::uint8_t* row = image.Row(y);
    switch (image.Kind()) {
    case TImageKind::RGB24:
        // 24-bit rows store blue first, so the order is turned round here; 48-bit rows are already
        // red, green, blue.
        for (int x = x0; x < x0 + n; ++x, out += 3) {
            out[0] = row[3 * x + 2];
            out[1] = row[3 * x + 1];
            out[2] = row[3 * x];
        }
        break;
    case TImageKind::RGB48:
        std::copy_n(reinterpret_cast<const std::uint16_t*>(row) + 3 * x0, 3 * n, out);
        break;
    case TImageKind::Grey16:
        std::copy_n(reinterpret_cast<const std::uint16_t*>(row) + x0, n, out);
        break;
    case TImageKind::Grey32:
        std::copy_n(reinterpret_cast<const float*>(row) + x0, n, out);
        break;
    default:
        std::fill_n(out, n, 0.0f);
        break;
    }
}

// The map of the image's pixels into a plane of side pw x ph at the offsets, clipped to it.
TPlaneMap MapInto(const TFImage& image, int ox, int oy, int pw, int ph) {
    TPlaneMap map;
    map.OffsetX = ox;
    map.OffsetY = oy;
    // A negative offset means the plane starts inside the image. With a width of 1000, ox = -400
    // and pw = 256, Left is 400 and Width is min(1000, 656) - 400 = 256. With a width of 300, ox =
    // 106 and pw = 512, Left is 0 and Width is 300.
    map.Left = std::max(0, -ox);
    map.Top = std::max(0, -oy);
    map.Width = std::min(image.Width, pw - ox) - map.Left;
    map.Height = std::min(image.Height, ph - oy) - map.Top;
    return map;
}

// The planes of a pw x ph run holding the mapped pixels, the rest the mean. Colour rows go
// through the YUV split a plane row at a time.
TObservedPlanes FillPlanes(const TFImage& image, const TPlaneMap& map, int pw, int ph) {
    TObservedPlanes planes;
    try {
        const bool colour = IsColour(image);
        auto observed = std::make_unique<TDataContainer>(pw, ph);
        // Failed allocations end in an empty result, whether the container reports them through
        // Ok() or they throw bad_alloc.
        if (!observed->Ok()) return {};
        if (colour) {
            planes.U = std::make_unique<TDataContainer>(pw, ph);
            planes.V = std::make_unique<TDataContainer>(pw, ph);
            if (!planes.U->Ok() || !planes.V->Ok()) return {};
        }
        // The mean takes a pass over the whole image, so it is worked out only when some of the
        // plane is left uncovered.
        const bool covered = map.Width == pw && map.Height == ph;
        const float fill = covered ? 0.0f : ImageMean(image);
        const int channels = colour ? 3 : 1;
        std::vector<float> row(static_cast<std::size_t>(channels) * pw);
        for (int v = 0; v < ph; ++v) {
            // Refilled for every row because the buffer still holds the previous one, already
            // converted. In a colour image all three channels get the same mean, which makes the
            // margin a neutral grey.
            std::fill(row.begin(), row.end(), fill);
            const int y = v - map.OffsetY;
            // Rows above or below the image keep the fill. In the others the pixels start at plane
            // column Left + OffsetX, for example 0 + 106, or 400 - 400 = 0 when the plane lies
            // inside the image.
            if (y >= map.Top && y < map.Top + map.Height)
                ReadPixels(image, map.Left, y, map.Width,
                           row.data() + channels * (map.Left + map.OffsetX));
            if (!colour) {
                std::copy(row.begin(), row.end(), observed->Row(v));
                continue;
            }
            // Converts in place, margin included, so the triples hold Y, U, V from here on.
            RGBToYUV(row.data(), pw);
            float *py = observed->Row(v), *pu = planes.U->Row(v), *pv = planes.V->Row(v);
            for (int u = 0; u < pw; ++u) {
                py[u] = row[3 * u];
                pu[u] = row[3 * u + 1];
                pv[u] = row[3 * u + 2];
            }
        }
        planes.Observed = std::move(observed);
        planes.Map = map;
        return planes;
    } catch (const std::bad_alloc&) {
        return {};
    }
}

} // namespace

// Averages all samples of all channels into one number. The sum is a long double so that small
// samples are not lost against a large total; an image without pixels gives 0.
float ImageMean(const TFImage& image) {
    const int channels = IsColour(image) ? 3 : 1;
    std::vector<float> row(static_cast<std::size_t>(channels) * image.Width);
    long double sum = 0;
    for (int y = 0; y < image.Height; ++y) {
        ReadPixels(image, 0, y, image.Width, row.data());
        for (float s : row)
            sum += s;
    }
    const long double count = static_cast<long double>(image.Width) * image.Height * channels;
    return count > 0 ? static_cast<float>(sum / count) : 0.0f;
}

// Centres the image in a plane with power-of-two sides: 300 x 200 goes into 512 x 256 at offsets
// 106 and 28. When the spare width or height is odd, the extra column or row falls on the right or
// bottom.
TObservedPlanes MakeImagePlane(const TFImage& image) {
    const int pw = RoundUpToPowerOfTwo(image.Width), ph = RoundUpToPowerOfTwo(image.Height);
    return FillPlanes(
        image, MapInto(image, (pw - image.Width) / 2, (ph - image.Height) / 2, pw, ph), pw, ph);
}

TObservedPlanes MakeImagePlane256(const TFImage& image, int left, int top) {
    const int side = PreviewSide;
    if (image.Width >= side && image.Height >= side) {
        // Keeps the block wholly inside the image: with a width of 1000, a left of 900 becomes
        // 744.
        left = std::clamp(left, 0, image.Width - side);
        top = std::clamp(top, 0, image.Height - side);
        return FillPlanes(image, MapInto(image, -left, -top, side, side), side, side);
    }
    // If either side is too short, left and top are ignored and the image is centred on both axes.
    // For 100 x 600 the offsets are 78 and -172, so all 100 columns and the middle 256 rows are
    // used.
    return FillPlanes(
        image, MapInto(image, (side - image.Width) / 2, (side - image.Height) / 2, side, side),
        side, side);
}

// Writes only the mapped pixels, so the plane's margin never reaches the image. Kinds other than
// the two grey ones are left unchanged.
void WriteGreyResult(TFImage& image, const TDataContainer& result, const TPlaneMap& map) {
    const bool words = image.Kind() == TImageKind::Grey16;
    if (!words && image.Kind() != TImageKind::Grey32) return;
    for (int y = map.Top; y < map.Top + map.Height; ++y) {
        const float* source = result.Row(y + map.OffsetY) + map.OffsetX;
        std::uint8_t* target = image.Row(y);
        for (int x = map.Left; x < map.Left + map.Width; ++x) {
            // A float image can store NaN, so it is replaced by 0 here; 16-bit pixels go through
            // ToWord.
            if (words)
                reinterpret_cast<std::uint16_t*>(target)[x] = ToWord(source[x]);
            else
                reinterpret_cast<float*>(target)[x] = std::isnan(source[x]) ? 0.0f : source[x];
        }
    }
}

namespace {

// Row y of the map's pixels as red, green, blue floats from the Y, U, V planes.
void ColourRowOf(const TDataContainer& result, const TDataContainer& u, const TDataContainer& v,
                 const TPlaneMap& map, int y, std::vector<float>& rgb) {
    // Plane column of the first mapped pixel; the three planes share one layout, so it serves them
    // all.
    const int at = map.Left + map.OffsetX;
    const float *py = result.Row(y + map.OffsetY) + at, *pu = u.Row(y + map.OffsetY) + at,
                *pv = v.Row(y + map.OffsetY) + at;
    for (int i = 0; i < map.Width; ++i) {
        rgb[3 * i] = py[i];
        rgb[3 * i + 1] = pu[i];
        rgb[3 * i + 2] = pv[i];
    }
    YUVToRGB(rgb.data(), map.Width);
}

} // namespace

// Colour counterpart of WriteGreyResult: result supplies Y, while u and v supply the colour. All
// three must have been laid out by the same map.
void WriteColourResult(TFImage& image, const TDataContainer& result, const TDataContainer& u,
                       const TDataContainer& v, const TPlaneMap& map) {
    const TImageKind kind = image.Kind();
    if (kind != TImageKind::RGB24 && kind != TImageKind::RGB48) return;
    std::vector<float> rgb(3 * static_cast<std::size_t>(map.Width));
    for (int y = map.Top; y < map.Top + map.Height; ++y) {
        ColourRowOf(result, u, v, map, y, rgb);
        std::uint8_t* target = image.Row(y);
        for (int i = 0; i < map.Width; ++i) {
            const int x = map.Left + i;
            if (kind == TImageKind::RGB24) {
                // Back to the blue-first order of 24-bit rows; the 48-bit branch below keeps red
                // first.
                target[3 * x + 2] = ToByte(rgb[3 * i]);
                target[3 * x + 1] = ToByte(rgb[3 * i + 1]);
                target[3 * x] = ToByte(rgb[3 * i + 2]);
            } else {
                auto* words = reinterpret_cast<std::uint16_t*>(target) + 3 * x;
                for (int c = 0; c < 3; ++c)
                    words[c] = ToWord(rgb[3 * i + c]);
            }
        }
    }
}

// Stretches lo to hi over 0 to 255: with lo 1000 and hi 3000, k is 0.1275 and a sample of 2000
// gives 127.5 before ToByte. The two limits must differ, since k divides by their distance. The
// bitmap gets the map's size, which is less than the full block for a small image.
bool RenderGreyPreview(const TDataContainer& result, const TPlaneMap& map, float lo, float hi,
                       TScreenBitmap& bitmap) {
    if (!bitmap.SetSize(map.Width, map.Height)) return false;
    const float k = 255 / (hi - lo);
    for (int j = 0; j < map.Height; ++j) {
        const float* source = result.Row(map.Top + j + map.OffsetY) + map.Left + map.OffsetX;
        std::uint8_t* target = bitmap.Row(j);
        for (int i = 0; i < map.Width; ++i)
            std::fill_n(target + 3 * i, 3, ToByte(k * (source[i] - lo)));
    }
    return true;
}

bool RenderColourPreview(const TDataContainer& result, const TDataContainer& u,
                         const TDataContainer& v, const TPlaneMap& map, TImageKind kind,
                         TScreenBitmap& bitmap) {
    if (!bitmap.SetSize(map.Width, map.Height)) return false;
    // 48-bit samples are shown by their high byte: 65535 becomes 255 and 32768 becomes 128. 24-bit
    // samples are used as they are.
    const int shift = kind == TImageKind::RGB48 ? 8 : 0;
    std::vector<float> rgb(3 * static_cast<std::size_t>(map.Width));
    for (int j = 0; j < map.Height; ++j) {
        ColourRowOf(result, u, v, map, map.Top + j, rgb);
        std::uint8_t* target = bitmap.Row(j);
        for (int i = 0; i < map.Width; ++i)
            for (int c = 0; c < 3; ++c) {
                double r = std::nearbyint(static_cast<double>(rgb[3 * i + c]));
                // Written as a negated test so that NaN, which fails every comparison, becomes 0
                // along with the negative values.
                if (!(r >= 0)) r = 0;
                // Capping at 1e9 keeps the conversion to an integer defined even for infinity;
                // after the shift such a value is still far above 255 and is cut to that below.
                const long long shown = static_cast<long long>(std::min(r, 1e9)) >> shift;
                // Channel 0, red, goes to byte 2, since the bitmap stores blue first.
                target[3 * i + 2 - c] = static_cast<std::uint8_t>(std::min(shown, 255LL));
            }
    }
    return true;
}

} // namespace qv
