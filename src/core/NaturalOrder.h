#pragma once
// File names in the order a file manager lists them: runs of digits compare as numbers (frame2
// before frame10) and letters without regard to case.
#include <string_view>

namespace qv {

// Below 0, 0 or above 0 as a sorts before, with or after b in natural order. Names that differ
// only in case or in leading zeros ("Frame2", "frame02") compare equal.
int CompareNatural(std::string_view a, std::string_view b);
// A strict order for sorting: natural order, then fewer leading zeros, then the bytes themselves,
// so that only equal names are equivalent.
bool NaturalLess(std::string_view a, std::string_view b);

} // namespace qv
