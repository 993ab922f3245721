#pragma once
// What a raster file's header promises, checked before FreeImage allocates for it: the declared
// size against the file (no format's compression gets that picture out of so few bytes) and
// against the memory budget (the decoded bitmap, its conversion to a kind the document holds,
// and the screen bitmap).
//
// The file-size bounds are the formats' own limits, so no sound file is refused by them:
// - BMP without compression: the rows are stored whole, after the offset the header gives;
// - PNG: deflate codes at most 258 bytes in 2 bits (1032 : 1) of the rows' bytes;
// - JPEG with Huffman coding: every block of every MCU takes at least one bit.
// Run-length BMP, arithmetic-coded JPEG and the other formats can legitimately be far smaller
// than their picture, so for them only the memory bound applies. The declared size comes from
// FreeImage's header-only load, or for the formats it cannot load so (GIF, SGI, DDS, JPEG 2000)
// from their own headers.
#include <FreeImage.h>
#include <cstddef>
#include <string>

namespace qv {

struct TRasterPromise {
    int Width = 0;
    int Height = 0;
    int BitsPerPixel = 0;           // of the bitmap FreeImage will allocate
    std::size_t MinimumFileBytes = 0; // the least a sound file of this picture holds
    std::size_t DecodeBytes = 0;    // what the decoder holds besides the bitmap
};

// Why the file cannot hold what its header says, or cannot be opened within the memory budget,
// worded to follow "<file> cannot be opened: "; empty when the load may go ahead (also when the
// header cannot be read here: the load then reports what is wrong).
std::string RasterFault(const std::string& name, FREE_IMAGE_FORMAT format);

// Bytes a load of that picture needs at its peak.
std::size_t RasterLoadBytes(const TRasterPromise& promise);

} // namespace qv
