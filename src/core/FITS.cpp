/*
 * Reads and writes FITS images: a header of 80-column text cards, then big-endian samples of
 * 16-bit integers or 32-bit floats. Reading collects the cards, checks them, derives a layout from
 * the keywords, compares it with the file size, and only then asks the target for memory and
 * converts the rows in place. Writing goes the other way: the layout comes from the header, must
 * agree with the source, and the rows are converted through a staging block into a safe file that
 * is committed last. The scaling in the layout picks one of four converters for each direction.
 */
#include "FITS.h"

#include "FITSCheck.h"
#include "SafeFile.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace qv {

namespace {

constexpr int ValueColumn = 10; // column 11, counted from 0
constexpr int ValueWidth = 20;  // columns 11-30
constexpr int CommentText = 8;  // COMMENT text starts in column 9
// Nothing real comes near this many cards; a large file without END must not fill the memory.
constexpr int MaxHeaderCards = 100000;
// Samples are moved through a block that stays in the cache.
constexpr std::size_t StagingBytes = 256 * 1024;

const std::string HeaderFault = "An error occurred parsing the FITS header.";
const std::string OpenFault = "An error occurred opening FITS file: ";
const std::string KeywordFault = "An error occurred processing FITS keyword: ";
const std::string DimensionsFault = "Only FITS files with 1 or 2 dimensions are supported.";
const std::string TypeFault =
    "This FITS file contains a data type which is not currently supported.";

// ---- cards ----------------------------------------------------------------------------------

std::string PaddedKeyword(const std::string& keyword) {
    // Padding to eight columns makes the comparison exact: "NAXIS" becomes "NAXIS   " and so does
    // not match a NAXIS1 card.
    std::string k = keyword.substr(0, 8);
    k.resize(8, ' ');
    return k;
}

bool Matches(const std::string& card, const std::string& padded) {
    return card.size() >= 8 && card.compare(0, 8, padded) == 0;
}

bool IsEndCard(const std::string& card) {
    // Only the first eight columns count, so text behind them does not hide an END, while a
    // keyword such as ENDING is not taken for one.
    std::string_view k(card.data(), std::min<std::size_t>(8, card.size()));
    while (!k.empty() && k.back() == ' ')
        k.remove_suffix(1);
    while (!k.empty() && k.front() == ' ')
        k.remove_prefix(1);
    return k == "END";
}

std::string Trimmed(std::string v) {
    const std::size_t first = v.find_first_not_of(' ');
    // A text of blanks alone has no first character to start from and becomes empty.
    if (first == std::string::npos) return "";
    return v.substr(first, v.find_last_not_of(' ') - first + 1);
}

// Columns 11-30 without surrounding blanks: where fixed-format cards put numbers. A comment that
// starts inside them is not part of the value.
std::string FixedValueText(const std::string& card) {
    // substr throws when its start lies past the end of the string, so a card that stops before
    // column 11 is answered with an empty text instead.
    std::string v = card.size() > ValueColumn ? card.substr(ValueColumn, ValueWidth) : "";
    const std::size_t slash = v.find('/');
    if (slash != std::string::npos) v.erase(slash);
    return Trimmed(v);
}

// Anywhere from column 11 to the comment: free-format cards may start a value after column 30.
std::string FreeValueText(const std::string& card) {
    std::string v =
        card.size() > ValueColumn ? card.substr(ValueColumn, FITSCardBytes - ValueColumn) : "";
    const std::size_t slash = v.find('/');
    if (slash != std::string::npos) v.erase(slash);
    return Trimmed(v);
}

// A leading "+" is allowed on FITS numbers but not by from_chars.
std::string_view WithoutPlus(std::string_view text) {
    // A plus followed by another sign stays, so that from_chars refuses "+-5" instead of reading
    // it as -5. A lone "+" stays too and is refused as well.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+')
        text.remove_prefix(1);
    return text;
}

// The whole text has to be a number: "16.0" stops at the point and fails, although value then
// already holds 16. Callers must therefore go by the result, not by value.
bool ParseInt(const std::string& text, std::int32_t& value) {
    const std::string_view t = WithoutPlus(text);
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    return ec == std::errc() && end == t.data() + t.size();
}

// "." is the separator whatever the locale; a Fortran "D" exponent reads as "E".
bool ParseReal(const std::string& text, long double& value) {
    // Works on a copy because the exponent letter is rewritten: "1.5D3" becomes "1.5E3" and reads
    // as 1500.
    std::string s(WithoutPlus(text));
    std::replace_if(
        s.begin(), s.end(), [](char c) { return c == 'D' || c == 'd'; }, 'E');
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc() && end == s.data() + s.size();
}

std::string BlankCard(const std::string& keyword) {
    std::string card(FITSCardBytes, ' ');
    // As many characters are replaced as are put in, at most eight, so the card stays 80 columns
    // long.
    card.replace(0, std::min<std::size_t>(8, keyword.size()), keyword, 0, 8);
    return card;
}

std::string ValueCard(const std::string& keyword) {
    std::string card = BlankCard(keyword);
    card.replace(8, 2, "= ");
    return card;
}

// The text right-justified to end in column 30.
std::string RightJustified(const std::string& keyword, const std::string& text) {
    std::string card = ValueCard(keyword);
    // A text longer than the field would lose its front, not its end. "16" gives n = 2 and goes to
    // offset 28, which is columns 29 and 30.
    const std::size_t n = std::min<std::size_t>(text.size(), ValueWidth);
    card.replace(ValueColumn + ValueWidth - n, n, text, text.size() - n, n);
    return card;
}

// Exponent form, one digit before the point. The shortest digits that read back to the same
// double; a value that needs more than the 20 columns gets the nearest one that fits.
std::string RealText(double value) {
    // A negative precision asks for the shortest digits that read back exactly. 1.0 comes out as
    // "1e+00" and is turned into "1.0E+00", so that the text shows a decimal point.
    auto format = [value](int precision) {
        char text[64];
        const auto result = precision < 0 ? std::to_chars(text, text + sizeof text, value,
                                                          std::chars_format::scientific)
                                          : std::to_chars(text, text + sizeof text, value,
                                                          std::chars_format::scientific, precision);
        std::string s(text, result.ptr);
        const std::size_t e = s.find('e');
        if (e == std::string::npos) return s; // inf or nan
        s[e] = 'E';
        if (s.find('.') == std::string::npos) s.insert(e, ".0");
        return s;
    };
    std::string s = format(-1);
    // Each step drops one digit until the text fits. One third needs 21 characters in its shortest
    // form; precisions 16 and 15 give 22 and 21, and 14 gives the 20 characters of
    // 3.33333333333333E-01.
    for (int precision = 16; s.size() > ValueWidth && precision >= 1; --precision)
        s = format(precision);
    return s;
}

// Quotes inside the text are doubled; the closing quote lands in column 80 at the latest and
// never splits a doubled quote.
std::string QuotedText(const std::string& text) {
    // 68 characters: 80 columns less the ten before the value and the two enclosing quotes. A
    // doubled quote counts as two of them, and the loop stops before one that would fit only by
    // half.
    constexpr std::size_t MaxText = FITSCardBytes - ValueColumn - 2;
    constexpr std::size_t MinText = 8;
    std::string q;
    for (char c : text) {
        const std::size_t need = c == '\'' ? 2 : 1;
        if (q.size() + need > MaxText) break;
        q.append(need, c);
    }
    if (q.size() < MinText) q.resize(MinText, ' ');
    return "'" + q + "'";
}

// ---- samples --------------------------------------------------------------------------------

// The low 16 bits of an integral value, as two's complement does it. Not a number gives 0.
std::uint16_t LowWord(long double x) {
    // Just below the range of a signed 64-bit integer, beyond which the cast at the end would be
    // undefined. The negated comparison also lets NaN into the branch. fmod keeps the low 16 bits
    // of a huge value and makes NaN of an infinity, which then gives 0. Small negatives take the
    // direct way: -1 becomes 65535.
    constexpr long double Limit = 9.2e18L;
    if (!(std::fabs(x) < Limit)) {
        x = std::fmod(x, 65536.0L);
        if (std::isnan(x)) return 0;
    }
    return static_cast<std::uint16_t>(static_cast<std::int64_t>(x));
}

} // namespace

