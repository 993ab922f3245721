#pragma once
// The header a FITS save writes. The image's own cards are kept, with BITPIX, NAXIS, NAXIS1 and
// NAXIS2 made to describe the samples. BZERO and BSCALE stay when the samples written with them
// read back as exactly the values shown (for 16-bit words up to the wrap of 65536 the reader
// applies); otherwise they become the kind's plain scaling, BSCALE 1 with BZERO 32768 for words
// and 0 for floats, which holds every value. So the scaling cards always match the data.
#include "FITS.h"

namespace qv {

TFITSHeader FitFITSHeader(const TFITSHeader& header, const IFITSRowSource& source);

} // namespace qv
