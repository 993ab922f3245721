#pragma once
// HISTORY cards: how a file was made, one entry per command applied. An entry longer than a
// card's 72 columns of text continues on further HISTORY cards, each continuation starting with
// two blanks, so a reader can join them again.
#include "FITS.h"

#include <string>
#include <vector>

namespace qv {

// The cards of one entry, each 80 columns.
std::vector<std::string> HistoryCards(const std::string& entry);
// The header with the cards of every entry added before END (or at its end when it has none).
TFITSHeader WithHistory(TFITSHeader header, const std::vector<std::string>& entries);
// The entries of a header's HISTORY cards, continuations joined.
std::vector<std::string> HistoryEntries(const TFITSHeader& header);

} // namespace qv
