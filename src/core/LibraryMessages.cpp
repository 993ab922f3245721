#include "LibraryMessages.h"

#include <FreeImage.h>
#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <tiffio.h>

namespace qv {

namespace {

thread_local TLibraryWatch* Current = nullptr;

std::string Formatted(const char* format, va_list arguments) {
    char text[1024];
    std::vsnprintf(text, sizeof text, format, arguments);
    return text;
}

// PNG names its chunks so that an ancillary one starts with a lower-case letter; libpng's
// complaints about a chunk start with its name and a colon.
bool AboutAncillaryChunk(FREE_IMAGE_FORMAT fif, const std::string& message) {
    return fif == FIF_PNG && message.size() > 5 && message[4] == ':' &&
           std::islower(static_cast<unsigned char>(message[0])) &&
           std::all_of(message.begin(), message.begin() + 4,
                       [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
}

void FromFreeImage(FREE_IMAGE_FORMAT fif, const char* message) {
    const std::string text = message ? message : "";
    if (AboutAncillaryChunk(fif, text)) return;
    if (Current) {
        Current->Add(text);
        return;
    }
    const char* format = fif == FIF_UNKNOWN ? nullptr : FreeImage_GetFormatFromFIF(fif);
    std::fprintf(stderr, "FreeImage (%s): %s\n", format ? format : "-", text.c_str());
}

void TiffWarning(const char*, const char*, va_list) {}

// FreeImage asks libtiff for every EXIF tag by number, and libtiff reports each one it does not
// know as an error of TIFFFieldWithTag: lookups, not damage.
void TiffError(const char* module, const char* format, va_list arguments) {
    if (!Current || (module && std::strcmp(module, "TIFFFieldWithTag") == 0)) return;
    Current->Add((module ? std::string(module) + ": " : std::string()) +
                 Formatted(format, arguments));
}

} // namespace

void QuietImageLibraries() {
    static std::once_flag routed;
    std::call_once(routed, [] {
        FreeImage_SetOutputMessage(FromFreeImage);
        TIFFSetWarningHandler(&TiffWarning);
        TIFFSetErrorHandler(&TiffError);
    });
}

TLibraryWatch::TLibraryWatch() : FOuter(Current) {
    QuietImageLibraries();
    Current = this;
}

TLibraryWatch::~TLibraryWatch() {
    Current = FOuter;
}

void TLibraryWatch::Add(std::string message) {
    FFaults.push_back(std::move(message));
}

} // namespace qv
