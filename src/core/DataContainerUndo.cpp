/*
 * Copies an image's pixels into a separate block before a command changes them, and back on
 * request. SaveUndo sets Enabled only after the last row is copied. RestoreUndo drops the state
 * once the pixels are back, so one save serves one restore; when it returns -1 the saved state is
 * still there.
 */
#include "DataContainerUndo.h"

#include "ThreadHelper.h"

#include <cstring>

namespace qv {

int TDataContainerUndo::BytesPerPixel() const {
    switch (FKind) {
    case TImageKind::RGB24: return 3;
    case TImageKind::RGB48: return 6;
    case TImageKind::Grey16: return 2;
    case TImageKind::Grey32: return 4;
    default: return 0;
    }
}

bool TDataContainerUndo::Allocate(int width, int height, TImageKind kind) {
    Release();
    if (!IsProcessingKind(kind) || width <= 0 || height <= 0) return false;
    FKind = kind;
    FWidth = width;
    FHeight = height;
    // The kind must be set before this line, because BytesPerPixel reads it.
    if (!FData.Allocate(static_cast<std::size_t>(width) * height * BytesPerPixel())) {
        Release();
        return false;
    }
    return true;
}

void TDataContainerUndo::Release() {
    FData.Release();
    FWidth = FHeight = 0;
    FKind = TImageKind::Empty;
    Enabled = false;
}

bool SaveUndo(const TFImage& image, TDataContainerUndo& undo) {
    // Allocate releases the old block first, so a failed save also loses the previous undo state.
    if (!undo.Allocate(image.Width, image.Height, image.Kind())) return false;
    const std::size_t rowBytes = static_cast<std::size_t>(image.Width) * undo.BytesPerPixel();
    for (int y = 0; y < image.Height; ++y) std::memcpy(undo.Row(y), image.Row(y), rowBytes);
    undo.Enabled = true;
    return true;
}

int RestoreUndo(TFImage& image, TDataContainerUndo& undo) {
    // Only into the kind that was saved: anything else would reinterpret the bytes.
    if (!undo.Holding() || image.Kind() != undo.Kind()) return -1;
    if ((image.Width != undo.Width() || image.Height != undo.Height()) &&
        !ReallocateImage(image, undo.Width(), undo.Height()))
        return -1;
    const std::size_t rowBytes = static_cast<std::size_t>(undo.Width()) * undo.BytesPerPixel();
    for (int y = 0; y < undo.Height(); ++y) std::memcpy(image.Row(y), undo.Row(y), rowBytes);
    image.ComputeDisplayRange();
    image.UpdateBitmap();
    ClearUndo(undo);
    return 0;
}

void ClearUndo(TDataContainerUndo& undo) { undo.Release(); }

} // namespace qv
