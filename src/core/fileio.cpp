/*
 * Classifies files by the extension of their name and builds the filter text of the open and save
 * dialogs. The extension tests and the FreeImage format lookup go through UpperExtension, so they
 * ignore case and compare against upper-case lists. Both dialog builders hand row numbers of
 * FileFilters to FilterString, which ties the order of that table to SaveFilterRows.
 * UnreadableFileReason stands apart: it asks the file system and ignores the extension.
 */
#include "fileio.h"

#include <FreeImage.h>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace qv {

// ".FZ" is a tile-compressed FITS file (opened through cfitsio; saves never write one).
const std::array<std::string_view, 29> SupportedExtensions = {
    ".BMP", ".DIB", ".DDS", ".FIT",   ".FITS", ".FTS",  ".FZ",   ".GIF", ".HDR", ".ICO",
    ".JNG", ".JPG", ".JIF", ".JPEG",  ".JPE",  ".PBM",  ".PCD",  ".PCX", ".PGM", ".PNG",
    ".PPM", ".RAS", ".TGA", ".TARGA", ".TIF",  ".TIFF", ".WBMP", ".XBM", ".XPM"};

// SaveFilterRows picks these rows by number, so a row inserted or moved here shifts what the save
// keys offer. Row 0 repeats SupportedExtensions as patterns and has to change along with it.
const std::array<TFileFilter, 22> FileFilters = {{
    {"All Supported Images",
     "*.bmp;*.dib;*.dds;*.fit;*.fits;*.fts;*.fz;*.gif;*.hdr;*.ico;*.jng;*.jpg;*.jif;*.jpeg;*.jpe;"
     "*.pcd;*.pbm;*.pcx;*.pgm;*.png;*.ppm;*.ras;*.tga;*.targa;*.tif;*.tiff;*.wbmp;*.xbm;*.xpm"},
    {"Bitmap Files (*.bmp, *.dib)", "*.bmp;*.dib"},
    {"DirectDraw Surface Files (*.dds)", "*.dds"},
    {"FITS Files (*.fit, *.fits, *.fts)", "*.fit;*.fits;*.fts"},
    {"GIF Files (*.gif)", "*.gif"},
    {"HDR Files (*.hdr)", "*.hdr"},
    {"Icon Files  (*.ico)", "*.ico"},
    {"JPEG Network Graphic Files (*.jng)", "*.jng"},
    {"JPEG Files (*.jpg,*.jif,*.jpeg,*.jpe)", "*.jpg;*.jif;*.jpeg;*.jpe"},
    {"KODAK PhotoCD Files (*.pcd)", "*.pcd"},
    {"Portable Bitmap Files (*.pbm)", "*.pbm"},
    {"PCX Files (*.pcx)", "*.pcx"},
    {"PNG Files (*.png)", "*.png"},
    {"Portable Graymap Files (*.pgm)", "*.pgm"},
    {"Portable Pixelmap Files (*.ppm)", "*.ppm"},
    {"Sun Raster Image Files (*.ras)", "*.ras"},
    {"Truevision TARGA Files (*.tga, *.targa)", "*.tga;*.targa"},
    {"TIFF Files (*.tif, *.tiff)", "*.tif;*.tiff"},
    {"Wireless Bitmap Files (*.wbmp)", "*.wbmp"},
    {"X11 Bitmap Format (*.xbm)", "*.xbm"},
    {"X11 Pixmap Format (*.xpm)", "*.xpm"},
    {"All Files (*.*)", "*.*"},
}};

std::vector<int> SaveFilterRows(int saveKey) {
    // Key 24, for example, selects BMP, JPEG, PNG, PPM, TARGA, TIFF, XPM and, as row 21, all
    // files.
    switch (saveKey) {
    case 8:
        return {1, 4, 8, 12, 16, 17, 20, 21};
    case 24:
        return {1, 8, 12, 14, 16, 17, 20, 21};
    case 32:
        return {12, 17, 21};
    case 48:
        return {17, 21};
    case -1:
        return {3, 17, 21};
    default:
        return {};
    }
}

static std::string FilterString(const std::vector<int>& rows) {
    std::string filter;
    for (int row : rows) {
        const TFileFilter& f = FileFilters[static_cast<std::size_t>(row)];
        filter.append(f.Description).append("|").append(f.Pattern).append("|");
    }
    return filter;
}

std::string BuildOpenFilter() {
    std::vector<int> all(FileFilters.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<int>(i);
    return FilterString(all);
}

std::string BuildSaveFilter(int saveKey) {
    return FilterString(SaveFilterRows(saveKey));
}

std::string UpperExtension(const std::string& name) {
    const std::size_t dot = name.find_last_of('.');
    const std::size_t slash = name.find_last_of('/');
    // A dot before the last slash belongs to a folder: "/a.b/c" has no extension, while
    // "/a/b.c.fit" yields ".FIT".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = name.substr(dot);
    // toupper accepts only unsigned char values and EOF, so the lambda takes its argument as
    // unsigned; a negative char from a non-ASCII name would be out of range.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return ext;
}

bool IsSupportedExtension(const std::string& name) {
    const std::string ext = UpperExtension(name);
    return std::find(SupportedExtensions.begin(), SupportedExtensions.end(), ext) !=
           SupportedExtensions.end();
}

bool IsFITSExtension(const std::string& name) {
    const std::string ext = UpperExtension(name);
    return ext == ".FIT" || ext == ".FITS" || ext == ".FTS";
}

int FormatFromExtension(const std::string& name) {
    static const std::pair<std::string_view, FREE_IMAGE_FORMAT> table[] = {
        {".BMP", FIF_BMP},   {".DIB", FIF_BMP},     {".DDS", FIF_DDS},  {".GIF", FIF_GIF},
        {".ICO", FIF_ICO},   {".JNG", FIF_JNG},     {".JPG", FIF_JPEG}, {".JIF", FIF_JPEG},
        {".JPEG", FIF_JPEG}, {".JPE", FIF_JPEG},    {".PCD", FIF_PCD},  {".PBM", FIF_PBM},
        {".PCX", FIF_PCX},   {".PNG", FIF_PNG},     {".PPM", FIF_PPM},  {".RAS", FIF_RAS},
        {".TGA", FIF_TARGA}, {".TARGA", FIF_TARGA}, {".TIF", FIF_TIFF}, {".TIFF", FIF_TIFF},
        {".WBMP", FIF_WBMP}, {".XBM", FIF_XBM},     {".XPM", FIF_XPM}};
    const std::string ext = UpperExtension(name);
    for (const auto& [e, fif] : table)
        if (e == ext) return fif;
    // An extension that can be opened need not have a format here: ".HDR", ".PGM" and the FITS
    // ones end up on this line.
    return FIF_UNKNOWN;
}

std::string UnreadableFileReason(const std::string& name) {
    struct stat st;
    // stat follows links and opens nothing, so the type tests below judge a link's target without
    // touching a device.
    if (stat(name.c_str(), &st) != 0) return std::strerror(errno);
    if (S_ISDIR(st.st_mode)) return "it is a folder";
    if (S_ISFIFO(st.st_mode)) return "it is a FIFO, not a file";
    if (S_ISSOCK(st.st_mode)) return "it is a socket, not a file";
    if (!S_ISREG(st.st_mode)) return "it is a device, not a file";
    // The trial open finds what stat does not, such as missing read permission. O_NONBLOCK keeps
    // it from waiting if a FIFO has taken the name since the stat.
    const int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    close(fd);
    return {};
}

} // namespace qv
