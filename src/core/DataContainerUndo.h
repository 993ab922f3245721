#pragma once
// The one-level undo state: the pixels of the current image in their own format (2 to 6 bytes per
// pixel), taken just before a command changes them. Header, file name, resolution and display
// range are not part of it.
#include "PageBuffer.h"
#include "fimage.h"

#include <cstdint>

namespace qv {

class TDataContainerUndo {
public:
    // Replaces the block by one for width x height pixels of the kind; false when memory cannot
    // be had or the kind is not a processing kind.
    bool Allocate(int width, int height, TImageKind kind);
    void Release();

    bool Holding() const { return !FData.Empty(); }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    bool IsGrey() const { return FKind == TImageKind::Grey16 || FKind == TImageKind::Grey32; }
    TImageKind Kind() const { return FKind; }
    int BytesPerPixel() const;

    // Row y of the saved pixels, from the top.
    std::uint8_t* Row(int y) const {
        return FData.As<std::uint8_t>() + static_cast<std::size_t>(y) * FWidth * BytesPerPixel();
    }

    // Whether Undo may be offered now (the action's state follows it).
    bool Enabled = false;

private:
    int FWidth = 0;
    int FHeight = 0;
    TImageKind FKind = TImageKind::Empty;
    TPageBuffer FData;
};

// Records the current image; false (and Undo disabled) when it could not be saved.
bool SaveUndo(const TFImage& image, TDataContainerUndo& undo);
// Puts the saved pixels back (re-allocating the image at the saved size when a command changed
// it, with NAXIS1/NAXIS2 of a grey image's header rewritten), recomputes the display range,
// re-renders and clears the state. -1 when nothing could be restored.
int RestoreUndo(TFImage& image, TDataContainerUndo& undo);
// Drops the state and disables Undo.
void ClearUndo(TDataContainerUndo& undo);

} // namespace qv
