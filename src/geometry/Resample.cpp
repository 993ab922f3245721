#include "Resample.h"

#include "SeparableRows.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace qv {

namespace {

// The kernels' weights at distance t from the position, all zero from t = 2 on.
double Bicubic(double t) { // cubic convolution, a = -1
    if (t < 1) return t * t * t - 2 * t * t + 1;
    if (t < 2) return -(t - 1) * (t - 2) * (t - 2);
    return 0;
}

double Mitchell(double t) { // B = C = 1/3
    if (t < 1) return 7 * t * t * t / 6 - 2 * t * t + 8.0 / 9;
    if (t < 2) return -7 * t * t * t / 18 + 2 * t * t - 10 * t / 3 + 16.0 / 9;
    return 0;
}

double Lagrange(double t) { // four-point cubic
    if (t < 1) return (t - 2) * (t + 1) * (t - 1) / 2;
    if (t < 2) return -(t - 3) * (t - 2) * (t - 1) / 6;
    return 0;
}

double BSpline(double t) { // uniform cubic B-spline: smooths, does not interpolate
    if (t < 1) return (4 - 6 * t * t + 3 * t * t * t) / 6;
    if (t < 2) return (2 - t) * (2 - t) * (2 - t) / 6;
    return 0;
}

double CubicWeight(TResampleKernel kernel, double t) {
    switch (kernel) {
    case TResampleKernel::Bicubic:
        return Bicubic(t);
    case TResampleKernel::Mitchell:
        return Mitchell(t);
    case TResampleKernel::Lagrange:
        return Lagrange(t);
    default:
        return BSpline(t);
    }
}

// Index j mirrored about the source's edges (the pixel borders -0.5 and size - 0.5) until it
// falls inside, so that the samples beyond an edge continue the image's own slope instead of
// repeating the edge sample.
int Mirrored(int j, int size) {
    if (j >= 0 && j < size) return j;
    const int period = 2 * size;
    int m = j % period;
    if (m < 0) m += period;
    return m < size ? m : period - 1 - m;
}

// The index of the sample nearest to position f, or -1 when f lies outside the source.
inline int NearestIndex(double f, int size) {
    if (!(f >= -0.5 && f < size - 0.5)) return -1;
    return std::min(size - 1, static_cast<int>(std::floor(f + 0.5)));
}

// A nearest neighbour's row needs no weights: each pixel copies one source pixel, or is 0.
template <class TPlane>
void NearestRow(const TPlane& source, const TGridMap& map, int width, int y, float* out) {
    constexpr int channels = ChannelsOf<TPlane>;
    for (int x = 0; x < width; ++x) {
        const int i = NearestIndex(map.X(x, y), source.Width());
        const int j = NearestIndex(map.Y(x, y), source.Height());
        float* o = out + static_cast<std::size_t>(x) * channels;
        if (i < 0 || j < 0)
            std::fill(o, o + channels, 0.0f);
        else
            std::copy_n(source.Row(j) + static_cast<std::size_t>(i) * channels, channels, o);
    }
}

// Any transform: every pixel finds its taps on both axes. The sum runs over the rows (outer) and
// the columns (inner) of (v x kx) x ky, as the separable loops add them.
template <class TPlane>
bool MappedRows(const TPlane& source, const TGridMap& map, TResampleKernel kernel, int width,
                const TRowBand& band, const TProgress& progress, int threads) {
    constexpr int channels = ChannelsOf<TPlane>;
    const int w = source.Width(), h = source.Height();
    return ComputeRows(
        band, static_cast<long long>(width) * channels, threads, progress, [] { return 0; },
        [&](int, int y) {
            float* out = band.Row(y);
            if (kernel == TResampleKernel::NearestNeighbor) {
                NearestRow(source, map, width, y, out);
                return;
            }
            for (int x = 0; x < width; ++x) {
                const TAxisTaps tx = AxisTaps(kernel, map.X(x, y), w);
                const TAxisTaps ty = AxisTaps(kernel, map.Y(x, y), h);
                float sum[channels] = {};
                if (tx.Inside && ty.Inside)
                    for (int i = 0; i < ty.Count; ++i) {
                        const float* row = source.Row(ty.Index[i]);
                        for (int j = 0; j < tx.Count; ++j)
                            for (int c = 0; c < channels; ++c)
                                sum[c] += row[tx.Index[j] * channels + c] * tx.Weight[j] *
                                          ty.Weight[i];
                    }
                std::copy(sum, sum + channels, out + static_cast<std::size_t>(x) * channels);
            }
        });
}

template <class TPlane>
bool Resample(const TPlane& source, const TGridMap& map, TResampleKernel kernel, int width,
              const TRowBand& band, const TProgress& progress, int threads) {
    try {
        if (width < 1) return false;
        if (map.Xy == 0 && map.Yx == 0)
            return SeparableRows(source, map, kernel, width, band, progress, threads);
        return MappedRows(source, map, kernel, width, band, progress, threads);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

template <class TPlane>
std::unique_ptr<TPlane> NewPlane(const TPlane& source, const TGridMap& map, TResampleKernel kernel,
                                 int width, int height, const TProgress& progress, int threads) {
    try {
        auto target = std::make_unique<TPlane>(width, height);
        if (!target->Ok()) return nullptr;
        const TRowBand band{target->Data(),
                            static_cast<std::size_t>(width) * ChannelsOf<TPlane>, 0, height};
        if (!Resample(source, map, kernel, width, band, progress, threads)) return nullptr;
        return target;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

TAxisTaps AxisTaps(TResampleKernel kernel, double f, int size) {
    TAxisTaps taps;
    taps.Inside = f >= -0.5 && f < size - 0.5;
    // Outside, the taps of the nearest position inside: a table may still read them.
    if (!(f >= -0.5)) f = -0.5;
    if (!(f < size - 0.5)) f = size - 1;
    if (kernel == TResampleKernel::NearestNeighbor) {
        taps.Count = 1;
        taps.Index[0] = NearestIndex(f, size);
        taps.Weight[0] = 1;
        return taps;
    }
    const double i0 = std::floor(f);
    const double d = f - i0;
    double weight[4];
    if (kernel == TResampleKernel::Bilinear) {
        taps.Count = 2;
        weight[0] = 1 - d;
        weight[1] = d;
    } else {
        taps.Count = 4;
        for (int k = 0; k < 4; ++k)
            weight[k] = CubicWeight(kernel, std::fabs(d + 1 - k));
    }
    // The weights sum to 1 but for their rounding, which would make a flat sky ripple.
    double sum = 0;
    for (int k = 0; k < taps.Count; ++k)
        sum += weight[k];
    const double scale = 1 / sum;
    const int first = static_cast<int>(i0) - (taps.Count == 4 ? 1 : 0);
    for (int k = 0; k < taps.Count; ++k) {
        taps.Index[k] = Mirrored(first + k, size);
        taps.Weight[k] = static_cast<float>(weight[k] * scale);
    }
    return taps;
}

bool ResampleRows(TPlanes source, const TGridMap& map, TResampleKernel kernel, int width,
                  const TRowBand& band, const TProgress& progress, int threads) {
    return source.Grey ? Resample(*source.Grey, map, kernel, width, band, progress, threads)
                       : Resample(*source.Colour, map, kernel, width, band, progress, threads);
}

bool ResampleRows(const TDataContainer& source, const TGridMap& map, TResampleKernel kernel,
                  int width, const TRowBand& band, const TProgress& progress, int threads) {
    return Resample(source, map, kernel, width, band, progress, threads);
}

bool ResampleRows(const TDataContainerRGB& source, const TGridMap& map, TResampleKernel kernel,
                  int width, const TRowBand& band, const TProgress& progress, int threads) {
    return Resample(source, map, kernel, width, band, progress, threads);
}

std::unique_ptr<TDataContainer> ResamplePlane(const TDataContainer& source, const TGridMap& map,
                                              TResampleKernel kernel, int width, int height,
                                              const TProgress& progress, int threads) {
    return NewPlane(source, map, kernel, width, height, progress, threads);
}

std::unique_ptr<TDataContainerRGB> ResamplePlane(const TDataContainerRGB& source,
                                                 const TGridMap& map, TResampleKernel kernel,
                                                 int width, int height, const TProgress& progress,
                                                 int threads) {
    return NewPlane(source, map, kernel, width, height, progress, threads);
}

} // namespace qv
