// The shared resampler on maps neither command makes: a grid shifted partly off the source (as a
// registration's may be), whose outside pixels are 0, computed band by band.
#include "geometry/Resample.h"

#include "GeometryPlanes.h"

#include <gtest/gtest.h>
#include <vector>

using namespace qv;
using namespace qv::test;

namespace {

// Rows [first, last) of a 40 x 30 grid through the map, each band of rows on its own.
template <class TPlane>
TDataContainer Band(const TPlane& source, const TGridMap& map, TResampleKernel kernel, int first,
                    int last) {
    constexpr int channels = std::is_same_v<TPlane, TDataContainer> ? 1 : 3;
    std::vector<float> rows(static_cast<std::size_t>(40) * channels * (last - first));
    EXPECT_TRUE(ResampleRows(source, map, kernel, 40,
                             {rows.data(), static_cast<std::size_t>(40) * channels, first, last},
                             TProgress(), 2));
    TDataContainer out(40 * channels, last - first);
    std::copy(rows.begin(), rows.end(), out.Data());
    return out;
}

TEST(Resample, AShiftedGridReadsWhereTheMapSaysAndZeroOutside) {
    const auto grey = RandomGrey(31, 23);
    const auto colour = RandomColour(31, 23);
    TGridMap shift; // axes kept apart: the tabulated loops
    shift.X0 = -6.3;
    shift.Y0 = 3.7;
    TGridMap sheared = shift; // the per-pixel loop
    sheared.Xy = 0.01;
    for (const TGridMap& map : {shift, sheared})
        for (TResampleKernel kernel : AllKernels) {
            SCOPED_TRACE(testing::Message() << "shear " << map.Xy << ", kernel "
                                            << static_cast<int>(kernel));
            for (const auto& rows : {std::pair{0, 30}, std::pair{12, 27}}) {
                const int first = rows.first, last = rows.second;
                const TDataContainer g = Band(*grey, map, kernel, first, last);
                EXPECT_TRUE(SamplesNear(g, 1, 0.05, [&](int x, int y, int) {
                    return PlainSample(*grey, 1, kernel, map.X(x, y + first), map.Y(x, y + first),
                                       0);
                }));
                const TDataContainer c = Band(*colour, map, kernel, first, last);
                EXPECT_TRUE(SamplesNear(c, 1, 0.05, [&](int x, int y, int) {
                    return PlainSample(*colour, 3, kernel, map.X(x / 3, y + first),
                                       map.Y(x / 3, y + first), x % 3);
                }));
            }
        }
}

} // namespace
