#include "FITSCfitsio.h"

#include "ChildRun.h"
#include "FITSCheck.h"
#include "MemoryBudget.h"

#include <fitsio.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <mutex>
#include <sys/stat.h>

namespace qv {
namespace {

constexpr int NoImage = -1;

class TFitsHandle {
public:
    TFitsHandle() = default;
    // cfitsio keeps the messages of every failure on a stack of its own; ours are in the result.
    ~TFitsHandle() {
        int status = 0;
        if (F) fits_close_file(F, &status);
        fits_clear_errmsg();
    }
    TFitsHandle(const TFitsHandle&) = delete;
    TFitsHandle& operator=(const TFitsHandle&) = delete;
    fitsfile* F = nullptr;
};

// cfitsio's statuses in the words of someone opening a picture.
std::string ReasonOf(int status) {
    switch (status) {
    case NoImage:
        return "it has no image data";
    case END_OF_FILE:
        return "it is shorter than its header says";
    case NO_SIMPLE:
    case BAD_SIMPLE:
    case UNKNOWN_REC:
        return "it is not a FITS file";
    case NO_END:
        return "its header has no END card";
    case MEMORY_ALLOCATION:
        return "there is not enough memory";
    case DATA_DECOMPRESSION_ERR:
    case NO_COMPRESSED_TILE:
    case 1: // what cfitsio's decompressors give for a stream they cannot decode
        return "its compressed data is damaged";
    default:
        break;
    }
    char text[FLEN_STATUS] = "";
    fits_get_errstatus(status, text);
    return std::string("it is damaged (") + text + ")";
}

struct TImageHDU {
    int BitPix = 0;
    std::vector<LONGLONG> Axes;
};

// Moves to the first HDU whose image has pixels: an empty primary HDU (NAXIS 0) is passed over,
// a tile-compressed image counts as the image it holds. 0, NoImage or cfitsio's status.
int FindImage(fitsfile* file, TImageHDU& image) {
    for (int hdu = 1;; ++hdu) {
        int status = 0, type = 0, axes = 0;
        if (fits_movabs_hdu(file, hdu, nullptr, &status) != 0)
            return status == END_OF_FILE && hdu > 1 ? NoImage : status;
        if (fits_get_hdu_type(file, &type, &status) != 0) return status;
        if (type != IMAGE_HDU) continue;
        if (fits_get_img_dim(file, &axes, &status) != 0) return status;
        if (axes <= 0) continue;
        image.Axes.assign(static_cast<std::size_t>(axes), 0);
        if (fits_get_img_type(file, &image.BitPix, &status) != 0 ||
            fits_get_img_sizell(file, axes, image.Axes.data(), &status) != 0)
            return status;
        if (std::all_of(image.Axes.begin(), image.Axes.end(), [](LONGLONG n) { return n > 0; }))
            return 0;
    }
}

// The HDU's cards as 80-column lines, END excluded; a compressed image's as the image's own.
int ReadCards(fitsfile* file, TFITSHeader& cards) {
    int status = 0, count = 0;
    char* text = nullptr;
    // cfitsio may have allocated the text before it failed; it is freed either way.
    fits_convert_hdr2str(file, 0, nullptr, 0, &text, &count, &status);
    const std::string all(status == 0 && text ? text : "");
    int freed = 0;
    if (text) fits_free_memory(text, &freed);
    if (status != 0) return status;
    for (std::size_t at = 0; at + FITSCardBytes <= all.size(); at += FITSCardBytes) {
        std::string card = all.substr(at, FITSCardBytes);
        if (card.compare(0, 8, "END     ") == 0) break;
        cards.push_back(std::move(card));
    }
    return 0;
}

bool Named(const std::string& card, std::initializer_list<const char*> keywords) {
    std::string keyword = card.substr(0, 8);
    keyword.erase(keyword.find_last_not_of(' ') + 1);
    return std::any_of(keywords.begin(), keywords.end(),
                       [&](const char* k) { return keyword == k; });
}

bool StartsWith(const std::string& card, std::initializer_list<const char*> prefixes) {
    return std::any_of(prefixes.begin(), prefixes.end(), [&](const char* p) {
        return card.compare(0, std::char_traits<char>::length(p), p) == 0;
    });
}

// Cards that describe the layout of the source HDU, not the picture: made anew for what is held.
bool IsStructure(const std::string& card) {
    return Named(card, {"SIMPLE", "XTENSION", "BITPIX", "EXTEND", "PCOUNT", "GCOUNT", "BZERO",
                        "BSCALE", "BLANK", "CHECKSUM", "DATASUM", "END"}) ||
           StartsWith(card, {"NAXIS", "ZNAXIS", "ZTILE", "ZNAME", "ZVAL"}) ||
           Named(card, {"ZIMAGE", "ZCMPTYPE", "ZBITPIX", "ZQUANTIZ", "ZDITHER0", "ZSIMPLE",
                        "ZTENSION", "ZEXTEND", "ZBLOCKED", "ZPCOUNT", "ZGCOUNT", "ZHECKSUM",
                        "ZDATASUM", "ZBLANK", "ZSCALE", "ZZERO"});
}

bool HeldAsWords(int bitpix) {
    return bitpix == BYTE_IMG || bitpix == SHORT_IMG;
}

// A primary header for the held plane: 16-bit data keeps its own scaling and BLANK, since the
// words are held as the basic reader holds them; other data is held as plain words or floats.
TFITSHeader HeldHeader(const TFITSHeader& source, int bitpix, int width, int height) {
    const bool words = HeldAsWords(bitpix);
    TFITSHeader header{LogicalCard("SIMPLE", true), IntegerCard("BITPIX", words ? 16 : -32),
                       IntegerCard("NAXIS", 2), IntegerCard("NAXIS1", width),
                       IntegerCard("NAXIS2", height)};
    if (bitpix == SHORT_IMG) {
        std::copy_if(source.begin(), source.end(), std::back_inserter(header),
                     [](const std::string& c) {
                         return Named(c, {"BZERO", "BSCALE", "BLANK"});
                     });
    } else {
        header.push_back(RealCard("BZERO", words ? 32768 : 0));
        header.push_back(RealCard("BSCALE", 1));
    }
    std::copy_if(source.begin(), source.end(), std::back_inserter(header),
                 [](const std::string& c) { return !IsStructure(c); });
    header.push_back(KeywordCard("END"));
    return header;
}

std::string SampleName(int bitpix) {
    switch (bitpix) {
    case BYTE_IMG:
        return "8-bit";
    case SHORT_IMG:
        return "16-bit";
    case LONG_IMG:
        return "32-bit integer";
    case LONGLONG_IMG:
        return "64-bit integer";
    case FLOAT_IMG:
        return "32-bit float";
    default:
        return "64-bit float";
    }
}

// Reads the first plane row by row into the target, raw (cfitsio's own scaling is turned off so
// that ours, in extended precision, is the one applied). True when a sample lost precision.
class TPlaneReader {
public:
    TPlaneReader(fitsfile* file, const TImageHDU& image, const TFITSLayout& source)
        : FFile(file), FImage(image), FSource(source) {}

