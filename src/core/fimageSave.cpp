// TFImage: saving image files. Every save writes a temporary file beside the target and renames it
// over the target only when it is complete, so a failed save leaves the old file as it was.
#include "fimage.h"

#include "SafeFile.h"
#include "fileio.h"

#include <array>

namespace qv {

static const char* const SaveErrorText = "An error occurred saving this file.";

// Some writers take any bitmap and write what no reader accepts; ask the format first.
static bool CanExport(FREE_IMAGE_FORMAT fif, FIBITMAP* dib) {
    if (fif == FIF_UNKNOWN) return false;
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(dib);
    return type == FIT_BITMAP
               ? FreeImage_FIFSupportsExportBPP(fif, static_cast<int>(FreeImage_GetBPP(dib)))
               : FreeImage_FIFSupportsExportType(fif, type);
}

int TFImage::SaveWithFreeImage(const std::string& name, int format, int flags, bool carryExif) {
    const std::string target = name.empty() ? FileName : name;
    try {
        TSafeFile file(target);
        const auto fif = static_cast<FREE_IMAGE_FORMAT>(format);
        const bool saved = Dib && CanExport(fif, Dib) && file.Open() &&
                           FreeImage_Save(fif, Dib, file.TempName().c_str(), flags);
        // The picture is saved even when its metadata cannot be carried.
        if (saved && carryExif && Exif.HasExif()) Exif.WriteExif(file.TempName(), Width, Height);
        if (!saved || !file.Commit()) {
            ShowError(FMessages, SaveErrorText);
            return -1;
        }
        FileName = target;
        return 0;
    } catch (const std::exception&) {
        return -1;
    }
}

int TFImage::SaveToFile(const std::string& name) {
    return SaveWithFreeImage(name, FormatFromExtension(name.empty() ? FileName : name), 0);
}

int TFImage::SaveJPEG(const std::string& name, int quality) {
    return SaveWithFreeImage(name, FIF_JPEG, quality, true);
}

int TFImage::SaveTIFF(const std::string& name, int compression) {
    static constexpr std::array<int, 6> flags = {TIFF_NONE,     TIFF_DEFLATE,   TIFF_ADOBE_DEFLATE,
                                                 TIFF_PACKBITS, TIFF_CCITTFAX3, TIFF_CCITTFAX4};
    const bool known = compression >= 0 && compression < static_cast<int>(flags.size());
    return SaveWithFreeImage(name, FIF_TIFF, known ? flags[compression] : TIFF_DEFLATE);
}

namespace {

// The writer takes every row straight from the bitmap.
class TDibRowSource final : public IFITSRowSource {
public:
    explicit TDibRowSource(const TFImage& image) : FImage(image) {}
    int BitPix() const override { return FImage.Kind() == TImageKind::Grey16 ? 16 : -32; }
    int Width() const override { return FImage.Width; }
    int Height() const override { return FImage.Height; }
    const void* Row(int y) const override { return FImage.Row(y); }

private:
    const TFImage& FImage;
};

} // namespace

int TFImage::SaveFITS(const std::string& name) {
    const std::string target = name.empty() ? FileName : name;
    const TImageKind kind = Kind();
    // FITS holds grey data only; anything else would leave no file behind a success.
    if (kind != TImageKind::Grey16 && kind != TImageKind::Grey32) {
        ShowError(FMessages, SaveErrorText);
        return -1;
    }
    try {
        if (Header.empty())
            Header = kind == TImageKind::Grey16
                         ? MakeFITSHeader(16, Width, Height, 1, 32768, target)
                         : MakeFITSHeader(-32, Width, Height, 1, 0, target);
        if (WriteFITS(FMessages, target, Header, TDibRowSource(*this)) != 0) return -1;
        FileName = target;
        return 0;
    } catch (const std::exception&) {
        return -1;
    }
}

} // namespace qv
