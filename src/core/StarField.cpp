#include "StarField.h"

#include "FITS.h"
#include "FITSSaveHeader.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <random>

namespace qv {

namespace {

constexpr long long MaxPixels = 16384LL * 16384LL;

// The engine's raw output is fixed by the standard; the library's distributions are not, so the
// draws are made here to give the same field on every system.
class TDraws {
public:
    explicit TDraws(std::uint32_t seed) : FEngine(seed) {}

    // Uniform in (0, 1), never 0 so that its logarithm is finite.
    double Uniform() { return (static_cast<double>(FEngine()) + 0.5) / 4294967296.0; }

    // Standard normal by Box-Muller; each pair of uniforms gives two values.
    double Normal() {
        if (FHasSpare) {
            FHasSpare = false;
            return FSpare;
        }
        const double radius = std::sqrt(-2.0 * std::log(Uniform()));
        const double angle = 2.0 * std::numbers::pi * Uniform();
        FSpare = radius * std::sin(angle);
        FHasSpare = true;
        return radius * std::cos(angle);
    }

private:
    std::mt19937 FEngine;
    double FSpare = 0;
    bool FHasSpare = false;
};

int StarCountOf(const TStarFieldParams& p) {
    if (p.StarCount >= 0) return p.StarCount;
    return std::max(1, static_cast<int>(static_cast<long long>(p.Width) * p.Height / 6000));
}

// Stars keep clear of the edges and of each other, so each one's peak is its own. Places that
// cannot be found after a number of tries leave the list shorter than asked.
std::vector<TSyntheticStar> PlaceStars(const TStarFieldParams& p, TDraws& draws) {
    const double margin = std::ceil(4 * p.Sigma) + 1;
    const double spanX = p.Width - 1 - 2 * margin;
    const double spanY = p.Height - 1 - 2 * margin;
    std::vector<TSyntheticStar> stars;
    if (spanX <= 0 || spanY <= 0) return stars;
    const double minDistance2 = std::pow(8 * p.Sigma, 2);
    const double logMin = std::log(p.MinFlux);
    const double logRange = std::log(p.MaxFlux) - logMin;
    const int wanted = StarCountOf(p);
    for (int tries = 0; tries < 50 * wanted && static_cast<int>(stars.size()) < wanted; ++tries) {
        TSyntheticStar star;
        star.X = margin + spanX * draws.Uniform();
        star.Y = margin + spanY * draws.Uniform();
        star.Flux = std::exp(logMin + logRange * draws.Uniform());
        const bool clear = std::none_of(stars.begin(), stars.end(), [&](const TSyntheticStar& s) {
            return std::pow(s.X - star.X, 2) + std::pow(s.Y - star.Y, 2) < minDistance2;
        });
        if (clear) stars.push_back(star);
    }
    return stars;
}

// Adds one star's Gaussian to the expected counts, out to five sigma.
void AddStar(std::vector<double>& sky, int width, int height, double sigma,
             const TSyntheticStar& star) {
    const double peak = star.Flux / (2 * std::numbers::pi * sigma * sigma);
    const double reach = std::ceil(5 * sigma);
    const int x0 = std::max(0, static_cast<int>(star.X - reach));
    const int x1 = std::min(width - 1, static_cast<int>(star.X + reach));
    const int y0 = std::max(0, static_cast<int>(star.Y - reach));
    const int y1 = std::min(height - 1, static_cast<int>(star.Y + reach));
    for (int y = y0; y <= y1; ++y) {
        double* row = sky.data() + static_cast<std::size_t>(y) * width;
        for (int x = x0; x <= x1; ++x) {
            const double r2 = std::pow(x - star.X, 2) + std::pow(y - star.Y, 2);
            row[x] += peak * std::exp(-r2 / (2 * sigma * sigma));
        }
    }
}

// Photon noise: a normal deviate with the variance of the expected count, which is what the
// Poisson law looks like at these levels.
std::uint16_t Observe(double expected, TDraws& draws) {
    const double value = std::nearbyint(expected + std::sqrt(expected) * draws.Normal());
    if (!(value >= 0)) return 0;
    return static_cast<std::uint16_t>(std::min(value, 65535.0));
}

} // namespace

TStarField MakeStarField(const TStarFieldParams& params) {
    TStarField field;
    if (params.Width <= 0 || params.Height <= 0 ||
        static_cast<long long>(params.Width) * params.Height > MaxPixels)
        return field;
    field.Width = params.Width;
    field.Height = params.Height;
    TDraws draws(params.Seed);
    field.Stars = PlaceStars(params, draws);

    std::vector<double> sky(static_cast<std::size_t>(field.Width) * field.Height,
                            params.Background);
    for (const TSyntheticStar& star : field.Stars)
        AddStar(sky, field.Width, field.Height, params.Sigma, star);
    field.Pixels.resize(sky.size());
    std::transform(sky.begin(), sky.end(), field.Pixels.begin(),
                   [&](double expected) { return Observe(expected, draws); });
    return field;
}

namespace {

class TFieldRows final : public IFITSRowSource {
public:
    explicit TFieldRows(const TStarField& field) : FField(field) {}
    int BitPix() const override { return 16; }
    int Width() const override { return FField.Width; }
    int Height() const override { return FField.Height; }
    const void* Row(int y) const override {
        return FField.Pixels.data() + static_cast<std::size_t>(y) * FField.Width;
    }

private:
    const TStarField& FField;
};

} // namespace

// Fitted like every save: a file name need not be ASCII, a FITS card must.
int WriteStarFieldFITS(IMessageSink& sink, const std::string& name, const TStarField& field) {
    TFITSHeader header = MakeFITSHeader(16, field.Width, field.Height, 1, 32768,
                                        std::filesystem::path(name).filename().string());
    header.insert(header.end() - 1, StringCard("OBJECT", "Synthetic star field"));
    header.insert(header.end() - 1, IntegerCard("NSTARS", static_cast<int>(field.Stars.size())));
    const TFieldRows rows(field);
    return WriteFITS(sink, name, FitFITSHeader(header, rows), rows);
}

} // namespace qv
