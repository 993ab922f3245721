#pragma once
// HISTORY cards: how a file was made, one entry per command applied. An entry longer than a
// card's 72 columns of text continues on further HISTORY cards, each continuation starting with
// two blanks, so a reader can join them again.
#include "FITS.h"
#include "fimage.h"

#include <string>
#include <vector>

namespace qv {

// The cards of one entry, each 80 columns.
std::vector<std::string> HistoryCards(const std::string& entry);
// The header with the cards of every entry added before END (or at its end when it has none).
TFITSHeader WithHistory(TFITSHeader header, const std::vector<std::string>& entries);
// An image's record of a command applied to it: the entry's cards go into its header, which its
// FITS save writes. A grey image without a header first gets the one that save would make. A
// colour image without one is left alone (FITS holds grey data only).
void AddHistoryEntry(TFImage& image, const std::string& entry);
// Takes back the cards of the entry added last (Undo); nothing when they are not the last.
void RemoveHistoryEntry(TFImage& image, const std::string& entry);
// The entries of a header's HISTORY cards, continuations joined.
std::vector<std::string> HistoryEntries(const TFITSHeader& header);

} // namespace qv
