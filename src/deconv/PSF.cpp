/*
 * Evaluates one of four falloff shapes at integer offsets and fills wrapped planes and a small
 * grey picture with it. Values go through PSFValue, which settles the centre and a width that is
 * not positive before ModelValue divides by sigma. A plane takes two passes: Quadrant computes the
 * non-negative offsets once, then MakePSFPlane mirrors them, so exp and pow run for roughly a
 * quarter of the samples.
 */
#include "PSF.h"

#include "core/ParallelRows.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

namespace qv {

namespace {

// Needs sigma above 0, as each formula divides by it. The squares are taken in long double, so a
// large offset cannot overflow an int.
long double ModelValue(const TPSFParams& psf, int dx, int dy) {
    const long double sigma = psf.Sigma;
    const long double r2 = static_cast<long double>(dx) * dx + static_cast<long double>(dy) * dy;
    switch (psf.Kind) {
    case TPSFKind::Exponential:
        return std::exp(-std::abs(dx) / (sigma * sigma)) *
               std::exp(-std::abs(dy) / (sigma * sigma));
    case TPSFKind::Cauchy: {
        // Divided by sigma, not its square: sigma 2 at offset (2, 0) gives r2 = 4, q = 2 and 1 /
        // (1 + 4) = 0.2.
        const long double q = r2 / sigma;
        return 1 / (1 + q * q);
    }
    case TPSFKind::Moffat: {
        const long double q = r2 / sigma;
        return std::pow(1 + q * q, -static_cast<long double>(psf.Beta));
    }
    case TPSFKind::Gaussian:
    default:
        return std::exp(-r2 / (2 * sigma * sigma));
    }
}

// The model over the offsets 0 … qw - 1 by 0 … qh - 1 (every kind depends on |dx| and |dy|
// alone). Along a row the values only fall, so once one is 0 the rest of the row is too.
std::vector<float> Quadrant(const TPSFParams& psf, int qw, int qh) {
    std::vector<float> q(static_cast<std::size_t>(qw) * qh, 0.0f);
    ParallelRows(qh, qw, HardwareThreads(), [&](int first, int last) {
        for (int dy = first; dy < last; ++dy) {
            float* row = q.data() + static_cast<std::size_t>(dy) * qw;
            for (int dx = 0; dx < qw; ++dx) {
                row[dx] = PSFValue(psf, dx, dy);
                // The vector starts zero-filled, so the samples skipped here already hold their
                // value.
                if (row[dx] == 0) break;
            }
        }
    });
    return q;
}

} // namespace

float PSFValue(const TPSFParams& psf, int dx, int dy) {
    if (dx == 0 && dy == 0) return 1;
    // The negated test also takes a NaN sigma as no width.
    if (!(psf.Sigma > 0)) return 0;
    return static_cast<float>(ModelValue(psf, dx, dy));
}

std::unique_ptr<TDataContainer> MakePSFPlane(const TPSFParams& psf, int width, int height) {
    try {
        auto plane = std::make_unique<TDataContainer>(width, height);
        if (!plane->Ok()) return nullptr;
        // Wrapped offsets reach width / 2 in size, hence the + 1: width 8 spans -4 to 3 and needs
        // 5 columns, width 5 spans -2 to 2 and needs 3.
        const int qw = width / 2 + 1, qh = height / 2 + 1;
        const std::vector<float> q = Quadrant(psf, qw, qh);
        ParallelRows(height, width, HardwareThreads(), [&](int first, int last) {
            for (int v = first; v < last; ++v) {
                // For height 8, row 3 gives 7 - 4 = 3, row 4 wraps to 0 - 4 = -4 and row 7 gives 3
                // - 4 = -1.
                const int dy = (v + height / 2) % height - height / 2;
                const float* source = q.data() + static_cast<std::size_t>(std::abs(dy)) * qw;
                float* row = plane->Row(v);
                for (int u = 0; u < width; ++u)
                    row[u] = source[std::abs((u + width / 2) % width - width / 2)];
            }
        });
        return plane;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::unique_ptr<TDataContainer> MakeGaussianPSF(int width, int height, float sigma) {
    return MakePSFPlane({TPSFKind::Gaussian, sigma}, width, height);
}
std::unique_ptr<TDataContainer> MakeExponentialPSF(int width, int height, float sigma) {
    return MakePSFPlane({TPSFKind::Exponential, sigma}, width, height);
}
std::unique_ptr<TDataContainer> MakeCauchyPSF(int width, int height, float sigma) {
    return MakePSFPlane({TPSFKind::Cauchy, sigma}, width, height);
}
std::unique_ptr<TDataContainer> MakeMoffatPSF(int width, int height, float sigma, float beta) {
    return MakePSFPlane({TPSFKind::Moffat, sigma, beta}, width, height);
}

bool DrawPSFIcon(const TPSFParams& psf, TScreenBitmap& icon) {
    if (!icon.SetSize(PSFIconSide, PSFIconSide)) return false;
    const int centre = PSFIconSide / 2;
    for (int y = 0; y < PSFIconSide; ++y) {
        std::uint8_t* row = icon.Row(y);
        for (int x = 0; x < PSFIconSide; ++x) {
            const double grey =
                std::nearbyint(static_cast<double>(PSFValue(psf, x - centre, y - centre)) * 255);
            // A NaN fails the comparison and becomes 0, as converting it to a byte would be
            // undefined.
            const auto byte = static_cast<std::uint8_t>(!(grey >= 0) ? 0 : std::min(grey, 255.0));
            std::fill_n(row + 3 * x, 3, byte);
        }
    }
    return true;
}

} // namespace qv