std::uint16_t WordFromFile(const TFITSLayout& layout, std::int16_t raw) {
    // With BZERO 32768 and BSCALE 1, the raw values -32768 and 32767 become 0 and 65535, the full
    // range of an unsigned word. A result outside that range wraps instead of being limited.
    return LowWord(std::nearbyint(layout.BZero + layout.BScale * raw));
}

// The word is the value shown, 0...65535: a scaled file holds that value, not its wrapped
// signed reading (BSCALE 2 and the word 40000 write 20000, which reads back as 40000).
std::uint16_t WordToFile(const TFITSLayout& layout, std::uint16_t word) {
    return LowWord(std::nearbyint((word - layout.BZero) / layout.BScale));
}

float FloatFromFile(const TFITSLayout& layout, float raw) {
    // The cast of raw makes the whole calculation run in long double, so the value is rounded to
    // single precision just once, at the end.
    return static_cast<float>(layout.BZero + layout.BScale * static_cast<long double>(raw));
}

float FloatToFile(const TFITSLayout& layout, float value) {
    return static_cast<float>((value - layout.BZero) / layout.BScale);
}

std::uint16_t WrapToWord(long double integral) {
    return LowWord(integral);
}

namespace {

std::uint16_t LoadBig16(const std::uint8_t* p) {
    // memcpy allows any address, aligned or not. The swap is unconditional and supposes a
    // little-endian processor: the bytes 01 02 give 258.
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return __builtin_bswap16(v);
}
std::uint32_t LoadBig32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return __builtin_bswap32(v);
}
void StoreBig16(std::uint8_t* p, std::uint16_t v) {
    v = __builtin_bswap16(v);
    std::memcpy(p, &v, 2);
}
void StoreBig32(std::uint8_t* p, std::uint32_t v) {
    v = __builtin_bswap32(v);
    std::memcpy(p, &v, 4);
}

