// TFImage: loading image files, through FreeImage or the FITS reader.
#include "fimage.h"

#include "FITSCfitsio.h"
#include "PageBuffer.h"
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

// Why the file cannot be read, in the system's words; empty when it can. Checked before FreeImage
// sees the name, which would only say it does not know the format.
static std::string UnreadableReason(const std::string& name) {
    const int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    struct stat st;
    const bool folder = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    close(fd);
    return folder ? std::strerror(EISDIR) : std::string();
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
    const std::string reason = UnreadableReason(name);
    if (!reason.empty()) {
        ShowWarning(FMessages, name + " cannot be opened: " + reason + ".");
        return -1;
    }
    try {
        const FREE_IMAGE_FORMAT fif = FreeImage_GetFileType(name.c_str(), 16);
        if (fif == FIF_UNKNOWN) return LoadUnidentified(*this, name);
        FileFormat = fif;
        FIBITMAP* dib = FreeImage_Load(fif, name.c_str(), fif == FIF_JPEG ? JPEG_ACCURATE : 0);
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
        const int bpp = layout.BitPix == 16 ? 16 : 32;
        return FImage.AllocateGrey(layout.Width, layout.Height, DefaultDotsPerMetre,
                                   DefaultDotsPerMetre, bpp) == 0;
    }
    void* Row(int y) override { return FImage.Row(y); }

private:
    TFImage& FImage;
};

} // namespace

// A file the basic reader refuses gets a second chance through cfitsio; one that neither reads is
// named with the reason, and the basic reader's own refusal is not shown.
int TFImage::LoadFITS(const std::string& name) {
    LoadNote.clear();
    try {
        if (const std::string reason = UnreadableReason(name); !reason.empty()) {
            ShowWarning(FMessages, name + " cannot be opened: " + reason + ".");
            return -1;
        }
        TDibRowTarget target(*this);
        TRecordingSink basicMessages;
        if (ReadFITS(basicMessages, name, Header, target) == 0) {
            for (const TMessage& message : basicMessages.Messages())
                FMessages.Show(message);
        } else {
            Clear();
            const TFITSReadResult result = ReadFITSWithCfitsio(name, Header, target);
            if (!result.Read) {
                Clear();
                Header.clear();
                ShowWarning(FMessages, name + " cannot be opened: " + result.Reason + ".");
                return -1;
            }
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
