#pragma once
// Frames for the calibration and stacking tests, written as real FITS files by the program's own
// writer: 16-bit words (BZERO 32768) or floats.
#include "core/FITS.h"
#include "core/StarField.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace qv::test {

inline void WriteWords(const std::string& name, int width, int height,
                       const std::vector<std::uint16_t>& words) {
    TRecordingSink sink;
    ASSERT_EQ(WriteFITS(sink, name, MakeFITSHeader(16, width, height, 1, 32768, ""), words.data(),
                        words.size()),
              0);
}

inline void WriteFloats(const std::string& name, int width, int height,
                        const std::vector<float>& floats) {
    TRecordingSink sink;
    ASSERT_EQ(WriteFITS(sink, name, MakeFITSHeader(-32, width, height, 1, 0, ""), floats.data(),
                        floats.size()),
              0);
}

// A width x height window of the field whose stars sit dx right and dy below their place in the
// window at (left, top).
inline std::vector<std::uint16_t> FieldWindow(const TStarField& field, int left, int top, int width,
                                              int height, int dx = 0, int dy = 0) {
    std::vector<std::uint16_t> words(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            words[static_cast<std::size_t>(y) * width + x] = field.At(left + x - dx, top + y - dy);
    return words;
}

} // namespace qv::test
