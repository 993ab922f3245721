/*
 * Turns image names and pipe-separated filter strings into the text and choices the file commands
 * use. A filter is cut into description and pattern pairs that become dialog rows; a slash in a
 * name tells a file's path from a label such as "Paste". No function here keeps state.
 */
#include "FileCommands.h"

#include "app/FolderScan.h"
#include "core/fileio.h"

namespace qv {

std::string MainCaption(const std::string& name) {
    return std::string(MainTitle) + " - " + name;
}

namespace {

// Some descriptions carry their own bracketed list ("Bitmap Files (*.bmp, *.dib)"); the dialog
// shows the patterns it filters by instead, so the list would stand there twice.
std::string BareDescription(std::string description) {
    const std::size_t open = description.rfind('(');
    // Only a bracket that closes the description is cut: "Raw (8 bit) data" stays whole.
    if (open != std::string::npos && !description.empty() && description.back() == ')')
        description.erase(open);
    while (!description.empty() && description.back() == ' ')
        description.pop_back();
    return description;
}

} // namespace

std::vector<std::string> DialogFilters(const std::string& pipeFilter) {
    std::vector<std::string> parts;
    // A part counts only once a bar closes it, so the filter must end in one: "A|*.a|B|*.b" yields
    // just the row for A.
    for (std::size_t start = 0, bar; (bar = pipeFilter.find('|', start)) != std::string::npos;
         start = bar + 1)
        parts.push_back(pipeFilter.substr(start, bar - start));
    std::vector<std::string> filters;
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::string patterns = parts[i + 1];
        for (char& c : patterns)
            if (c == ';') c = ' ';
        if (patterns == "*.*") patterns = "*";
        filters.push_back(BareDescription(parts[i]) + " (" + patterns + ")");
    }
    return filters;
}

namespace {
bool IsFilePath(const std::string& name) {
    return name.find('/') != std::string::npos;
}
} // namespace

std::string SaveFolder(const std::string& fileName, const std::string& currentName) {
    for (const std::string* name : {&fileName, &currentName})
        if (IsFilePath(*name)) return FolderOf(*name);
    return {};
}

std::string SaveChangesText(const std::string& currentName) {
    if (!IsFilePath(currentName)) return "Do you want to save this image?";
    // IsFilePath has ensured a slash, so "/pics/m31.fits" gives "m31.fits".
    return "Do you want to save the changes to " +
           currentName.substr(currentName.find_last_of('/') + 1) + "?";
}

int SaveKey(const TFImage& image) {
    // Grey wins over depth: an 8-bit grey image gives -1, an 8-bit colour one 8.
    return image.IsGrey ? -1 : image.BPP;
}

TSaveRoute SaveRoute(const std::string& name) {
    const std::string ext = UpperExtension(name);
    if (ext == ".JPG" || ext == ".JPEG") return TSaveRoute::JPEG;
    if (ext == ".TIF" || ext == ".TIFF") return TSaveRoute::TIFF;
    if (ext == ".FTS" || ext == ".FITS" || ext == ".FIT") return TSaveRoute::FITS;
    // Names without an extension also end here.
    return TSaveRoute::FreeImage;
}

} // namespace qv
