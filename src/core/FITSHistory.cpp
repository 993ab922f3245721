/*
 * Stores text entries in a FITS header as HISTORY cards and reads them back. HistoryCards splits
 * an entry over as many cards as it needs, marking each card after the first with two leading
 * blanks, and HistoryEntries joins cards by that mark. Adding and removing both work just before
 * the END card, so only the newest entry can be removed.
 */
#include "FITSHistory.h"

#include <algorithm>

namespace qv {

namespace {

constexpr std::size_t TextColumns = FITSCardBytes - 8;
constexpr std::string_view Keyword = "HISTORY ";
constexpr std::string_view Continued = "  ";

std::string Card(const std::string& text) {
    std::string card = std::string(Keyword) + text;
    card.resize(FITSCardBytes, ' ');
    return card;
}

bool IsEnd(const std::string& card) {
    return card.compare(0, 8, "END     ") == 0 || card == "END";
}

} // namespace

// A card's text never ends in a blank, so that the blanks padding it to 80 columns can be cut
// when reading without losing any of the entry.
std::vector<std::string> HistoryCards(const std::string& entry) {
    std::vector<std::string> cards;
    // The test for no cards makes an empty entry still produce one blank card.
    for (std::size_t at = 0; at < entry.size() || cards.empty();) {
        const std::string lead(cards.empty() ? std::string_view() : Continued);
        // With 72 text columns, 200 characters without blanks split into 72, 70 and 58. Blanks at
        // a cut move to the next card; at least one character is always taken, so the loop
        // advances.
        std::size_t length = std::min(TextColumns - lead.size(), entry.size() - at);
        while (length > 1 && at + length < entry.size() && entry[at + length - 1] == ' ') --length;
        cards.push_back(Card(lead + entry.substr(at, length)));
        at += length;
    }
    return cards;
}

TFITSHeader WithHistory(TFITSHeader header, const std::vector<std::string>& entries) {
    auto end = std::find_if(header.begin(), header.end(), IsEnd);
    for (const std::string& entry : entries) {
        const std::vector<std::string> cards = HistoryCards(entry);
        // Inserting may reallocate, so "end" is taken anew from the result; it points at END
        // again, which keeps the entries in order.
        end = header.insert(end, cards.begin(), cards.end()) + static_cast<std::ptrdiff_t>(cards.size());
    }
    return header;
}

void AddHistoryEntry(TFImage& image, const std::string& entry) {
    const TImageKind kind = image.Kind();
    if (image.Header.empty()) {
        if (kind != TImageKind::Grey16 && kind != TImageKind::Grey32) return;
        image.Header = kind == TImageKind::Grey16
                           ? MakeFITSHeader(16, image.Width, image.Height, 1, 32768, image.FileName)
                           : MakeFITSHeader(-32, image.Width, image.Height, 1, 0, image.FileName);
    }
    image.Header = WithHistory(std::move(image.Header), {entry});
}

void RemoveHistoryEntry(TFImage& image, const std::string& entry) {
    const std::vector<std::string> cards = HistoryCards(entry);
    TFITSHeader& header = image.Header;
    auto end = std::find_if(header.begin(), header.end(), IsEnd);
    // Keeps "first" from falling before the start of the header.
    if (end - header.begin() < static_cast<std::ptrdiff_t>(cards.size())) return;
    const auto first = end - static_cast<std::ptrdiff_t>(cards.size());
    if (std::equal(cards.begin(), cards.end(), first)) header.erase(first, end);
}

std::vector<std::string> HistoryEntries(const TFITSHeader& header) {
    std::vector<std::string> entries;
    for (const std::string& card : header) {
        if (card.compare(0, 8, Keyword) != 0) continue;
        std::string text = card.substr(8);
        // For blank text find_last_not_of gives npos, and npos + 1 is 0, so everything is erased.
        text.erase(text.find_last_not_of(' ') + 1);
        if (!entries.empty() && text.compare(0, Continued.size(), Continued) == 0)
            entries.back() += text.substr(Continued.size());
        else
            entries.push_back(text);
    }
    return entries;
}

} // namespace qv