// BSCALE 1 with an integral BZERO: BZERO + raw is exact in extended precision, so rounding
// changes nothing and its low 16 bits are those of the 16-bit sum.
bool IntegralScaling(const TFITSLayout& layout) {
    // The limit on BZERO keeps the cast in WordOffset within a signed 64-bit integer. A fractional
    // BZERO such as 0.5 needs real rounding and has to take the scaled converters.
    return layout.BScale == 1 && layout.BZero == std::trunc(layout.BZero) &&
           std::fabs(layout.BZero) < 4.6e18L;
}
// The low 16 bits of an integral BZERO.
std::uint16_t WordOffset(const TFITSLayout& layout) {
    // Going through the signed 64-bit type makes negative offsets wrap as needed: 32768 gives
    // 0x8000, and -1 gives 0xFFFF. Valid only after IntegralScaling has said yes.
    return static_cast<std::uint16_t>(static_cast<std::int64_t>(layout.BZero));
}
// BSCALE 1 with BZERO 0: the float itself, except that 0 + (-0) is +0 and a signalling NaN
// comes out quiet, which is what adding +0 in single precision does too.
bool IdentityScaling(const TFITSLayout& layout) {
    return layout.BScale == 1 && layout.BZero == 0;
}

using TConvert = void (*)(const TFITSLayout&, const std::uint8_t* in, std::uint8_t* out,
                          std::size_t count);
// Every converter may work in place (in == out): samples keep their size.

#ifdef __SSE2__
// Byte swaps of 16 bytes at a time; SSE2 is every x86-64's baseline.
__m128i Swap16(__m128i v) {
    // The shifts work within each 16-bit lane, so no bits cross into a neighbouring sample.
    return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
}
__m128i Swap32(__m128i v) {
    // First the bytes of each half are swapped, then 0xB1 exchanges the two halves of every 32-bit
    // lane: bytes 1 2 3 4 become 2 1 4 3 and then 4 3 2 1.
    v = Swap16(v);
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xB1), 0xB1);
}
__m128i Load(const std::uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
void Store(std::uint8_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}
#endif

void ReadWordsOffset(const TFITSLayout& layout, const std::uint8_t* in, std::uint8_t* out,
                     std::size_t count) {
    // The sum wraps at 16 bits in the vector loop and in the scalar one alike. With BZERO 32768, a
    // raw -1 is 65535 + 32768, which leaves 32767.
    const std::uint16_t offset = WordOffset(layout);
    std::size_t i = 0;
#ifdef __SSE2__
    const __m128i add = _mm_set1_epi16(static_cast<short>(offset));
    // i carries over into the scalar loop: of 21 samples, two rounds here take 16 and the loop
    // below the last five. The unaligned load and store put no demand on the addresses.
    for (; i + 8 <= count; i += 8)
        Store(out + 2 * i, _mm_add_epi16(Swap16(Load(in + 2 * i)), add));
#endif
    for (; i < count; ++i) {
        const auto word = static_cast<std::uint16_t>(LoadBig16(in + 2 * i) + offset);
        std::memcpy(out + 2 * i, &word, 2);
    }
}

void ReadWordsScaled(const TFITSLayout& layout, const std::uint8_t* in, std::uint8_t* out,
                     std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        // The cast to a signed word matters: the bytes FF FF mean -1 here, and scaling them as
        // 65535 would give another result.
        const std::uint16_t word =
            WordFromFile(layout, static_cast<std::int16_t>(LoadBig16(in + 2 * i)));
        std::memcpy(out + 2 * i, &word, 2);
    }
}

void ReadFloatsPlain(const TFITSLayout&, const std::uint8_t* in, std::uint8_t* out,
                     std::size_t count) {
    std::size_t i = 0;
#ifdef __SSE2__
    for (; i + 4 <= count; i += 4) {
        // The bytes must be swapped before the addition, which needs them as native floats. The
        // scalar loop adds zero too, so a sample's result does not depend on which loop reaches
        // it.
        const __m128 f = _mm_add_ps(_mm_castsi128_ps(Swap32(Load(in + 4 * i))), _mm_setzero_ps());
        Store(out + 4 * i, _mm_castps_si128(f));
    }
#endif
    for (; i < count; ++i) {
        const float f = std::bit_cast<float>(LoadBig32(in + 4 * i)) + 0.0f;
        std::memcpy(out + 4 * i, &f, 4);
    }
}

void ReadFloatsScaled(const TFITSLayout& layout, const std::uint8_t* in, std::uint8_t* out,
                      std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const float f = FloatFromFile(layout, std::bit_cast<float>(LoadBig32(in + 4 * i)));
        std::memcpy(out + 4 * i, &f, 4);
    }
}

TConvert ReaderFor(const TFITSLayout& layout) {
    // Anything but 16 is treated as 32-bit float, so an unsupported BITPIX must have been turned
    // away before this point; CheckLayout does that when reading.
    if (layout.BitPix == 16) return IntegralScaling(layout) ? ReadWordsOffset : ReadWordsScaled;
    return IdentityScaling(layout) ? ReadFloatsPlain : ReadFloatsScaled;
}

void WriteWordsOffset(const TFITSLayout& layout, const std::uint8_t* in, std::uint8_t* out,
                      std::size_t count) {
    // Undoes ReadWordsOffset: the offset is subtracted while the word is in native order, and the
    // swap comes after it. With BZERO 32768 the word 0 becomes 0x8000, which the file holds as
    // -32768.
    const std::uint16_t offset = WordOffset(layout);
    std::size_t i = 0;
#ifdef __SSE2__
    const __m128i sub = _mm_set1_epi16(static_cast<short>(offset));
    for (; i + 8 <= count; i += 8)
        Store(out + 2 * i, Swap16(_mm_sub_epi16(Load(in + 2 * i), sub)));
#endif
    for (; i < count; ++i) {
        // Read completely before the output is stored, which is what lets in and out be the same
        // block.
        std::uint16_t word;
        std::memcpy(&word, in + 2 * i, 2);
        StoreBig16(out + 2 * i, static_cast<std::uint16_t>(word - offset));
    }
}

