// FITS bytes opened as the document opens a FITS file: header, layout checks, the grey bitmap,
// the samples, the display range and the screen bitmap; and what the basic reader refuses, through
// cfitsio (extensions, tile-compressed images, other BITPIX values, cubes).
#include "MemoryFile.h"
#include "Require.h"
#include "core/fimage.h"

#include <FreeImage.h>

using qv::fuzz::Require;

// cfitsio sizes some blocks by what a damaged header claims and takes a null calloc as a refusal,
// as it does outside the sanitizer. Only C allocations may fail this way: a failed new of ours
// is still reported.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FreeImage_Initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static qv::fuzz::TMemoryFile file;
    qv::TSilentSink sink;
    qv::TFImage image(sink);
    if (image.LoadFITS(file.Hold(data, size)) != 0) {
        Require(image.Kind() == qv::TImageKind::Empty, "a refused file leaves no image");
        return 0;
    }
    const qv::TImageKind kind = image.Kind();
    Require(kind == qv::TImageKind::Grey16 || kind == qv::TImageKind::Grey32, "FITS loads as grey");
    Require(image.Width > 0 && image.Height > 0, "a loaded image has pixels");
    Require(image.ScreenBitmap.Width() == image.Width &&
                image.ScreenBitmap.Height() == image.Height,
            "the screen bitmap has the image's size");
    return 0;
}
