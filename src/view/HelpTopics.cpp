/*
 * Turns a help context number into the name of an HTML page by a linear search through one
 * constant table, with the contents page as the fallback.
 */
#include "HelpTopics.h"

#include <algorithm>

namespace qv {

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<std::pair<int, std::string>>& HelpTopicTable() {
    // Rows need no order (551 stands before 541), so a binary search would not work here. Of two
    // rows with the same number the later one would never be found.
    static const std::vector<std::pair<int, std::string>> table{
        {MainHelpContext, "main-window.html"},
        {121, "palette.html"},
        {141, "convolution-filters.html"},
        {161, "unsharp-mask.html"},
        {171, "gamma.html"},
        {181, "hue-saturation-lightness.html"},
        {191, "levels.html"},
        {201, "curves.html"},
        {231, "line-plot.html"},
        {241, "photometry.html"},
        {251, "digital-development.html"},
        {261, "histogram-equalization.html"},
        {271, "color-balance.html"},
        {281, "custom-filter.html"},
        {291, "median-filter.html"},
        {301, "adaptive-filter.html"},
        {311, "fft-filter.html"},
        {321, "homomorphic-filter.html"},
        {330, "print.html"},
        {331, "pixel-math.html"},
        {340, "file-properties.html"},
        {341, "rgb-combine.html"},
        {440, "zoom.html"},
        {441, "calibrate.html"},
        {460, "exif-data.html"},
        {461, "resize.html"},
        {470, "iptc-data.html"},
        {471, "rotate.html"},
        {480, "fits-header.html"},
        {530, "statistics.html"},
        {540, "histogram.html"},
        {551, "lrgb-combine.html"},
        {541, "surface-plot.html"},
        {560, "brightness-contrast.html"},
        {561, "align-and-stack.html"},
        {570, "maximum-entropy.html"},
        {571, "magnifying-glass.html"},
        {580, "lucy-richardson.html"},
        {590, "van-cittert.html"},
        {600, "wavelet-sharpen.html"},
        {660, "about.html"},
    };
    return table;
}

// For example, 541 gives "surface-plot.html", while 542 has no row and gives "index.html", so the
// caller gets a page name for every number.
std::string HelpPageOfContext(int context) {
    const auto& table = HelpTopicTable();
    const auto it = std::find_if(table.begin(), table.end(),
                                 [&](const auto& row) { return row.first == context; });
    return it == table.end() ? HelpContentsPage : it->second;
}

} // namespace qv