void WriteWordsScaled(const TFITSLayout& layout, const std::uint8_t* in, std::uint8_t* out,
                      std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        std::uint16_t word;
        std::memcpy(&word, in + 2 * i, 2);
        StoreBig16(out + 2 * i, WordToFile(layout, word));
    }
}

// (v - 0) / 1 is v; only a signalling NaN changes, it comes out quiet.
void WriteFloatsPlain(const TFITSLayout&, const std::uint8_t* in, std::uint8_t* out,
                      std::size_t count) {
    std::size_t i = 0;
#ifdef __SSE2__
    // With the sign bit masked off, both sides of the signed comparison are non-negative, so it
    // orders them properly. A NaN is a pattern above that of infinity, and setting the top bit of
    // its fraction makes it quiet. Infinity itself is not greater and passes unchanged.
    const __m128i magnitude = _mm_set1_epi32(0x7fffffff), infinity = _mm_set1_epi32(0x7f800000);
    const __m128i quiet = _mm_set1_epi32(0x00400000);
    for (; i + 4 <= count; i += 4) {
        const __m128i b = Load(in + 4 * i);
        const __m128i nan = _mm_cmpgt_epi32(_mm_and_si128(b, magnitude), infinity);
        Store(out + 4 * i, Swap32(_mm_or_si128(b, _mm_and_si128(nan, quiet))));
    }
#endif
    for (; i < count; ++i) {
        std::uint32_t b;
        std::memcpy(&b, in + 4 * i, 4);
        const bool nan = (b & 0x7fffffffu) > 0x7f800000u;
        StoreBig32(out + 4 * i, nan ? b | 0x00400000u : b);
    }
}

void WriteFloatsScaled(const TFITSLayout& layout, const std::uint8_t* in, std::uint8_t* out,
                       std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        float f;
        std::memcpy(&f, in + 4 * i, 4);
        StoreBig32(out + 4 * i, std::bit_cast<std::uint32_t>(FloatToFile(layout, f)));
    }
}

TConvert WriterFor(const TFITSLayout& layout) {
    // Makes the same tests as ReaderFor, so a layout that was read by plain addition is written
    // back by plain subtraction. The two choices have to change together.
    if (layout.BitPix == 16) return IntegralScaling(layout) ? WriteWordsOffset : WriteWordsScaled;
    return IdentityScaling(layout) ? WriteFloatsPlain : WriteFloatsScaled;
}

// ---- files ----------------------------------------------------------------------------------

