#pragma once
// The FITS primary header and data unit: simple two-dimensional images of 16-bit integer (BITPIX
// 16) or 32-bit float (BITPIX -32) samples with BZERO and BSCALE. Every card is kept as an
// 80-column text line and written back unchanged.
//
// Conventions of this unit:
// - Messages go to the sink given; texts are the user's, exactly.
// - A keyword matches a card when the card's first eight characters equal the keyword padded with
//   blanks to eight, case-sensitive.
// - Samples travel in file order: row 0 of the file is the top row of the picture. 16-bit samples
//   are held as unsigned words (the low 16 bits of round(BZERO + BSCALE * raw)), floats as
//   BZERO + BSCALE * raw computed in extended precision.
// - Rounding is to nearest, ties to even.
#include "PageBuffer.h"
#include "errors.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

using TFITSHeader = std::vector<std::string>;

constexpr int FITSRecordBytes = 2880;
constexpr int FITSCardBytes = 80;

// Bytes rounded up to whole records, as headers and data are stored; a size too large for that
// comes back as the largest size.
std::uint64_t FITSRecordsBytes(std::uint64_t bytes);

// Reads 80-byte cards up to and including END (or to the end of the file). Returns the number of
// cards read, or -1 when the file cannot be opened; "header" holds what was read.
int ReadFITSHeader(IMessageSink& sink, const std::string& name, TFITSHeader& header);
// The same for the header that starts "offset" bytes into the file (an extension's).
int ReadFITSHeaderAt(IMessageSink& sink, const std::string& name, std::uint64_t offset,
                     TFITSHeader& header);

bool HasKeyword(IMessageSink& sink, const TFITSHeader& header, const std::string& keyword);
// The last matching card's value; 0 when none matches or (with a message) when it does not parse.
std::int32_t GetIntKeyword(IMessageSink& sink, const TFITSHeader& header,
                           const std::string& keyword);
long double GetFloatKeyword(IMessageSink& sink, const TFITSHeader& header,
                            const std::string& keyword);
// One card's value, read strictly: true when the card holds a value of that kind. A real takes
// a Fortran "D" exponent; "T" and "F" are the logical values.
bool CardInteger(const std::string& card, std::int64_t& value);
bool CardReal(const std::string& card, long double& value);
bool CardLogical(const std::string& card, bool& value);
// The card's keyword without trailing blanks ("NAXIS1").
std::string CardKeyword(const std::string& card);

// Rewrites columns 11-30 of the first matching card; nothing when no card matches.
void SetIntKeyword(TFITSHeader& header, const std::string& keyword, std::int64_t value);

// What the header says of the data.
struct TFITSLayout {
    int NAxis = 0;
    int BitPix = 0;
    int Width = 0;
    int Height = 0;
    long double BScale = 1;
    long double BZero = 0;

    int BytesPerSample() const { return BitPix == 16 ? 2 : 4; }
    std::size_t SampleCount() const { return static_cast<std::size_t>(Width) * Height; }
};

// One sample between the file and the image, with the layout's BZERO and BSCALE. A word read is
// the low 16 bits of round(BZERO + BSCALE * raw); a word written is the low 16 bits of
// round((word - BZERO) / BSCALE), the word taken as the unsigned value shown. Floats are scaled in
// extended precision and stored in single.
std::uint16_t WordFromFile(const TFITSLayout& layout, std::int16_t raw);
std::uint16_t WordToFile(const TFITSLayout& layout, std::uint16_t word);
float FloatFromFile(const TFITSLayout& layout, float raw);
float FloatToFile(const TFITSLayout& layout, float value);
// The low 16 bits of an integral value, as two's complement does it; not a number gives 0.
std::uint16_t WrapToWord(long double integral);

// BITPIX, NAXIS, NAXIS1, NAXIS2, BSCALE (default 1) and BZERO (default 0) of a header. A file of
// one axis holds a single row, so its Height is 1 whatever NAXIS2 says.
TFITSLayout GetFITSLayout(IMessageSink& sink, const TFITSHeader& header);

// Where the reader puts the samples: Prepare is called once the layout is known and valid (false
// refuses: no memory), then Row(y) gives room for Width samples of row y (std::uint16_t for BITPIX
// 16, float for -32).
class IFITSRowTarget {
public:
    virtual ~IFITSRowTarget() = default;
    virtual bool Prepare(const TFITSLayout& layout) = 0;
    virtual void* Row(int y) = 0;
};

// Where the writer takes the samples from: the image's own kind and size, and its rows.
class IFITSRowSource {
public:
    virtual ~IFITSRowSource() = default;
    virtual int BitPix() const = 0; // 16 or -32
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual const void* Row(int y) const = 0;
};

// Reads header and data. 0 on success, -1 after the matching message.
int ReadFITS(IMessageSink& sink, const std::string& name, TFITSHeader& header,
             IFITSRowTarget& target);

// The flat-buffer form: samples of every row in one block, in file order.
struct TFITSBuffer {
    TFITSLayout Layout;
    TPageBuffer Samples;
    const std::uint16_t* Words() const { return Samples.As<std::uint16_t>(); }
    const float* Floats() const { return Samples.As<float>(); }
};
int ReadFITS(IMessageSink& sink, const std::string& name, TFITSHeader& header, TFITSBuffer& buffer);

// Writes the header lines (cut or padded to 80 columns, padded to a record) and the samples scaled
// back with the header's BZERO and BSCALE, through TSafeFile: a failed write leaves any existing
// file untouched and says why ("<name> cannot be saved: <reason>."); header and samples that
// disagree give error 2001. 0 or -1.
int WriteFITS(IMessageSink& sink, const std::string& name, const TFITSHeader& header,
              const IFITSRowSource& source);
// The flat-buffer form: "samples" holds NAXIS1 x NAXIS2 words (BITPIX 16) or floats (-32).
int WriteFITS(IMessageSink& sink, const std::string& name, const TFITSHeader& header,
              const void* samples, std::size_t sampleCount);

// SIMPLE, BITPIX, NAXIS, NAXIS1, NAXIS2, BZERO, BSCALE, ORIGIN, COMMENT, ORIGNAME (when a name is
// given) and END.
TFITSHeader MakeFITSHeader(int bitpix, int width, int height, double bscale, double bzero,
                           const std::string& name);

// Card builders: each returns a card of at least 80 characters.
std::string LogicalCard(const std::string& keyword, bool value);
std::string IntegerCard(const std::string& keyword, std::int64_t value);
std::string RealCard(const std::string& keyword, double value);
std::string StringCard(const std::string& keyword, const std::string& text);
std::string CommentCard(const std::string& text);
std::string KeywordCard(const std::string& keyword);

} // namespace qv
