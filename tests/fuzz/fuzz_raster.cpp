// Any bytes as an image file opened by name, as the window and the batch open one: FreeImage and
// the libraries under it through our loading code, and our FITS reader for what carries its
// signature. What loads must hang together: a kind of ours, the size the bitmap has, a screen
// bitmap of that size, and rows that can be read from the first to the last byte.
#include "MemoryFile.h"
#include "Require.h"
#include "core/MemoryBudget.h"
#include "core/fimage.h"

#include <FreeImage.h>

using qv::fuzz::Require;

namespace {

bool KindMatchesBitmap(const qv::TFImage& image) {
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(image.Dib);
    switch (image.Kind()) {
    case qv::TImageKind::Grey16: return type == FIT_UINT16;
    case qv::TImageKind::Grey32: return type == FIT_FLOAT;
    case qv::TImageKind::RGB48: return type == FIT_RGB16;
    case qv::TImageKind::RGBF96: return type == FIT_RGBF;
    case qv::TImageKind::Empty: return false;
    default: return type == FIT_BITMAP || type == FIT_INT16;
    }
}

// Sums the row so that the sanitizer sees every byte of it read.
unsigned ReadRow(const qv::TFImage& image, int y) {
    const std::uint8_t* row = image.Row(y);
    Require(row != nullptr, "a row of a loaded image exists");
    unsigned sum = 0;
    for (unsigned i = 0; i < FreeImage_GetLine(image.Dib); ++i) sum += row[i];
    return sum;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FreeImage_Initialise();
    // The loaders refuse what would take more before they allocate it.
    qv::SetMemoryLimitBytes(std::size_t{512} << 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static qv::fuzz::TMemoryFile file;
    qv::TSilentSink sink;
    qv::TFImage image(sink);
    if (image.LoadFromFile(file.Hold(data, size)) < 0) {
        Require(image.Kind() == qv::TImageKind::Empty, "a refused file leaves no image");
        return 0;
    }
    Require(image.Width > 0 && image.Height > 0, "a loaded image has pixels");
    Require(image.Width == static_cast<int>(FreeImage_GetWidth(image.Dib)) &&
                image.Height == static_cast<int>(FreeImage_GetHeight(image.Dib)),
            "the size is the bitmap's");
    Require(image.BPP == FreeImage_GetBPP(image.Dib), "the depth is the bitmap's");
    Require(KindMatchesBitmap(image), "the kind is the bitmap's");
    Require(image.ScreenBitmap.Width() == image.Width &&
                image.ScreenBitmap.Height() == image.Height,
            "the screen bitmap has the image's size");
    volatile unsigned sum = ReadRow(image, 0) + ReadRow(image, image.Height - 1);
    (void)sum;
    return 0;
}