class TFileHandle {
public:
    // Only a regular file is read: a FIFO or a device could keep the reader waiting for ever.
    explicit TFileHandle(const std::string& name)
        : FFd(open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {
        struct stat st;
        // O_NONBLOCK lets the opening of a FIFO return even without a writer, so that this test
        // gets the chance to refuse it. A refused file looks to callers like one that could not be
        // opened.
        if (FFd >= 0 && (fstat(FFd, &st) != 0 || !S_ISREG(st.st_mode))) {
            close(FFd);
            FFd = -1;
        }
    }
    ~TFileHandle() {
        if (FFd >= 0) close(FFd);
    }
    // A copy would close the same descriptor a second time, perhaps after the number had been
    // given to another file.
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;
    bool IsOpen() const { return FFd >= 0; }
    int Fd() const { return FFd; }

    // Reads up to "bytes" from "offset" on; fewer only at the end of the file. -1 on an error.
    // Safe from several threads at once.
    long long ReadAt(void* data, std::size_t bytes, std::size_t offset) const {
        auto* p = static_cast<char*>(data);
        std::size_t got = 0;
        // pread may deliver less than was asked for, or be interrupted by a signal, so the loop
        // goes on until the block is full or the file ends. It takes its own offset and leaves the
        // file position alone, which is why threads do not disturb each other.
        while (got < bytes) {
            const ssize_t n = ::pread(FFd, p + got, bytes - got, static_cast<off_t>(offset + got));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return -1;
            if (n == 0) break;
            got += static_cast<std::size_t>(n);
        }
        return static_cast<long long>(got);
    }

private:
    int FFd;
};

bool IsSupported(int bitpix) {
    return bitpix == 16 || bitpix == -32;
}

std::size_t DataOffset(int cards) {
    // The data begin at the next record boundary behind the header: 37 cards are 2960 bytes, more
    // than one record of 2880, so the data start at 5760.
    return FITSRecordsBytes(static_cast<std::uint64_t>(cards) * FITSCardBytes);
}

// Checks what the header promises against the file before anything is allocated. True when
// the data can be read; otherwise the message has been shown.
bool CheckLayout(IMessageSink& sink, const std::string& name, const TFITSLayout& layout,
                 std::size_t dataOffset, std::uint64_t fileSize) {
    if (layout.NAxis != 1 && layout.NAxis != 2) {
        ShowError(sink, DimensionsFault);
        return false;
    }
    if (!IsSupported(layout.BitPix)) {
        ShowError(sink, TypeFault);
        return false;
    }
    // Has to come before SampleCount is used below, which means nothing for a zero or negative
    // size.
    if (layout.Width <= 0 || layout.Height <= 0) {
        ShowError(sink, "The FITS file " + name + " has no pixels.");
        return false;
    }
    const std::uint64_t available = fileSize > dataOffset ? fileSize - dataOffset : 0;
    // Dividing the available bytes avoids a product that could overflow with absurd sizes in the
    // header. 100 x 100 words need 10000 samples, that is 20000 bytes behind the header. The
    // padding of the last record is not asked for, so a file that lacks only this still opens.
    if (layout.SampleCount() > available / layout.BytesPerSample()) {
        ShowError(sink, "The FITS file " + name + " is shorter than its header says.");
        return false;
    }
    return true;
}

// Reads the rows straight into the target and converts them there while they are
// still in the cache; rows that follow each other in memory are read in one piece.
bool ReadRows(const TFileHandle& file, std::size_t dataOffset, const TFITSLayout& layout,
              IFITSRowTarget& target) {
    const std::size_t bps = layout.BytesPerSample();
    const std::size_t width = static_cast<std::size_t>(layout.Width);
    // 131072 samples of two bytes or 65536 of four.
    const std::size_t blockSamples = StagingBytes / bps;
    const TConvert convert = ReaderFor(layout);
    std::size_t position = dataOffset;
    std::uint8_t* run = nullptr;
    std::size_t runSamples = 0;
    // Reads the pending run in one piece, converts it where it lies, and moves the file position
    // on. A short read is a failure even after CheckLayout, because the file can shrink in the
    // meantime.
    auto flush = [&] {
        const std::size_t bytes = runSamples * bps;
        if (file.ReadAt(run, bytes, position) != static_cast<long long>(bytes)) return false;
        convert(layout, run, run, runSamples);
        position += bytes;
        run = nullptr;
        runSamples = 0;
        return true;
    };
    for (int y = 0; y < layout.Height; ++y) {
        auto* row = static_cast<std::uint8_t*>(target.Row(y));
        for (std::size_t x = 0; x < width;) {
            std::uint8_t* at = row + x * bps;
            // A row that does not start where the last one ended closes the run, since one read
            // can fill only one stretch of memory.
            if (run && at != run + runSamples * bps && !flush()) return false;
            if (!run) run = at;
            // A row may be split between two blocks. With adjoining rows of 1000 words, a block
            // takes 131 rows and 72 samples of the next, and the other 928 begin a new run.
            const std::size_t take = std::min(width - x, blockSamples - runSamples);
            runSamples += take;
            x += take;
            if (runSamples == blockSamples && !flush()) return false;
        }
    }
    // After a last block that was exactly full, nothing is pending and run is null.
    return !run || flush();
}

// One thread: a second one on the other core made the read slower whenever the machine had
// other work, and the copy from the page cache is not worth splitting otherwise.
bool ReadSamples(const TFileHandle& file, std::size_t dataOffset, const TFITSLayout& layout,
                 IFITSRowTarget& target) {
    // Only a hint to the kernel; its result is ignored because reading works without it.
    posix_fadvise(file.Fd(), 0, 0, POSIX_FADV_SEQUENTIAL);
    return ReadRows(file, dataOffset, layout, target);
}

// The header lines as 80-column cards up to the first END (one is added when missing), padded
// with blanks to a whole record.
std::string HeaderBytes(const TFITSHeader& header) {
    std::string bytes;
    bool ended = false;
    for (const std::string& line : header) {
        // Longer lines are cut and shorter ones filled with blanks, because a reader finds cards
        // by their position alone.
        std::string card = line.substr(0, FITSCardBytes);
        card.resize(FITSCardBytes, ' ');
        bytes += card;
        // Lines behind the first END are dropped.
        if ((ended = IsEndCard(line))) break;
    }
    if (!ended) bytes += KeywordCard("END");
    // The text holds whole cards here, so the division is exact. Blanks fill the header's last
    // record, whereas the data are padded with zeros.
    bytes.resize(DataOffset(static_cast<int>(bytes.size() / FITSCardBytes)), ' ');
    return bytes;
}

// Rows are converted into a block that stays in the cache and written from there.
bool WriteSamples(TSafeFile& file, const TFITSLayout& layout, const IFITSRowSource& source) {
    const std::size_t bps = layout.BytesPerSample();
    const std::size_t width = static_cast<std::size_t>(layout.Width);
    const std::size_t blockSamples = StagingBytes / bps;
    // One record of slack takes the zeros that pad the last one.
    const auto staging = std::make_unique<std::uint8_t[]>(StagingBytes + FITSRecordBytes);
    const TConvert convert = WriterFor(layout);
    std::size_t filled = 0;
    for (int y = 0; y < layout.Height; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(source.Row(y));
        for (std::size_t x = 0; x < width;) {
            const std::size_t take = std::min(width - x, blockSamples - filled);
            convert(layout, row + x * bps, staging.get() + filled * bps, take);
            filled += take;
            x += take;
            // A full block is exactly StagingBytes long, because both sample sizes, two and four
            // bytes, divide it evenly.
            if (filled == blockSamples && !file.Write(staging.get(), StagingBytes)) return false;
            if (filled == blockSamples) filled = 0;
        }
    }
    const std::size_t dataBytes = layout.SampleCount() * bps;
    // The outer remainder turns a whole missing record into none when the data already end on a
    // boundary. 20000 bytes leave 2720 in the last record and need 160 more.
    const std::size_t padding = (FITSRecordBytes - dataBytes % FITSRecordBytes) % FITSRecordBytes;
    // filled is below a full block here and the padding below one record, so the zeros stay within
    // the slack.
    std::memset(staging.get() + filled * bps, 0, padding);
    return file.Write(staging.get(), filled * bps + padding);
}

// The flat buffer as rows.
class TBufferTarget final : public IFITSRowTarget {
public:
    explicit TBufferTarget(TFITSBuffer& buffer) : FBuffer(buffer) {}
    // Must run before Row, which uses the row length worked out here. Rows are laid without gaps,
    // so ReadRows can join them into large reads.
    bool Prepare(const TFITSLayout& layout) override {
        FBuffer.Layout = layout;
        FRowBytes = static_cast<std::size_t>(layout.Width) * layout.BytesPerSample();
        return FBuffer.Samples.Allocate(FRowBytes * layout.Height);
    }
    void* Row(int y) override { return FBuffer.Samples.As<std::uint8_t>() + y * FRowBytes; }

private:
    TFITSBuffer& FBuffer;
    std::size_t FRowBytes = 0;
};

// Presents a caller's flat block as rows. The layout is copied but the samples are only pointed
// at, so they must outlive this object.
class TBufferSource final : public IFITSRowSource {
public:
    TBufferSource(const TFITSLayout& layout, const void* samples)
        : FLayout(layout), FSamples(static_cast<const std::uint8_t*>(samples)) {}
    int BitPix() const override { return FLayout.BitPix; }
    int Width() const override { return FLayout.Width; }
    int Height() const override { return FLayout.Height; }
    const void* Row(int y) const override {
        return FSamples + static_cast<std::size_t>(y) * FLayout.Width * FLayout.BytesPerSample();
    }

private:
    TFITSLayout FLayout;
    const std::uint8_t* FSamples;
};

} // namespace

