#pragma once
// Numbers as the status bar shows them: "." as the decimal point whatever the user's locale, a
// fixed count of decimals, correctly rounded (an exact tie goes to the even digit).
#include <string>

namespace qv {

std::string FixedText(double value, int decimals);

} // namespace qv
