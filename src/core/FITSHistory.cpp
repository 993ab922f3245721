#include "FITSHistory.h"

#include <algorithm>

namespace qv {

namespace {

constexpr std::size_t TextColumns = FITSCardBytes - 8;
const std::string Keyword = "HISTORY ";
const std::string Continued = "  ";

std::string Card(const std::string& text) {
    std::string card = Keyword + text;
    card.resize(FITSCardBytes, ' ');
    return card;
}

} // namespace

// A card's text never ends in a blank, so that the blanks padding it to 80 columns can be cut
// when reading without losing any of the entry.
std::vector<std::string> HistoryCards(const std::string& entry) {
    std::vector<std::string> cards;
    for (std::size_t at = 0; at < entry.size() || cards.empty();) {
        const std::string lead = cards.empty() ? std::string() : Continued;
        std::size_t length = std::min(TextColumns - lead.size(), entry.size() - at);
        while (length > 1 && at + length < entry.size() && entry[at + length - 1] == ' ') --length;
        cards.push_back(Card(lead + entry.substr(at, length)));
        at += length;
    }
    return cards;
}

TFITSHeader WithHistory(TFITSHeader header, const std::vector<std::string>& entries) {
    auto end = std::find_if(header.begin(), header.end(), [](const std::string& card) {
        return card.compare(0, 8, "END     ") == 0 || card == "END";
    });
    for (const std::string& entry : entries) {
        const std::vector<std::string> cards = HistoryCards(entry);
        end = header.insert(end, cards.begin(), cards.end()) + static_cast<std::ptrdiff_t>(cards.size());
    }
    return header;
}

std::vector<std::string> HistoryEntries(const TFITSHeader& header) {
    std::vector<std::string> entries;
    for (const std::string& card : header) {
        if (card.compare(0, 8, Keyword) != 0) continue;
        std::string text = card.substr(8);
        text.erase(text.find_last_not_of(' ') + 1);
        if (!entries.empty() && text.compare(0, Continued.size(), Continued) == 0)
            entries.back() += text.substr(Continued.size());
        else
            entries.push_back(text);
    }
    return entries;
}

} // namespace qv
