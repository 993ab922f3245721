#pragma once
// The cards of an image's header that a FITS save may write. A reader keeps every card it was
// given, valid or not; before they go into a file, a card that is not valid FITS is mended when the
// mending is plain and left out otherwise, and each one mended or left out gets a HISTORY card
// saying so, where it stood (after the long string it belongs to, which nothing may split). Valid
// cards stay exactly as they were.
//
// The plain mendings: bytes outside printable ASCII become '?', lower-case letters of a keyword
// become capitals, a string without its closing quote gets one, and a long string that nothing
// continues loses its '&'. A CONTINUE card that continues nothing, or a card still not valid
// after mending, is left out. A mended keyword that another card already holds is left out too,
// so no keyword comes twice. When long strings are kept, a LONGSTRN card declares them.
#include "FITS.h"

#include <string>
#include <vector>

namespace qv {

struct TFITSCardRepair {
    TFITSHeader Cards;           // the cards before END, 80 columns each, notes among them
    bool ScalingDropped = false; // a BZERO or BSCALE card was left out
};

TFITSCardRepair RepairFITSCards(const TFITSHeader& header);

// The HISTORY card of a note on a card: "<keyword> <text>", the keyword (a HIERARCH card's whole
// name) with bytes that are not printable shown as '?', cut to one card.
std::string FITSNoteCard(const std::string& card, const std::string& text);

} // namespace qv
