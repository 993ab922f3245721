#pragma once
// Statistics of a rectangle of the current image: extremes, histograms, mean and standard
// deviation. Each routine catches its own faults, shows its numbered error box and returns what
// it had computed so far.
#include "core/fimage.h"

#include <array>
#include <cstdint>

namespace qv {

class IMessageSink;

// Image pixels, all four edges inclusive, row 0 at the top.
struct TArea {
    int Left = 0;
    int Top = 0;
    int Right = -1;
    int Bottom = -1;
};
TArea WholeImage(const TFImage& image);

struct TGreyExtremes {
    double Minimum = 2e32; // start values, kept when nothing is read
    double Maximum = 0;
};

struct TAreaGreyHistogram {
    std::array<double, 256> Counts{};
    double Scale = 1; // 255 / Maximum: sample value to bin number
    double Minimum = 2e32;
    double Maximum = 0;
};

struct TAreaColourHistogram {
    std::array<std::array<std::uint32_t, 3>, 256> Counts{}; // [bin][R, G, B]
    double Scale = 1; // 1/257 for 48-bit images: sample value to bin number
};

struct TGreyStatistics {
    double Minimum = 0;
    double Maximum = 0;
    double Mean = 0;
    double Sum = 0;
    double StdDev = 0; // population form: divided by the count
    std::int32_t Count = 0;
    std::int32_t Blanks = 0; // NaN samples of a float image, left out of everything above
};

struct TColourStatistics {
    using TChannels = std::array<double, 3>; // R, G, B
    TChannels Minimum{};
    TChannels Maximum{};
    TChannels Mean{};
    TChannels SumSquares{}; // sums of squared deviations from the mean
    TChannels StdDev{};
    std::int32_t Count = 0; // pixels, one count for all three channels
};

// Grey16 and Grey32 only. Error 3000.
TGreyExtremes AreaMinMax(const TArea& area, const TFImage& image, IMessageSink& sink);
// Bins span 0 … Maximum; a negative sample counts as 0. Error 3001.
TAreaGreyHistogram AreaHistogram(const TArea& area, const TFImage& image, IMessageSink& sink);
// RGB24 and RGB48. Error 3002.
TAreaColourHistogram AreaColourHistogram(const TArea& area, const TFImage& image,
                                         IMessageSink& sink);
// Error 3003.
TGreyStatistics AreaStatistics(const TArea& area, const TFImage& image, IMessageSink& sink);
// Error 3004.
TColourStatistics AreaColourStatistics(const TArea& area, const TFImage& image,
                                       IMessageSink& sink);
// The mean of all samples of the image (colour: of all three channels); 127 for other kinds.
// Error 3005, and then 1.
double MeanLevel(const TFImage& image, IMessageSink& sink);

} // namespace qv