// ---- header ---------------------------------------------------------------------------------

int ReadFITSHeader(IMessageSink& sink, const std::string& name, TFITSHeader& header) {
    return ReadFITSHeaderAt(sink, name, 0, header);
}

int ReadFITSHeaderAt(IMessageSink& sink, const std::string& name, std::uint64_t offset,
                     TFITSHeader& header) {
    // The result counts the cards including END; -1 means that the file could not be opened, and
    // no message is shown for it. A read error does show one but still returns the cards found so
    // far, so a caller has to look at the last card to know whether the header is complete.
    header.clear();
    TFileHandle file(name);
    if (!file.IsOpen()) return -1;
    constexpr std::size_t BlockBytes = 16 * FITSRecordBytes;
    // Not zero-filled: a small file touches only the first page of the block.
    const auto block = std::make_unique_for_overwrite<char[]>(BlockBytes);
    // The next position follows from the cards already kept: each full block adds 576 of them. The
    // limit is tested once per block, so the count can pass it by part of a block.
    while (header.size() < MaxHeaderCards) {
        const long long got =
            file.ReadAt(block.get(), BlockBytes, offset + header.size() * FITSCardBytes);
        if (got < 0) {
            ShowError(sink, HeaderFault);
            break;
        }
        // A partial card at the end of the file is not a card.
        for (long long at = 0; at + FITSCardBytes <= got; at += FITSCardBytes) {
            header.emplace_back(block.get() + at, FITSCardBytes);
            if (IsEndCard(header.back())) return static_cast<int>(header.size());
        }
        // Fewer bytes than asked for mean the end of the file, and no END has turned up.
        if (got < static_cast<long long>(BlockBytes)) break;
    }
    return static_cast<int>(header.size());
}

bool HasKeyword(IMessageSink&, const TFITSHeader& header, const std::string& keyword) {
    const std::string k = PaddedKeyword(keyword);
    return std::any_of(header.begin(), header.end(),
                       [&](const std::string& card) { return Matches(card, k); });
}

std::int32_t GetIntKeyword(IMessageSink& sink, const TFITSHeader& header,
                           const std::string& keyword) {
    const std::string k = PaddedKeyword(keyword);
    std::int32_t result = 0;
    // The loop does not stop at the first match, so the last of several equal cards decides. A
    // missing keyword gives 0 without a message; HasKeyword tells that from a stored 0.
    for (const std::string& card : header) {
        if (!Matches(card, k)) continue;
        // The second attempt helps cards with words behind the number but no slash: the free text
        // "16 bits" fails, while columns 11-30 alone may still hold just 16.
        if (!ParseInt(FreeValueText(card), result) && !ParseInt(FixedValueText(card), result)) {
            ShowError(sink, KeywordFault + keyword + ".");
            return 0;
        }
    }
    return result;
}

