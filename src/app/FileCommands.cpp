#include "FileCommands.h"

#include "core/fileio.h"

namespace qv {

std::string MainCaption(const std::string& name) {
    return std::string(MainTitle) + " - " + name;
}

std::vector<std::string> DialogFilters(const std::string& pipeFilter) {
    std::vector<std::string> parts;
    for (std::size_t start = 0, bar; (bar = pipeFilter.find('|', start)) != std::string::npos;
         start = bar + 1)
        parts.push_back(pipeFilter.substr(start, bar - start));
    std::vector<std::string> filters;
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::string patterns = parts[i + 1];
        for (char& c : patterns)
            if (c == ';') c = ' ';
        if (patterns == "*.*") patterns = "*";
        filters.push_back(parts[i] + " (" + patterns + ")");
    }
    return filters;
}

int SaveKey(const TFImage& image) {
    return image.IsGrey ? -1 : image.BPP;
}

TSaveRoute SaveRoute(const std::string& name) {
    const std::string ext = UpperExtension(name);
    if (ext == ".JPG" || ext == ".JPEG") return TSaveRoute::JPEG;
    if (ext == ".TIF" || ext == ".TIFF") return TSaveRoute::TIFF;
    if (ext == ".FTS" || ext == ".FITS" || ext == ".FIT") return TSaveRoute::FITS;
    return TSaveRoute::FreeImage;
}

} // namespace qv
