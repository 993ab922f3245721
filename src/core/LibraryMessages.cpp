#include "LibraryMessages.h"

#include <cstdarg>
#include <tiffio.h>

namespace qv {

namespace {
void Drop(const char*, const char*, va_list) {}
} // namespace

void QuietImageLibraries() {
    TIFFSetWarningHandler(&Drop);
    TIFFSetErrorHandler(&Drop);
}

} // namespace qv
