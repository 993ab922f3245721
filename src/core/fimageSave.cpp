// TFImage: saving image files. Every save writes through TSafeFile, which sees every write and
// replaces the target only with a complete, flushed file, so a failed save leaves the old file as
// it was.
#include "fimage.h"

#include "FITSSaveHeader.h"
#include "SafeFile.h"
#include "fileio.h"

#include <array>
#include <vector>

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

// FreeImage writes through these into our own file, so no failed write goes unseen.
static unsigned DLL_CALLCONV ReadNothing(void*, unsigned, unsigned, fi_handle) {
    return 0;
}

static unsigned DLL_CALLCONV WriteToFile(void* buffer, unsigned size, unsigned count,
                                         fi_handle handle) {
    const std::size_t bytes = static_cast<std::size_t>(size) * count;
    return static_cast<TSafeFile*>(handle)->Write(buffer, bytes) ? count : 0;
}

static int DLL_CALLCONV SeekInFile(fi_handle handle, long offset, int origin) {
    return static_cast<TSafeFile*>(handle)->Seek(offset, origin) ? 0 : -1;
}

static long DLL_CALLCONV TellInFile(fi_handle handle) {
    return static_cast<long>(static_cast<TSafeFile*>(handle)->Tell());
}

static bool EncodeInto(TSafeFile& file, FREE_IMAGE_FORMAT fif, FIBITMAP* dib, int flags) {
    FreeImageIO io{ReadNothing, WriteToFile, SeekInFile, TellInFile};
    return FreeImage_SaveToHandle(fif, dib, &io, &file, flags);
}

// The EXIF block goes into the written JPEG's bytes; the picture is saved even when the block
// cannot be carried, but not when writing the result fails.
static bool CarryExif(TSafeFile& file, const TimgData& exif, long width, long height) {
    std::vector<std::uint8_t> bytes;
    if (!file.ReadAll(bytes)) return false;
    return !exif.WriteExif(bytes, width, height) || file.Rewrite(bytes);
}

int TFImage::SaveWithFreeImage(const std::string& name, int format, int flags, bool carryExif) {
    const std::string target = name.empty() ? FileName : name;
    try {
        const auto fif = static_cast<FREE_IMAGE_FORMAT>(format);
        if (!Dib || !CanExport(fif, Dib)) {
            ShowError(FMessages, SaveErrorText);
            return -1;
        }
        TSafeFile file(target);
        const bool encoded = file.Open() && EncodeInto(file, fif, Dib, flags);
        const bool complete =
            encoded && (!carryExif || !Exif.HasExif() || CarryExif(file, Exif, Width, Height));
        if (!complete || !file.Commit()) {
            // Our own file tells why when it was the file; otherwise the encoder gave up.
            ShowError(FMessages, file.Reason().empty() ? SaveErrorText : file.FailureText());
            return -1;
        }
        FileName = target;
        return 0;
    } catch (const std::exception&) {
        return -1;
    }
}

std::string TFImage::SaveRefusal(const std::string& name) const {
    const TImageKind kind = Kind();
    std::string reason;
    if (kind == TImageKind::Empty) {
        reason = "there is no image";
    } else if (IsFITSExtension(name)) {
        if (kind != TImageKind::Grey16 && kind != TImageKind::Grey32)
            reason = "FITS files hold 16-bit and float grey images, not " + KindName(kind);
    } else if (const auto fif = static_cast<FREE_IMAGE_FORMAT>(FormatFromExtension(name));
               fif == FIF_UNKNOWN) {
        const std::string ext = UpperExtension(name);
        reason = ext.empty() ? "the name has no extension to choose a format by"
                             : "no format that can be saved has the extension " + ext;
    } else if (!CanExport(fif, Dib)) {
        reason = std::string(FreeImage_GetFormatFromFIF(fif)) + " files cannot hold " +
                 KindName(kind) + " images";
    }
    return reason.empty() ? std::string() : name + " cannot be saved: " + reason + ".";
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
        // The header kept is the one the file now has.
        const TDibRowSource source(*this);
        TFITSHeader written = FitFITSHeader(Header, source);
        if (WriteFITS(FMessages, target, written, source) != 0) return -1;
        Header = std::move(written);
        FileName = target;
        return 0;
    } catch (const std::exception&) {
        return -1;
    }
}

} // namespace qv
