#pragma once
// The decisions of the main window's file commands: its caption, the filters of its file
// dialogs and which save routine a chosen name goes to.
#include "core/fimage.h"

#include <string>
#include <vector>

namespace qv {

constexpr const char* MainTitle = "Quorvel Image 3.0 Pro";
// "Quorvel Image 3.0 Pro - <name>".
std::string MainCaption(const std::string& name);

// Names of the images that did not come from a file.
constexpr const char* PasteName = "Paste";
constexpr const char* ScannerName = "From TWAIN Device";

// A "description|pattern|..." filter as file-dialog entries "description (p1 p2)", the
// description without a bracketed list of its own. "*.*" becomes "*" so that names without an
// extension show too.
std::vector<std::string> DialogFilters(const std::string& pipeFilter);

// The filter rows a save offers: -1 for grey images, else the bits per pixel.
int SaveKey(const TFImage& image);

// The folder the save dialog opens in: that of the image's own file, else of the file it came
// from (a converted image has no file name of its own); empty when neither is a file.
std::string SaveFolder(const std::string& fileName, const std::string& currentName);

// The question asked before a changed image goes: it names the file the image came from, or
// asks about "this image" when it came from none (paste, scanner).
std::string SaveChangesText(const std::string& currentName);

enum class TSaveRoute { JPEG, TIFF, FITS, FreeImage };
// By the name's upper-cased extension: the JPEG and TIFF options dialogs, the FITS writer, or
// FreeImage's format of that extension.
TSaveRoute SaveRoute(const std::string& name);

} // namespace qv
