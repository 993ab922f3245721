#pragma once
// The header a FITS save writes: valid FITS whatever the image's header holds. Its cards that
// are not valid FITS are mended or left out, each with a HISTORY note (FITSCardRepair.h); the
// others are kept as they were. SIMPLE, BITPIX, NAXIS, NAXIS1 and NAXIS2 come first, once each,
// made to describe the samples; further axes, checksums of the file read and a float image's
// BLANK go. BZERO and BSCALE stay when the samples written with them read back as exactly the
// values shown (for 16-bit words up to the wrap of 65536 the reader applies); otherwise, and when
// one of them was no finite number, they become the kind's plain scaling, BSCALE 1 with BZERO
// 32768 for words and 0 for floats, which holds every value. So the scaling cards always match
// the data.
#include "FITS.h"

namespace qv {

TFITSHeader FitFITSHeader(const TFITSHeader& header, const IFITSRowSource& source);

} // namespace qv
