#pragma once
// TFImage: the image document. Pixels live in a FreeImage bitmap (rows stored bottom-up, hidden
// behind the accessors: every (x, y) here counts rows from the top). Beside them: the facts of the
// file, the FITS header lines, the EXIF holder, the display range of grey data and the 24-bit
// screen bitmap the main window paints.
//
// Conventions: results of type int are 0 on success and -1 on failure unless stated. Messages go
// to the sink given at construction. The accessors do no range checks. An object is used on one
// thread; worker threads never touch it.
#include "FITS.h"
#include "ImgData.h"
#include "ScreenBitmap.h"
#include "errors.h"

#include <FreeImage.h>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// What the rest of the program does with an image depends on its kind.
enum class TImageKind {
    Empty,
    Palettised, // 1, 4 or 8 bits with a palette
    Colour16,   // packed 5-5-5 or 5-6-5 (and FreeImage's signed 16-bit type)
    RGB24,
    RGBA32,
    RGB48,
    RGBF96,
    Grey16,
    Grey32,
};

// The four kinds every processing command accepts.
bool IsProcessingKind(TImageKind kind);
// "16-bit grey", "48-bit colour" ...: the kind as the user knows it.
std::string KindName(TImageKind kind);

struct TBGR {
    std::uint8_t Blue = 0, Green = 0, Red = 0;
    bool operator==(const TBGR&) const = default;
};
struct TRGB16 {
    std::uint16_t Red = 0, Green = 0, Blue = 0;
    bool operator==(const TRGB16&) const = default;
};
struct TRGBF {
    float Red = 0, Green = 0, Blue = 0;
};

// A bitmap handed over by another part of the program (the scanner): rows top-down, pixels laid
// out as in a device-independent bitmap of the depth (24 bits: blue, green, red; 16 bits: 5-5-5),
// an optional colour table of Palette entries (blue, green, red, reserved).
struct TBitmapDesc {
    int Width = 0;
    int Height = 0;
    int Depth = 24; // 1, 4, 8, 15, 16, 24 or 32
    int Stride = 0; // bytes from one row to the next
    const std::uint8_t* Bits = nullptr;
    std::vector<RGBQUAD> Palette;
};

class TFImage {
public:
    explicit TFImage(IMessageSink& messages);
    ~TFImage();
    TFImage(const TFImage&) = delete;
    TFImage& operator=(const TFImage&) = delete;

    std::string FileName;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::uint8_t BPP = 0;
    std::int32_t FileFormat = FIF_UNKNOWN;
    FIBITMAP* Dib = nullptr;
    std::uint32_t LoadStart = 0;
    std::uint32_t LoadEnd = 0;
    TScreenBitmap ScreenBitmap;
    const RGBQUAD* PaletteCache = nullptr;
    std::int32_t ResolutionX = 0;
    std::int32_t ResolutionY = 0;
    TimgData Exif;
    bool IsGrey = false;
    TFITSHeader Header;
    float DisplayMin = 0;
    float DisplayMax = 0;
    float DataMin = 0;
    float DataMax = 0;
    // What the user should be told of how the last file was read (which plane of a cube is
    // shown, precision lost in the conversion); empty when there is nothing to tell.
    std::string LoadNote;

    IMessageSink& Messages() const { return FMessages; }
    TImageKind Kind() const;

    // Allocation. Pixel contents are undefined until written.
    int AllocateRGB(int width, int height, int resolutionX, int resolutionY, int bpp);
    int AllocateGrey(int width, int height, int resolutionX, int resolutionY, int bpp);
    int AllocatePalettised(bool ramp, int width, int height, int bpp, unsigned redMask,
                           unsigned greenMask, unsigned blueMask);
    void Clear();
    void ReadInfo();
    // Takes the other image's pixels, and with them its size and depth; everything else stays.
    // The other image is left empty.
    void TakePixels(TFImage& other);

    // Loading. LoadFromFile returns the load time in milliseconds, or -1.
    int LoadFromFile(const std::string& name);
    int LoadFITS(const std::string& name);
    int LoadFromBitmap(const TBitmapDesc& bitmap);
    // A packed device-independent bitmap: 40-byte info header, palette, pixel rows.
    int LoadFromDIB(const std::uint8_t* block, std::size_t size);

    // Saving. An empty name means FileName. Each write replaces the target only when complete.
    std::vector<std::uint8_t> SaveToDIB() const; // empty on failure
    int SaveToFile(const std::string& name);
    int SaveJPEG(const std::string& name, int quality);
    int SaveTIFF(const std::string& name, int compression);
    int SaveFITS(const std::string& name);
    // Why the image cannot be saved under the name, found before any file or options dialog is
    // touched: "<name> cannot be saved: <reason>." (the format of the extension cannot hold
    // the kind, or no format has that extension); empty when it can be saved.
    std::string SaveRefusal(const std::string& name) const;

    // Display.
    int UpdateBitmap();
    int ComputeDisplayRange();

    // Pixel accessors, (x, y) from the top left.
    TBGR GetPixel24(int x, int y) const;
    void SetPixel24(int x, int y, std::uint32_t value); // $00RRGGBB
    TRGB16 GetPixel48(int x, int y) const;
    void SetPixel48(int x, int y, TRGB16 value);
    TRGBF GetPixel96(int x, int y) const;
    void GetRGB(int x, int y, TRGB16& value) const; // RGB24 and RGB48; others leave value alone
    std::uint16_t GetGrey16(int x, int y) const;
    void SetGrey16(int x, int y, std::int64_t value); // stores the low 16 bits
    float GetGrey32(int x, int y) const;
    void SetGrey32(int x, int y, float value);
    double GetValue(int x, int y) const;
    std::uint8_t GetIndex(int x, int y) const;
    TBGR GetPaletteRGB(int x, int y) const;
    RGBQUAD* GetPalette() const;
    unsigned GetColorsUsed() const;
    // Raw FreeImage scan line, bottom-up numbering; null when there is none.
    std::uint8_t* GetScanLine(int line) const;
    // Row y counted from the top.
    std::uint8_t* Row(int y) const { return GetScanLine(Height - 1 - y); }

private:
    IMessageSink& FMessages;
    int SaveWithFreeImage(const std::string& name, int format, int flags, bool carryExif = false);
    // Installs a new bitmap in place of the old one, with the block holding its pixels when they
    // are ours rather than FreeImage's.
    bool ReplaceDib(FIBITMAP* dib, TPageBuffer bits = TPageBuffer());
    // Pixels of the processing kinds allocated here, with huge pages: FreeImage would zero-fill
    // its own block through slow fresh 4 KiB pages first. Released with Dib.
    TPageBuffer FBits;
};

} // namespace qv
