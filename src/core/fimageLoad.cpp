// TFImage: loading image files, through FreeImage or the FITS reader.
#include "fimage.h"

#include "FITSCfitsio.h"
#include "FITSCheck.h"
#include "LibraryMessages.h"
#include "MemoryBudget.h"
#include "PageBuffer.h"
#include "RasterCheck.h"
#include "fileio.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

// FreeImage's resolution of a new bitmap: 72 dots per inch.
constexpr int DefaultDotsPerMetre = 2835;

static std::uint32_t MillisecondClock() {
    using namespace std::chrono;
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// A library's message as the reason of a refusal: its first line, at most 200 characters, without
// a closing full stop (the sentence adds its own).
static std::string ReasonText(std::string message) {
    constexpr std::size_t Longest = 200;
    message = message.substr(0, message.find_first_of("\r\n"));
    while (!message.empty() && (message.back() == '.' || message.back() == ' '))
        message.pop_back();
    if (message.size() > Longest) message = message.substr(0, Longest) + "...";
    return message.empty() ? "it is damaged" : message;
}

// A FITS primary header begins with the SIMPLE card, whatever the file is called.
static bool HasFITSSignature(const std::string& name) {
    constexpr std::string_view signature = "SIMPLE  =";
    std::array<char, signature.size()> head{};
    FILE* file = std::fopen(name.c_str(), "rb");
    if (!file) return false;
    const std::size_t read = std::fread(head.data(), 1, head.size(), file);
    std::fclose(file);
    return read == head.size() && std::string_view(head.data(), head.size()) == signature;
}

static bool OneOf(const std::string& ext, std::initializer_list<std::string_view> list) {
    return std::find(list.begin(), list.end(), ext) != list.end();
}

// A file FreeImage could not identify: formats without a signature fail quietly, FITS goes to our
// own reader, anything else is reported.
static int LoadUnidentified(TFImage& image, const std::string& name) {
    const std::string ext = UpperExtension(name);
    if (OneOf(ext, {".TGA", ".TARGA", ".MNG", ".PCD", ".WBMP", ".CUT"})) return -1;
    if (OneOf(ext, {".FTS", ".FIT", ".FITS"}) || HasFITSSignature(name))
        return image.LoadFITS(name);
    ShowWarning(image.Messages(),
                name + " cannot be opened because it is in an unrecognized file format.");
    return -1;
}

// Integer and double samples as single-precision values (not their bits).
template <class T> static FIBITMAP* SamplesToFloat(FIBITMAP* source) {
    const unsigned width = FreeImage_GetWidth(source);
    const unsigned height = FreeImage_GetHeight(source);
    FIBITMAP* dib =
        FreeImage_AllocateT(FIT_FLOAT, static_cast<int>(width), static_cast<int>(height));
    if (!dib) return nullptr;
    AdviseHugePages(FreeImage_GetBits(dib), std::size_t{FreeImage_GetPitch(dib)} * height);
    for (unsigned line = 0; line < height; ++line) {
        const T* from = reinterpret_cast<const T*>(FreeImage_GetScanLine(source, line));
        float* to = reinterpret_cast<float*>(FreeImage_GetScanLine(dib, line));
        std::transform(from, from + width, to, [](T v) { return static_cast<float>(v); });
    }
    FreeImage_SetDotsPerMeterX(dib, FreeImage_GetDotsPerMeterX(source));
    FreeImage_SetDotsPerMeterY(dib, FreeImage_GetDotsPerMeterY(source));
    return dib;
}

// Brings a loaded bitmap to a kind the document models: wide integer and double grey become float
// grey, colour with alpha loses its alpha. Takes the bitmap; null when the kind has no place here.
static FIBITMAP* ToModelledKind(FIBITMAP* dib) {
    FIBITMAP* converted = nullptr;
    switch (FreeImage_GetImageType(dib)) {
    case FIT_UINT32:
        converted = SamplesToFloat<std::uint32_t>(dib);
        break;
    case FIT_INT32:
        converted = SamplesToFloat<std::int32_t>(dib);
        break;
    case FIT_DOUBLE:
        converted = SamplesToFloat<double>(dib);
        break;
    case FIT_RGBA16:
        converted = FreeImage_ConvertToRGB16(dib);
        break;
    case FIT_RGBAF:
        converted = FreeImage_ConvertToRGBF(dib);
        break;
    case FIT_COMPLEX:
    case FIT_UNKNOWN:
        break;
    default:
        return dib;
    }
    FreeImage_Unload(dib);
    return converted;
}

int TFImage::LoadFromFile(const std::string& name) {
    LoadStart = MillisecondClock();
    LoadNote.clear();
    const std::string reason = UnreadableFileReason(name);
    if (!reason.empty()) {
        ShowWarning(FMessages, name + " cannot be opened: " + reason + ".");
        return -1;
    }
    try {
        const FREE_IMAGE_FORMAT fif = FreeImage_GetFileType(name.c_str(), 16);
        if (fif == FIF_UNKNOWN) return LoadUnidentified(*this, name);
        FileFormat = fif;
        TLibraryWatch watch;
        std::string fault = RasterFault(name, fif);
        FIBITMAP* dib = fault.empty()
                            ? FreeImage_Load(fif, name.c_str(), fif == FIF_JPEG ? JPEG_ACCURATE : 0)
                            : nullptr;
        // A decoder that had to complain has filled what it could not read with something.
        if (fault.empty() && !watch.Faults().empty()) fault = watch.Faults().front();
        if (!fault.empty()) {
            if (dib) FreeImage_Unload(dib);
            ShowWarning(FMessages, name + " cannot be opened: " + ReasonText(fault) + ".");
            return -1;
        }
        if (!dib || !ReplaceDib(ToModelledKind(dib))) {
            ShowWarning(FMessages,
                        name +
                            " cannot be opened because it contains an unrecognized data format.");
            return -1;
        }
        const FREE_IMAGE_TYPE type = FreeImage_GetImageType(Dib);
        IsGrey = type == FIT_UINT16 || type == FIT_FLOAT;
        if (IsGrey) ComputeDisplayRange();
        FileName = name;
        UpdateBitmap();
        LoadEnd = MillisecondClock();
        const std::string ext = UpperExtension(name);
        if (ext == ".JPG" || ext == ".JPEG") Exif.ReadFile(name);
        return static_cast<int>(LoadEnd - LoadStart);
    } catch (const std::exception&) {
        ShowWarning(FMessages, "An error occurred opening the file " + name + ".");
        return -1;
    }
}

namespace {

// The reader writes every row straight into the bitmap.
class TDibRowTarget final : public IFITSRowTarget {
public:
    explicit TDibRowTarget(TFImage& image) : FImage(image) {}
    bool Prepare(const TFITSLayout& layout) override {
        TRasterPromise promise;
        promise.Width = layout.Width;
        promise.Height = layout.Height;
        promise.BitsPerPixel = layout.BitPix == 16 ? 16 : 32;
        const std::string shortfall =
            MemoryShortfall(RasterLoadBytes(promise), MemoryBudgetBytes());
        Refusal = shortfall.empty() ? "" : "it " + shortfall;
        return Refusal.empty() &&
               FImage.AllocateGrey(layout.Width, layout.Height, DefaultDotsPerMetre,
                                   DefaultDotsPerMetre, promise.BitsPerPixel) == 0;
    }
    void* Row(int y) override { return FImage.Row(y); }

    // Why the planes were not allocated when the memory budget would not hold them.
    std::string Refusal;

private:
    TFImage& FImage;
};

} // namespace

// A file the basic reader refuses gets a second chance through cfitsio; one that neither reads is
// named with the reason, and the basic reader's own refusal is not shown.
int TFImage::LoadFITS(const std::string& name) {
    LoadNote.clear();
    try {
        const auto refuse = [&](const std::string& reason) {
            Clear();
            Header.clear();
            ShowWarning(FMessages, name + " cannot be opened: " + reason + ".");
            return -1;
        };
        if (const std::string reason = UnreadableFileReason(name); !reason.empty())
            return refuse(reason);
        // No reader, ours or cfitsio, sees a header that breaks the standard's rules.
        if (const std::string fault = FITSFileFault(name); !fault.empty()) return refuse(fault);
        TDibRowTarget target(*this);
        TRecordingSink basicMessages;
        if (ReadFITS(basicMessages, name, Header, target) == 0) {
            for (const TMessage& message : basicMessages.Messages())
                FMessages.Show(message);
        } else {
            if (!target.Refusal.empty()) return refuse(target.Refusal);
            Clear();
            const TFITSReadResult result = ReadFITSWithCfitsio(name, Header, target);
            if (!result.Read)
                return refuse(target.Refusal.empty() ? result.Reason : target.Refusal);
            for (const std::string& note : result.Notes)
                LoadNote += (LoadNote.empty() ? "" : " ") + note;
        }
        IsGrey = true;
        ReadInfo();
        FileName = name;
        ComputeDisplayRange();
        UpdateBitmap();
        return 0;
    } catch (const std::exception&) {
        Clear();
        return -1;
    }
}

} // namespace qv
