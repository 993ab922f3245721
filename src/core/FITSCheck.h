#pragma once
// What must hold of a FITS file's headers before any reader, ours or cfitsio, trusts them: the
// mandatory cards of every header unit present, in order and of their kind; printable ASCII
// only; finite BZERO and BSCALE; NAXIS within 0 ... 999; a tile-compressed image's axes and tile
// sizes positive and within what cfitsio can take. Anything else the standard asks is left to the
// readers, which check the data against the file.
//
// Faults are worded to follow "<file> cannot be opened: ": "its BZERO is not a finite number".
#include "FITS.h"

#include <string>

namespace qv {

// cfitsio keeps the axes of some images in fixed arrays: an image with more axes than this is
// never handed to it.
constexpr int CfitsioMaxAxes = 9;

// Why the header of one unit cannot be trusted; empty when it can. "primary" is the first unit
// (SIMPLE), else an extension (XTENSION, PCOUNT and GCOUNT).
std::string FITSHeaderFault(const TFITSHeader& header, bool primary);

// The same for every unit of the file in turn, the unit named when it is not the first. The walk
// ends at the end of the file, or where something other than an extension header follows the
// last unit's data (padding some writers leave).
std::string FITSFileFault(const std::string& name);

// The most axes any image of the file has (NAXIS, or ZNAXIS of a compressed image); 0 when the
// file cannot be walked.
int FITSMostAxes(const std::string& name);

// A header whose axes beyond the second are all of length 1, as the plane it is: those NAXISn
// cards gone and NAXIS 2. Any other header comes back unchanged.
TFITSHeader WithoutUnitAxes(const TFITSHeader& header);

} // namespace qv
