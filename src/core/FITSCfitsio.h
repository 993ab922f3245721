#pragma once
// FITS files the basic reader refuses, read through cfitsio: the first HDU that holds an image
// (so an empty primary HDU followed by an image extension, and tile-compressed images), any
// BITPIX, and the first plane of a cube. Samples come to the same two kinds as the basic reader's:
// BITPIX 8 and 16 as 16-bit words (the low 16 bits of round(BZERO + BSCALE x raw)), everything
// else as floats (BZERO + BSCALE x raw in extended precision, stored in single); an integer
// sample equal to BLANK becomes NaN. The header kept is a primary header for what is held: the
// structure cards made anew, the source's other cards after them.
//
// The file is opened exactly by its name: cfitsio's extended file name syntax ("a.fits[1]",
// "+", "!", "(") is never applied.
#include "FITS.h"

#include <string>
#include <vector>

namespace qv {

struct TFITSReadResult {
    bool Read = false;
    // Why the file could not be read, in plain words ("it has no image data"); empty on success.
    std::string Reason;
    // What the user should know of how the data was read ("Plane 1 of 3 shown."); one sentence
    // each, in order.
    std::vector<std::string> Notes;
};

TFITSReadResult ReadFITSWithCfitsio(const std::string& name, TFITSHeader& header,
                                    IFITSRowTarget& target);

} // namespace qv
