/*
 * Builds a plane sample by sample from a function of column and row, so a test can give its pixels
 * as a formula.
 */
#pragma once
// Small grey planes for the combine tests.
#include "core/DataContainer.h"

#include <functional>
#include <memory>

namespace qv::test {

inline std::unique_ptr<TDataContainer> MakePlane(int width, int height,
                                                 const std::function<float(int, int)>& value) {
    auto plane = std::make_unique<TDataContainer>(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) plane->SetValue(x, y, value(x, y));
    return plane;
}

} // namespace qv::test