long double GetFloatKeyword(IMessageSink& sink, const TFITSHeader& header,
                            const std::string& keyword) {
    const std::string k = PaddedKeyword(keyword);
    long double result = 0;
    for (const std::string& card : header) {
        if (!Matches(card, k)) continue;
        // Unlike in GetIntKeyword, a card that cannot be read does not end the search: the result
        // falls back to 0, and a later card with the same keyword can still replace it.
        if (!ParseReal(FreeValueText(card), result) && !ParseReal(FixedValueText(card), result)) {
            ShowError(sink, KeywordFault + keyword + ".");
            result = 0;
        }
    }
    return result;
}

std::uint64_t FITSRecordsBytes(std::uint64_t bytes) {
    // Rounds up without adding first, since the sum could overflow near the top of the range: 2881
    // bytes give two records, 5760 bytes. A result that would not fit becomes the largest value,
    // which a comparison with a file size then rejects.
    const std::uint64_t records = bytes / FITSRecordBytes + (bytes % FITSRecordBytes != 0);
    return records > UINT64_MAX / FITSRecordBytes ? UINT64_MAX : records * FITSRecordBytes;
}

bool CardInteger(const std::string& card, std::int64_t& value) {
    const std::string text = FreeValueText(card);
    const std::string_view t = WithoutPlus(text);
    // Shows no message and reads only the free-format text. value counts only when the result is
    // true: "12.5" returns false but leaves 12 behind.
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    return !t.empty() && ec == std::errc() && end == t.data() + t.size();
}

bool CardReal(const std::string& card, long double& value) {
    const std::string text = FreeValueText(card);
    return !text.empty() && ParseReal(text, value);
}

bool CardLogical(const std::string& card, bool& value) {
    const std::string text = FreeValueText(card);
    // Just the single letters count; for any other text value is left as it was.
    if (text != "T" && text != "F") return false;
    value = text == "T";
    return true;
}

std::string CardKeyword(const std::string& card) {
    std::string keyword = card.substr(0, 8);
    // For a blank keyword find_last_not_of returns npos, and adding one wraps it to 0, so
    // everything is erased.
    keyword.erase(keyword.find_last_not_of(' ') + 1);
    return keyword;
}

void SetIntKeyword(TFITSHeader& header, const std::string& keyword, std::int64_t value) {
    const std::string k = PaddedKeyword(keyword);
    for (std::string& card : header) {
        // A header without the keyword stays unchanged: no card is added.
        if (!Matches(card, k)) continue;
        const std::string text = std::to_string(value);
        if (card.size() < ValueColumn + ValueWidth) card.resize(ValueColumn + ValueWidth, ' ');
        // Even the smallest 64-bit value has exactly 20 characters, so the number of blanks cannot
        // go below zero.
        card.replace(ValueColumn, ValueWidth, std::string(ValueWidth - text.size(), ' ') + text);
        // A free-format value after column 30 would otherwise still be read beside the new one.
        const std::size_t comment = std::min(card.find('/', ValueColumn + ValueWidth), card.size());
        const std::size_t rest = ValueColumn + ValueWidth;
        // As many blanks go in as characters come out, so a comment behind column 30 keeps its
        // place.
        card.replace(rest, comment - rest, comment - rest, ' ');
        return;
    }
}

TFITSLayout GetFITSLayout(IMessageSink& sink, const TFITSHeader& header) {
    TFITSLayout layout;
    // GetFloatKeyword gives 0 for a missing card. As a scale this would turn every sample into
    // BZERO and make writing divide by zero, so an absent BSCALE has to be told apart and read as
    // 1.
    layout.BScale =
        HasKeyword(sink, header, "BSCALE") ? GetFloatKeyword(sink, header, "BSCALE") : 1;
    layout.BZero = HasKeyword(sink, header, "BZERO") ? GetFloatKeyword(sink, header, "BZERO") : 0;
    layout.Width = GetIntKeyword(sink, header, "NAXIS1");
    layout.Height = GetIntKeyword(sink, header, "NAXIS2");
    layout.BitPix = GetIntKeyword(sink, header, "BITPIX");
    layout.NAxis = GetIntKeyword(sink, header, "NAXIS");
    // With one axis the header need not have NAXIS2, which would then read as 0; the samples form
    // a single row.
    if (layout.NAxis == 1) layout.Height = 1;
    return layout;
}

// ---- reading and writing --------------------------------------------------------------------

int ReadFITS(IMessageSink& sink, const std::string& name, TFITSHeader& header,
             IFITSRowTarget& target) {
    const int cards = ReadFITSHeader(sink, name, header);
    if (cards < 0) {
        ShowError(sink, OpenFault + name);
        return -1;
    }
    // The header can lack END because the file ended, a read failed or the card limit was reached.
    // The data offset would mean nothing in any of these cases.
    if (cards == 0 || !IsEndCard(header.back())) {
        ShowError(sink, "The FITS header of " + name + " has no END card.");
        return -1;
    }
    if (const std::string fault = FITSHeaderFault(header, true); !fault.empty()) {
        ShowError(sink, name + " cannot be opened: " + fault + ".");
        return -1;
    }
    // From here on the caller's header is the reworked one, and the layout is taken from it. The
    // count in cards still describes the file as it is on disk.
    header = WithoutUnitAxes(header);
    const TFITSLayout layout = GetFITSLayout(sink, header);
    TFileHandle file(name);
    struct stat st;
    if (!file.IsOpen() || fstat(file.Fd(), &st) != 0) {
        ShowErrorNumber(sink, 2002);
        return -1;
    }
    // Uses cards rather than header.size(), because the header was replaced above while the
    // samples still lie behind the cards that were read.
    const std::size_t offset = DataOffset(cards);
    if (!CheckLayout(sink, name, layout, offset, static_cast<std::uint64_t>(st.st_size))) return -1;
    // Prepare comes first because Row is only usable once the target has its memory. If a later
    // read fails, the target can hold some converted rows, so its content counts only when the
    // result is 0.
    if (!target.Prepare(layout) || !ReadSamples(file, offset, layout, target)) {
        ShowErrorNumber(sink, 2002);
        return -1;
    }
    return 0;
}