    int Read(IFITSRowTarget& target, int width, int height, bool& lost) {
        int status = 0;
        long long blank = 0;
        FHasBlank = fits_read_key(FFile, TLONGLONG, "BLANK", &blank, nullptr, &status) == 0;
        FBlank = blank;
        status = 0;
        if (fits_set_bscale(FFile, 1.0, 0.0, &status) != 0) return status;
        std::vector<LONGLONG> first(FImage.Axes.size(), 1);
        const bool integers = FImage.BitPix > 0;
        std::vector<long long> whole(integers ? width : 0);
        std::vector<int> narrow(integers ? width : 0);
        std::vector<double> real(integers ? 0 : width);
        double nullValue = std::numeric_limits<double>::quiet_NaN();
        for (int y = 0; y < height; ++y) {
            if (first.size() > 1) first[1] = y + 1;
            int anyNull = 0;
            if (FImage.BitPix == LONGLONG_IMG) {
                fits_read_pixll(FFile, TLONGLONG, first.data(), width, nullptr, whole.data(),
                                &anyNull, &status);
            } else if (integers) {
                // The decompressor of tile-compressed images takes no 64-bit type.
                fits_read_pixll(FFile, TINT, first.data(), width, nullptr, narrow.data(), &anyNull,
                                &status);
                std::copy(narrow.begin(), narrow.end(), whole.begin());
            } else {
                fits_read_pixll(FFile, TDOUBLE, first.data(), width, &nullValue, real.data(),
                                &anyNull, &status);
            }
            if (status != 0) return status;
            void* row = target.Row(y);
            if (HeldAsWords(FImage.BitPix))
                lost |= StoreWords(whole, static_cast<std::uint16_t*>(row));
            else if (integers)
                lost |= StoreFloats(whole, static_cast<float*>(row));
            else
                lost |= StoreFloats(real, static_cast<float*>(row));
        }
        return 0;
    }

private:
    long double Physical(long double raw) const { return FSource.BZero + FSource.BScale * raw; }

    bool StoreWords(const std::vector<long long>& raw, std::uint16_t* row) const {
        bool lost = false;
        for (std::size_t x = 0; x < raw.size(); ++x) {
            row[x] = WordFromFile(FSource, static_cast<std::int16_t>(raw[x]));
            // Words wrap modulo 65536 as the basic reader's do; only rounding loses anything.
            lost |= std::fmod(Physical(raw[x]) - row[x], 65536.0L) != 0;
        }
        return lost;
    }

