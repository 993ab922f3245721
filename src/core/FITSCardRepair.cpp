#include "FITSCardRepair.h"

#include "FITSCardCheck.h"
#include "FITSHistory.h"

#include <algorithm>
#include <optional>

namespace qv {

namespace {

constexpr std::size_t KeywordColumns = 8;
constexpr std::size_t CardColumns = 80;
// A note is one HISTORY card: 72 columns of text.
constexpr std::size_t NoteLimit = 72;
constexpr std::size_t NameLimit = 24;

bool IsPrintable(char c) {
    return c >= 0x20 && c <= 0x7E;
}

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The writer stops at the first card whose keyword reads END, however it is placed.
bool EndsHeader(const std::string& card) {
    return Trimmed(FITSCardColumns(card).substr(0, KeywordColumns)) == "END";
}

bool IsHierarch(const std::string& card) {
    return card.compare(0, 9, "HIERARCH ") == 0 && card.compare(KeywordColumns, 2, "= ") != 0;
}

bool IsContinue(const std::string& card) {
    return card.compare(0, KeywordColumns, "CONTINUE") == 0;
}

bool IsValueCard(const std::string& card) {
    return card.compare(KeywordColumns, 2, "= ") == 0;
}

// ---- mendings: each changes the card and says so, or leaves it as it is ---------------------

// A '?' rather than a blank: the reader sees that something stood there.
bool MarkUnprintable(std::string& card) {
    bool changed = false;
    for (char& c : card)
        if (!IsPrintable(c)) {
            c = '?';
            changed = true;
        }
    return changed;
}

// The keyword's columns, and a HIERARCH card's names up to its '='.
bool UpperCaseKeyword(std::string& card) {
    std::size_t end = KeywordColumns;
    if (IsHierarch(card)) end = std::min(card.find('=', KeywordColumns), card.size());
    bool changed = false;
    for (std::size_t i = 0; i < end; ++i)
        if (card[i] >= 'a' && card[i] <= 'z') {
            card[i] = static_cast<char>(card[i] - 'a' + 'A');
            changed = true;
        }
    return changed;
}

// Right after the string's last character, or in column 80 when the string fills the card.
bool CloseString(std::string& card) {
    const std::size_t start = FITSValueStart(card);
    if (start == std::string::npos) return false;
    const std::size_t quote = card.find_first_not_of(' ', start);
    if (quote == std::string::npos || card[quote] != '\'' ||
        FITSStringEnd(card) != std::string::npos)
        return false;
    card[std::min(card.find_last_not_of(' ') + 1, CardColumns - 1)] = '\'';
    return true;
}

struct TMending {
    bool (*Apply)(std::string& card);
    const char* What;
};

constexpr TMending Mendings[] = {
    {MarkUnprintable, "bytes that are not printable ASCII made '?'"},
    {UpperCaseKeyword, "keyword in capitals"},
    {CloseString, "closing quote added"},
};

// ---- the header ------------------------------------------------------------------------------

class TRepairer {
public:
    explicit TRepairer(const TFITSHeader& header) : FHeader(header) {}

    TFITSCardRepair Run() {
        for (std::size_t i = 0; i < FHeader.size() && !EndsHeader(FHeader[i]); ++i)
            Take(i);
        CloseOpenString();
        WriteNotes();
        DeclareLongStrings();
        return std::move(FResult);
    }

private:
    const TFITSHeader& FHeader;
    TFITSCardRepair FResult;
    std::optional<std::size_t> FOpen;       // a kept card whose string waits for a CONTINUE
    std::optional<std::size_t> FChainStart; // the card that starts the chain FOpen belongs to
    std::optional<std::size_t> FFirstChain; // the first card a CONTINUE carried on
    // Notes wait for the end of a long string: a CONTINUE card must follow the one it continues.
    std::vector<std::string> FNotes;

    void Take(std::size_t index) {
        const std::string original = FITSCardColumns(FHeader[index]);
        std::string card = original;
        std::string fault = FITSCardFault(card, FOpen.has_value());
        std::string mended;
        if (!fault.empty()) {
            for (const TMending& m : Mendings)
                if (m.Apply(card)) mended += std::string(mended.empty() ? "" : ", ") + m.What;
            fault = FITSCardFault(card, FOpen.has_value());
        }
        if (fault.empty() && !mended.empty() && IsValueCard(card) && IsTaken(card, index))
            fault = "its keyword is there already";
        if (!fault.empty()) {
            Drop(original, fault);
            return;
        }
        Keep(card);
        if (!mended.empty()) FNotes.push_back(FITSNoteCard(card, "mended: " + mended));
    }

    // Another card of the header, or one kept already, holds the keyword.
    bool IsTaken(const std::string& card, std::size_t index) const {
        auto same = [&](const std::string& other) {
            return FITSCardColumns(other).compare(0, KeywordColumns, card, 0, KeywordColumns) == 0;
        };
        for (std::size_t i = 0; i < FHeader.size(); ++i)
            if (i != index && same(FHeader[i])) return true;
        return std::any_of(FResult.Cards.begin(), FResult.Cards.end(), same);
    }

    void Drop(const std::string& card, const std::string& fault) {
        FNotes.push_back(FITSNoteCard(card, "dropped: " + fault));
        const std::string keyword = card.substr(0, KeywordColumns);
        if (keyword == "BZERO   " || keyword == "BSCALE  ") FResult.ScalingDropped = true;
    }

    void Keep(const std::string& card) {
        const bool continued = IsContinue(card);
        if (!continued) {
            CloseOpenString();
            WriteNotes();
        }
        if (continued && !FFirstChain) FFirstChain = FChainStart;
        FResult.Cards.push_back(card);
        const std::size_t at = FResult.Cards.size() - 1;
        FOpen.reset();
        if (!OpensLongString(card)) return;
        FOpen = at;
        if (!continued) FChainStart = at;
    }

    // The '&' of a string that no CONTINUE carries on becomes a blank: trailing blanks of a
    // string mean nothing.
    void CloseOpenString() {
        if (!FOpen) return;
        std::string& card = FResult.Cards[*FOpen];
        card[card.find_last_not_of(' ', FITSStringEnd(card) - 1)] = ' ';
        FNotes.push_back(FITSNoteCard(card, "mended: '&' that nothing continued removed"));
        FOpen.reset();
    }

    void WriteNotes() {
        FResult.Cards.insert(FResult.Cards.end(), FNotes.begin(), FNotes.end());
        FNotes.clear();
    }

    void DeclareLongStrings() {
        auto& cards = FResult.Cards;
        const bool declared = std::any_of(cards.begin(), cards.end(), [](const std::string& c) {
            return c.compare(0, KeywordColumns, "LONGSTRN") == 0;
        });
        if (FFirstChain && !declared)
            cards.insert(cards.begin() + static_cast<std::ptrdiff_t>(*FFirstChain),
                         FITSCardColumns(StringCard("LONGSTRN", "OGIP 1.0")));
    }
};

} // namespace

std::string FITSNoteCard(const std::string& card, const std::string& text) {
    const std::string columns = FITSCardColumns(card);
    std::string name = IsHierarch(columns)
                           ? columns.substr(0, std::min(columns.find('='), columns.size()))
                           : columns.substr(0, KeywordColumns);
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !IsPrintable(c); }, '?');
    name = Trimmed(name).substr(0, NameLimit);
    const std::string note = (name.empty() ? "blank keyword" : name) + " " + text;
    return HistoryCards(note.substr(0, NoteLimit)).front();
}

TFITSCardRepair RepairFITSCards(const TFITSHeader& header) {
    return TRepairer(header).Run();
}

} // namespace qv
