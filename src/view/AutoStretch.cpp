/*
 * Picks the black and white points for showing a grey image. A grid thins the image to a sample of
 * finite values, the sample's median and its median deviation give the two points, and the data
 * range is the answer wherever these give no usable result. AutoStretchRange runs both halves in
 * turn.
 */
#include "AutoStretch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qv {
namespace {

// Sample must be the type the rows are stored in, as the row's bytes are read as such without
// conversion.
template <class Sample>
void CollectRows(const TFImage& image, int step, std::vector<float>& sample) {
    for (int y = step / 2; y < image.Height; y += step) {
        const auto* row = reinterpret_cast<const Sample*>(image.Row(y));
        for (int x = step / 2; x < image.Width; x += step) {
            const float v = static_cast<float>(row[x]);
            // Blank pixels (NaN) and infinities say nothing about the sky.
            if (std::isfinite(v)) sample.push_back(v);
        }
    }
}

// The median of values (reordered): the middle one, or the mean of the two middle ones.
template <class T> double MedianOf(std::vector<T>& values) {
    // values must not be empty, or values[half] lies outside it. nth_element leaves nothing larger
    // before half, so the lower middle is the maximum of that part: 4, 1, 3, 2 gives upper 3,
    // lower 2 and the median 2.5.
    const std::size_t half = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(half),
                     values.end());
    const double upper = values[half];
    if (values.size() % 2 != 0) return upper;
    const double lower =
        *std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(half));
    return (lower + upper) / 2;
}

} // namespace

int AutoStretchStep(int width, int height) {
    // The product is formed in double because it could overflow int. For 6000 x 4000 the root of
    // 24000000 / 250000 is 9.8, so the step is 10 and 600 x 400 = 240000 pixels are read.
    const double pixels = static_cast<double>(std::max(width, 0)) * std::max(height, 0);
    const double step = std::ceil(std::sqrt(pixels / AutoStretchSampleTarget));
    return std::max(1, static_cast<int>(step));
}

std::vector<float> AutoStretchSample(const TFImage& image) {
    std::vector<float> sample;
    if (!image.Dib || image.Width <= 0 || image.Height <= 0) return sample;
    const TImageKind kind = image.Kind();
    if (kind != TImageKind::Grey16 && kind != TImageKind::Grey32) return sample;
    const int step = AutoStretchStep(image.Width, image.Height);
    // Counts the columns the loop in CollectRows visits: width 25 with step 10 reads columns 5 and
    // 15, and (25 - 5 + 9) / 10 is 2.
    const std::size_t columns =
        static_cast<std::size_t>((image.Width - step / 2 + step - 1) / step);
    const std::size_t rows = static_cast<std::size_t>((image.Height - step / 2 + step - 1) / step);
    sample.reserve(columns * rows);
    if (kind == TImageKind::Grey16)
        CollectRows<std::uint16_t>(image, step, sample);
    else
        CollectRows<float>(image, step, sample);
    return sample;
}

TAutoStretchRange AutoStretchFromSample(std::vector<float>& sample, double dataMin,
                                        double dataMax) {
    const TAutoStretchRange minMax{dataMin, dataMax};
    if (sample.empty()) return minMax;
    const double median = MedianOf(sample);
    std::vector<double> deviations(sample.size());
    std::transform(sample.begin(), sample.end(), deviations.begin(),
                   [median](float v) { return std::abs(v - median); });
    const double sigma = AutoStretchMADScale * MedianOf(deviations);
    // Written as a negation so that a NaN sigma also ends here.
    if (!(sigma > 0)) return minMax;
    const double black = std::max(dataMin, median - AutoStretchShadowSigmas * sigma);
    // With median 1000 and sigma 100 inside a wide data range, black is 720 and white is 720 + 280
    // / 0.25 = 1840.
    const double white = std::min(dataMax, black + (median - black) / AutoStretchSkyLevel);
    // A sky at the top of the data (a saturated frame) leaves no room above the black point.
    if (!(white > black)) return minMax;
    return {black, white};
}

TAutoStretchRange AutoStretchRange(const TFImage& image, double dataMin, double dataMax) {
    std::vector<float> sample = AutoStretchSample(image);
    return AutoStretchFromSample(sample, dataMin, dataMax);
}

} // namespace qv