    template <class T> bool StoreFloats(const std::vector<T>& raw, float* row) const {
        bool lost = false;
        for (std::size_t x = 0; x < raw.size(); ++x) {
            if constexpr (std::is_integral_v<T>) {
                if (FHasBlank && raw[x] == FBlank) {
                    row[x] = std::numeric_limits<float>::quiet_NaN();
                    continue;
                }
            }
            const long double exact = Physical(static_cast<long double>(raw[x]));
            row[x] = static_cast<float>(exact);
            lost |= !std::isnan(exact) && row[x] != exact;
        }
        return lost;
    }

    fitsfile* FFile;
    const TImageHDU& FImage;
    const TFITSLayout& FSource;
    bool FHasBlank = false;
    long long FBlank = 0;
};

std::mutex CfitsioReading;

// Every tile of a compressed image lies in the table's heap, as its row's descriptor says:
// cfitsio allocates what a descriptor claims before it reads a byte of it.
bool TilesWithinHeap(fitsfile* file, std::uint64_t fileBytes) {
    int status = 0;
    LONGLONG heap = 0, rows = 0, start = 0, dataStart = 0, dataEnd = 0;
    if (fits_read_key(file, TLONGLONG, "PCOUNT", &heap, nullptr, &status) != 0 ||
        fits_get_num_rowsll(file, &rows, &status) != 0 ||
        fits_get_hduaddrll(file, &start, &dataStart, &dataEnd, &status) != 0 || dataEnd < 0 ||
        static_cast<std::uint64_t>(dataEnd) > fileBytes)
        return false;
    for (const char* column : {"COMPRESSED_DATA", "GZIP_COMPRESSED_DATA", "UNCOMPRESSED_DATA"}) {
        int number = 0, type = 0;
        LONGLONG repeat = 0, width = 0;
        status = 0;
        if (fits_get_colnum(file, CASESEN, const_cast<char*>(column), &number, &status) != 0)
            continue;
        if (fits_get_coltypell(file, number, &type, &repeat, &width, &status) != 0) return false;
        for (LONGLONG row = 1; row <= rows; ++row) {
            LONGLONG length = 0, offset = 0;
            if (fits_read_descriptll(file, number, row, &length, &offset, &status) != 0)
                return false;
            const LONGLONG bytes = std::abs(type) == TBIT ? (length + 7) / 8 : length * width;
            if (length < 0 || offset < 0 || offset > heap || length > heap || bytes > heap - offset)
                return false;
        }
    }
    return true;
}

// Rows of one plane read and dropped.
class TDiscardTarget final : public IFITSRowTarget {
public:
    bool Prepare(const TFITSLayout& layout) override {
        FRow.resize(static_cast<std::size_t>(layout.Width));
        return true;
    }
    void* Row(int) override { return FRow.data(); }

private:
    std::vector<float> FRow;
};

// cfitsio's decompressors trust their input: damaged tiles can make them read far past their
// buffer. A tile-compressed image is decompressed once in a child process first, so that such a
// file is refused instead of taking the program down. Plain images need no such care.
bool SurvivesDecompression(fitsfile* opened, const std::string& name) {
    int status = 0;
    if (!fits_is_compressed_image(opened, &status)) return true;
    struct stat st;
    if (stat(name.c_str(), &st) != 0 ||
        !TilesWithinHeap(opened, static_cast<std::uint64_t>(st.st_size)))
        return false;
    constexpr int Seconds = 300;
    const TChildOutcome outcome = RunInChild(
        [&name] {
            TFitsHandle file;
            int status = 0;
            TImageHDU image;
            if (fits_open_diskfile(&file.F, name.c_str(), READONLY, &status) != 0 ||
                FindImage(file.F, image) != 0)
                return false;
            TFITSLayout layout;
            layout.Width = static_cast<int>(image.Axes[0]);
            TDiscardTarget rows;
            rows.Prepare(layout);
            bool lost = false;
            const int height = image.Axes.size() > 1 ? static_cast<int>(image.Axes[1]) : 1;
            return TPlaneReader(file.F, image, layout).Read(rows, layout.Width, height, lost) == 0;
        },
        Seconds);
    return outcome == TChildOutcome::Finished || outcome == TChildOutcome::Failed;
}

// A primary image of more axes than cfitsio can take, every one beyond the second of length 1:
// the plane it is, as a file in memory whose header leaves those axes out. False (and nothing
// copied) for any other file, or when the data is not all there or would not fit the budget.
bool PlaneCopy(const std::string& name, std::vector<char>& bytes) {
    TSilentSink quiet;
    TFITSHeader header;
    const int cards = ReadFITSHeader(quiet, name, header);
    const TFITSHeader plane = WithoutUnitAxes(header);
    if (cards <= 0 || plane.size() == header.size()) return false;
    const TFITSLayout layout = GetFITSLayout(quiet, plane);
    const std::uint64_t data = static_cast<std::uint64_t>(std::abs(layout.BitPix) / 8) *
                               static_cast<std::uint64_t>(std::max(layout.Width, 0)) *
                               static_cast<std::uint64_t>(std::max(layout.Height, 0));
    const std::uint64_t offset =
        FITSRecordsBytes(static_cast<std::uint64_t>(cards) * FITSCardBytes);
    const std::uint64_t headerBytes = FITSRecordsBytes(plane.size() * FITSCardBytes);
    const std::uint64_t total = headerBytes + FITSRecordsBytes(data);
    if (!MemoryShortfall(total, MemoryBudgetBytes()).empty()) return false;
    std::ifstream file(name, std::ios::binary);
    bytes.assign(total, '\0');
    std::fill(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(headerBytes), ' ');
    for (std::size_t i = 0; i < plane.size(); ++i)
        plane[i].copy(bytes.data() + i * FITSCardBytes,
                      std::min<std::size_t>(plane[i].size(), FITSCardBytes));
    file.seekg(static_cast<std::streamoff>(offset));
    file.read(bytes.data() + headerBytes, static_cast<std::streamsize>(data));
    if (!file || static_cast<std::uint64_t>(file.gcount()) != data) bytes.clear();
    return !bytes.empty();
}

} // namespace

TFITSReadResult ReadFITSWithCfitsio(const std::string& name, TFITSHeader& header,
                                    IFITSRowTarget& target) {
    // One reading at a time: a child forked to try a decompression must not inherit a lock that
    // another thread holds inside cfitsio.
    const std::lock_guard lock(CfitsioReading);
    TFITSReadResult result;
    std::vector<char> plane;
    if (const int axes = FITSMostAxes(name); axes > CfitsioMaxAxes && !PlaneCopy(name, plane)) {
        result.Reason = "its image has " + std::to_string(axes) + " axes; beyond " +
                        std::to_string(CfitsioMaxAxes) +
                        " only a plane (further axes of length 1) in the primary unit is read";
        return result;
    }
    TFitsHandle file;
    int status = 0;
    // The disk-file opener takes the name as it is, without cfitsio's extended syntax.
    void* memory = plane.data();
    std::size_t memorySize = plane.size();
    const int opened = plane.empty() ? fits_open_diskfile(&file.F, name.c_str(), READONLY, &status)
                                     : fits_open_memfile(&file.F, "plane", READONLY, &memory,
                                                         &memorySize, 0, nullptr, &status);
    if (opened != 0) {
        file.F = nullptr;
        result.Reason = ReasonOf(status);
        return result;
    }
    TImageHDU image;
    TFITSHeader cards;
    if ((status = FindImage(file.F, image)) != 0 || (status = ReadCards(file.F, cards)) != 0) {
        result.Reason = ReasonOf(status);
        return result;
    }
    if (image.Axes[0] > INT_MAX || (image.Axes.size() > 1 && image.Axes[1] > INT_MAX)) {
        result.Reason = "it is too large to open";
        return result;
    }
    const int width = static_cast<int>(image.Axes[0]);
    const int height = image.Axes.size() > 1 ? static_cast<int>(image.Axes[1]) : 1;
    TSilentSink quiet;
    const TFITSLayout source = GetFITSLayout(quiet, cards);
    TFITSLayout held;
    held.NAxis = 2;
    held.BitPix = HeldAsWords(image.BitPix) ? 16 : -32;
    held.Width = width;
    held.Height = height;
    if (!target.Prepare(held)) {
        result.Reason = "there is not enough memory";
        return result;
    }
    if (!SurvivesDecompression(file.F, name)) {
        result.Reason = "its compressed data is damaged";
        return result;
    }
    bool lost = false;
    if ((status = TPlaneReader(file.F, image, source).Read(target, width, height, lost)) != 0) {
        result.Reason = ReasonOf(status);
        return result;
    }
    LONGLONG planes = 1;
    for (std::size_t axis = 2; axis < image.Axes.size(); ++axis)
        planes *= image.Axes[axis];
    if (planes > 1) result.Notes.push_back("Plane 1 of " + std::to_string(planes) + " shown.");
    if (lost && held.BitPix == 16)
        result.Notes.push_back("Precision lost: scaled " + SampleName(image.BitPix) +
                               " samples are rounded to whole numbers.");
    if (lost && held.BitPix != 16)
        result.Notes.push_back("Precision lost: " + SampleName(image.BitPix) +
                               " samples are held as 32-bit floats.");
    header = HeldHeader(cards, image.BitPix, width, height);
    result.Read = true;
    return result;
}

} // namespace qv
