#pragma once
// The rows around an output row for the 5 x 5 neighbourhood filters, each copied with its edge
// pixel repeated twice on either side, so a window never tests a coordinate: samples x - 2 …
// x + 2 of a row are entries x … x + 4 (times the channels) of its padded copy. Rows outside
// the plane are copies of the nearest edge row. A ring of five copies follows the output row
// down a band, so each input row is copied once per band.
#include <cstddef>
#include <vector>

namespace qv {

class TPaddedRows {
public:
    static constexpr int Reach = 2;

    // data: height rows of width x channels floats.
    TPaddedRows(const float* data, int width, int height, int channels);

    // Rows y - 2 … y + 2, top first.
    void Around(int y, const float* rows[5]);
    int PaddedSamples() const { return FStride; }

private:
    void Fill(int slot, int y);
    const float* FData;
    int FWidth;
    int FHeight;
    int FChannels;
    int FStride;
    std::vector<float> FRing;
    int FHeld[5];
};

} // namespace qv
