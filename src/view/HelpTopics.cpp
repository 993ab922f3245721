#include "HelpTopics.h"

#include <algorithm>

namespace qv {

const std::vector<std::pair<int, std::string>>& HelpTopicTable() {
    static const std::vector<std::pair<int, std::string>> table{
        {MainHelpContext, "main-window.html"},
        {171, "gamma.html"},
        {191, "levels.html"},
        {231, "line-plot.html"},
        {241, "photometry.html"},
        {261, "histogram-equalization.html"},
        {291, "median-filter.html"},
        {311, "fft-filter.html"},
        {321, "homomorphic-filter.html"},
        {440, "zoom.html"},
        {461, "resize.html"},
        {471, "rotate.html"},
        {530, "statistics.html"},
        {540, "histogram.html"},
        {560, "brightness-contrast.html"},
        {571, "magnifying-glass.html"},
        {600, "wavelet-sharpen.html"},
        {660, "about.html"},
    };
    return table;
}

std::string HelpPageOfContext(int context) {
    const auto& table = HelpTopicTable();
    const auto it = std::find_if(table.begin(), table.end(),
                                 [&](const auto& row) { return row.first == context; });
    return it == table.end() ? HelpContentsPage : it->second;
}

} // namespace qv
