#pragma once
// Whether one header card of a primary FITS header is valid FITS. A card is judged as the writer
// puts it in the file: its first 80 characters, padded with blanks.
//
// What a valid card is:
// - The keyword (columns 1-8) is made of A-Z, 0-9, '-' and '_', left-justified, blanks after it.
// - Every character of the card is printable ASCII (0x20-0x7E).
// - A value card ("= " in columns 9-10) holds a logical (T or F), an integer, a real (exponent
//   E or D), a complex "(re, im)", a quoted string (quotes inside doubled, a closing quote) or
//   nothing (undefined), then only blanks or a comment after a '/'.
// - COMMENT, HISTORY, the blank keyword and any keyword without "= " hold any text.
// - A CONTINUE card holds a string and follows a string ending in '&' (long strings).
// - A HIERARCH card names blank-separated tokens of A-Z, 0-9, '-' and '_', then '=' and a value.
// - Keywords of extensions (XTENSION, PCOUNT, GCOUNT) and of random groups are not there.
// - Keywords the standard gives a type (BZERO a real, OBJECT a string, every DATE... a date, the
//   world-coordinate keywords...) hold a value of that type; reals are finite, BSCALE is not 0.
#include <string>
#include <string_view>

namespace qv {

// What is wrong with the card, in a few words ("the string has no closing quote"); empty when it
// is valid. "continues" says the card before it holds a string ending in '&', which is what a
// CONTINUE card needs.
std::string FITSCardFault(std::string_view card, bool continues);

// The card's value is a string whose last non-blank character is '&': a CONTINUE card may follow.
bool OpensLongString(std::string_view card);

// Where the value of a value, CONTINUE or HIERARCH card starts (the column after "= ", or after
// the '=' of a HIERARCH card); std::string::npos for any other card.
std::size_t FITSValueStart(std::string_view card);

// The column of the closing quote of the card's string value; std::string::npos when the value is
// no string or its closing quote is missing.
std::size_t FITSStringEnd(std::string_view card);

// The card as the file holds it: cut or padded with blanks to 80 characters.
std::string FITSCardColumns(std::string_view card);

} // namespace qv