int ReadFITS(IMessageSink& sink, const std::string& name, TFITSHeader& header,
             TFITSBuffer& buffer) {
    TBufferTarget target(buffer);
    const int status = ReadFITS(sink, name, header, target);
    // Prepare may already have stored the layout and a block, so a failure resets both and leaves
    // no half-read picture behind.
    if (status != 0) buffer = TFITSBuffer();
    return status;
}

namespace {

// Nothing is written unless the header describes the source's samples.
int WriteFITS(IMessageSink& sink, const std::string& name, const TFITSHeader& header,
              const TFITSLayout& layout, const IFITSRowSource& source) {
    // WriteSamples takes its sizes from the header's layout but its row pointers from the source.
    // A header that promised wider rows would make it read past their ends.
    const bool agrees = IsSupported(layout.BitPix) && layout.BitPix == source.BitPix() &&
                        layout.Width > 0 && layout.Width == source.Width() && layout.Height > 0 &&
                        layout.Height == source.Height();
    if (!agrees) {
        ShowErrorNumber(sink, 2001);
        return -1;
    }
    TSafeFile file(name);
    const std::string head = HeaderBytes(header);
    // The chain stops at the first step that fails, so Commit is reached only after the header and
    // all the samples have been written.
    if (!file.Open() || !file.Write(head.data(), head.size()) ||
        !WriteSamples(file, layout, source) || !file.Commit()) {
        ShowError(sink, file.FailureText());
        return -1;
    }
    return 0;
}

} // namespace

int WriteFITS(IMessageSink& sink, const std::string& name, const TFITSHeader& header,
              const IFITSRowSource& source) {
    return WriteFITS(sink, name, header, GetFITSLayout(sink, header), source);
}

int WriteFITS(IMessageSink& sink, const std::string& name, const TFITSHeader& header,
              const void* samples, std::size_t sampleCount) {
    const TFITSLayout layout = GetFITSLayout(sink, header);
    // A bare pointer carries no size, so the count is checked here, before TBufferSource wraps it.
    // More samples than needed are accepted, and the surplus is not written.
    if (sampleCount < layout.SampleCount()) {
        ShowErrorNumber(sink, 2001);
        return -1;
    }
    return WriteFITS(sink, name, header, layout, TBufferSource(layout, samples));
}

// ---- header making --------------------------------------------------------------------------

TFITSHeader MakeFITSHeader(int bitpix, int width, int height, double bscale, double bzero,
                           const std::string& name) {
    // FITS fixes the order of the first cards: SIMPLE, BITPIX, NAXIS, then the axes. Further cards
    // belong behind them. NAXIS is 2 even for a picture of one row.
    TFITSHeader header{
        LogicalCard("SIMPLE", true),
        IntegerCard("BITPIX", bitpix),
        IntegerCard("NAXIS", 2),
        IntegerCard("NAXIS1", width),
        IntegerCard("NAXIS2", height),
        RealCard("BZERO", bzero),
        RealCard("BSCALE", bscale),
        StringCard("ORIGIN", "Quorvel Image 3.0"),
        CommentCard("https://www.tallowmerelabs.example/quorvel"),
    };
    if (!name.empty()) header.push_back(StringCard("ORIGNAME", name));
    // Has to be the last card: HeaderBytes stops at END and would drop whatever followed.
    header.push_back(KeywordCard("END"));
    return header;
}

std::string LogicalCard(const std::string& keyword, bool value) {
    return RightJustified(keyword, value ? "T" : "F");
}

std::string IntegerCard(const std::string& keyword, std::int64_t value) {
    return RightJustified(keyword, std::to_string(value));
}

std::string RealCard(const std::string& keyword, double value) {
    return RightJustified(keyword, RealText(value));
}

std::string StringCard(const std::string& keyword, const std::string& text) {
    std::string card = ValueCard(keyword);
    const std::string quoted = QuotedText(text);
    // The quoted text is at most 70 characters long, so from column 11 it reaches column 80 at the
    // latest and the card keeps its length.
    card.replace(ValueColumn, quoted.size(), quoted);
    return card;
}

std::string CommentCard(const std::string& text) {
    // The seven letters and one blank fill the first eight columns. More than 72 characters of
    // text make the card longer than 80 columns, and HeaderBytes cuts it when the header is
    // written.
    std::string card = BlankCard("COMMENT").substr(0, CommentText) + text;
    if (card.size() < FITSCardBytes) card.resize(FITSCardBytes, ' ');
    return card;
}

std::string KeywordCard(const std::string& keyword) {
    return BlankCard(keyword);
}

} // namespace qv
