/*
 * Turns a recipe line into a checked step and a step back into a line, guided by the field rules
 * of the command the line names. Parsing goes from words to command to field values, then lets the
 * command judge the record as a whole; the first fault ends it with a message. A field left out
 * stays empty, so that its default can be taken later from the image at hand. The pieces cut from
 * a line are views into it, so the line must outlive them.
 */
#include "RecipeCodec.h"

#include "core/MemoryBudget.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>

namespace qv {

namespace {

// Compares without regard to case. The four-iterator form of equal also refuses texts of different
// length, and the casts are needed because tolower is undefined for negative char values.
bool SameText(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

std::string_view Trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// Where c first stands outside double quotes (a backslash inside them keeps the next character).
std::size_t FindOutside(std::string_view text, char c) {
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Steps over the escaped character, so an escaped quote does not end the quoted stretch.
        // Outside quotes a backslash is an ordinary character.
        if (quoted && text[i] == '\\')
            ++i;
        else if (text[i] == '"')
            quoted = !quoted;
        else if (!quoted && text[i] == c)
            return i;
    }
    return std::string_view::npos;
}

// Empty parts are kept: a::b gives a, an empty part and b, and empty text gives one empty part.
// The compact form relies on this to keep its values in their places.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = FindOutside(text, separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

// The words of a line, split at runs of blanks outside quotes.
std::vector<std::string_view> Words(std::string_view line) {
    // The first split leaves quoted stretches whole, so the second can start again outside quotes.
    // Runs of blanks give empty parts, which are dropped.
    std::vector<std::string_view> words;
    for (std::string_view part : Split(line, ' '))
        for (std::string_view word : Split(part, '\t'))
            if (!Trim(word).empty()) words.push_back(Trim(word));
    return words;
}

// A file name, quoted or (without blanks) bare; empty error when it reads.
std::string Unquote(std::string_view text, std::string& name) {
    name.clear();
    if (text.empty() || text.front() != '"') {
        name = text;
        return {};
    }
    for (std::size_t i = 1; i < text.size(); ++i) {
        // The closing quote must be the last character, so "a"b is refused rather than read as a.
        if (text[i] == '"')
            return i + 1 == text.size() ? std::string()
                                        : "text after the closing quote: " + EchoedText(text);
        // A backslash gives way to the character after it. One that ends the text has none, and
        // the loop then runs out to the error for an unclosed quote.
        if (text[i] == '\\' && i + 1 < text.size()) ++i;
        name += text[i];
    }
    return "the quote is not closed: " + EchoedText(text);
}

// The inverse of Unquote. Escaping the backslash as well keeps a name that ends in one from
// swallowing the closing quote.
std::string Quote(const std::string& name) {
    std::string text = "\"";
    for (char c : name) {
        if (c == '"' || c == '\\') text += '\\';
        text += c;
    }
    return text + "\"";
}

bool ReadNumber(std::string_view text, double& value) {
    // from_chars takes a minus sign but no plus, so a leading plus is dropped first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up, which refuses 12abc, and the result must be finite, as
    // from_chars also reads inf and nan.
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

// A number within the field's range (whole for integers); empty error when it is.
std::string CheckNumber(std::string_view text, TFieldKind kind, double low, double high,
                        double& value) {
    if (!ReadNumber(text, value)) return "'" + EchoedText(text) + "' is not a number";
    // Judged by value, not by spelling: 1e2 and 3.0 are whole, 2.5 is not.
    if (kind == TFieldKind::Integer && value != std::trunc(value))
        return "'" + EchoedText(text) + "' is not a whole number";
    // Rounded before the range check, so that the number checked is the number kept.
    if (kind == TFieldKind::Single) value = static_cast<float>(value);
    if (!(value >= low) || value > high)
        return EchoedText(text) + " is outside " + FormatNumber(low, kind) + " ... " +
               FormatNumber(high, kind);
    return {};
}

// Reads text by the field's kind and returns an empty string on success. A value already there is
// replaced, so a key given twice keeps its last value. After a fault in a list, value may hold the
// entries read so far.
std::string ReadValue(const TFieldRule& field, std::string_view text, TFieldValue& value) {
    const std::string what = "bad value for " + std::string(field.Key) + ": ";
    double number = 0;
    std::string problem;
    switch (field.Kind) {
    case TFieldKind::Flag:
        for (auto [word, flag] : std::array<std::pair<std::string_view, double>, 6>{
                 {{"yes", 1}, {"true", 1}, {"1", 1}, {"no", 0}, {"false", 0}, {"0", 0}}})
            if (SameText(text, word)) {
                value = {flag};
                return {};
            }
        return what + "'" + EchoedText(text) + "' is not yes or no";
    case TFieldKind::Choice:
        for (std::size_t i = 0; i < field.Choices.size(); ++i)
            if (SameText(text, field.Choices[i])) {
                value = {static_cast<double>(i)};
                return {};
            }
        problem = "'" + EchoedText(text) + "' is not one of";
        for (std::string_view choice : field.Choices) problem += " " + std::string(choice);
        return what + problem;
    case TFieldKind::List: {
        value.clear();
        for (std::string_view entry : Split(text, ',')) {
            problem = CheckNumber(Trim(entry), field.EntryKind, field.Low, field.High, number);
            if (!problem.empty()) return what + problem;
            value.push_back(number);
        }
        const int count = static_cast<int>(value.size());
        if (field.Count > 0 && count != field.Count)
            return what + std::to_string(field.Count) + " numbers are needed, not " +
                   std::to_string(count);
        // With a Step of 2, five numbers are refused because 5 % 2 is 1.
        if (count % field.Step != 0)
            return what + "numbers come in groups of " + std::to_string(field.Step);
        return {};
    }
    case TFieldKind::Path:
        // This empties the numbers only; Unquote resets Text. An empty name leaves the value as if
        // the field were left out.
        value.clear();
        problem = Unquote(text, value.Text);
        return problem.empty() ? problem : what + problem;
    default:
        problem = CheckNumber(text, field.Kind, field.Low, field.High, number);
        if (!problem.empty()) return what + problem;
        value = {number};
        return {};
    }
}

// Writes what ReadValue reads. Apart from lists and file names the value must hold a number, since
// at throws on an empty one.
std::string FormatValue(const TFieldRule& field, const TFieldValue& value) {
    switch (field.Kind) {
    case TFieldKind::Flag: return value.at(0) != 0 ? "yes" : "no";
    case TFieldKind::Choice: return std::string(field.Choices.at(static_cast<std::size_t>(value.at(0))));
    case TFieldKind::List: {
        std::string text;
        for (double entry : value) {
            if (!text.empty()) text += ',';
            text += FormatNumber(entry, field.EntryKind);
        }
        return text;
    }
    case TFieldKind::Path: return Quote(value.Text);
    default: return FormatNumber(value.at(0), field.Kind);
    }
}

// `key=value ...` or the compact `v1:v2:...`, into the fields of step left out so far.
bool ReadFields(const std::vector<std::string_view>& words, TRecipeStep& step, std::string& error) {
    const std::vector<TFieldRule>& fields = step.Command->Fields;
    const std::string command(step.Command->Name);
    // A single word without = outside quotes is the compact form. Two bare words, as in levels 0
    // 4000, are not, and fail below because the first has no =.
    const bool compact = words.size() == 1 && FindOutside(words[0], '=') == std::string_view::npos;
    if (compact) {
        const std::vector<std::string_view> parts = Split(words[0], ':');
        if (parts.size() > fields.size()) {
            error = command + " takes " + std::to_string(fields.size()) + " values, not " +
                    std::to_string(parts.size());
            return false;
        }
        // Values fill the fields from the first on, and fewer values leave the later fields empty.
        // An empty part is accepted for file names only: calibrate ::flat.fit gives the flat frame
        // alone.
        for (std::size_t i = 0; i < parts.size(); ++i) {
            error = ReadValue(fields[i], parts[i], step.Values[i]);
            if (!error.empty()) return false;
        }
        return true;
    }
    for (std::string_view word : words) {
        const std::size_t at = FindOutside(word, '=');
        if (at == std::string_view::npos) {
            error = "'" + EchoedText(word) + "' is not key=value";
            return false;
        }
        const std::string_view key = word.substr(0, at);
        const auto field = std::find_if(fields.begin(), fields.end(),
                                        [&](const TFieldRule& f) { return SameText(f.Key, key); });
        if (field == fields.end()) {
            error = "unknown key for " + command + ": " + EchoedText(key);
            return false;
        }
        // A field's position in Fields is also its position in Values, which ParseRecipeLine has
        // sized to match.
        error = ReadValue(*field, word.substr(at + 1), step.Values[field - fields.begin()]);
        if (!error.empty()) return false;
    }
    return true;
}

// Where the last UTF-8 character of text starts (0 for empty text).
std::size_t CharacterStart(const std::string& text) {
    // Steps back over UTF-8 continuation bytes, which have the bit pattern 10xxxxxx.
    std::size_t at = text.empty() ? 0 : text.size() - 1;
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xc0) == 0x80) --at;
    return at;
}

// The bytes of the UTF-8 character that starts with lead.
std::size_t CharacterLength(char lead) {
    const auto byte = static_cast<unsigned char>(lead);
    return byte >= 0xf0 ? 4 : byte >= 0xe0 ? 3 : byte >= 0xc0 ? 2 : 1;
}

std::string ControlsShown(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return text;
}

} // namespace

// Returns the first name that matches without regard to case. The table keeps ownership of the
// command, so the pointer must not be deleted.
const TRecipeCommand* FindRecipeCommand(std::string_view name) {
    for (const auto& command : RecipeCommands())
        if (SameText(command->Name, name)) return command.get();
    return nullptr;
}

// On failure step may be half filled, so it counts only when the result is true. Inputs are left
// untouched here; ReadStepInputs fetches them afterwards.
bool ParseRecipeLine(std::string_view line, TRecipeStep& step, std::string& error) {
    const std::vector<std::string_view> words = Words(line);
    if (words.empty()) {
        error = "no command";
        return false;
    }
    step.Command = FindRecipeCommand(words[0]);
    if (!step.Command) {
        error = "unknown command: " + EchoedText(words[0]);
        return false;
    }
    step.Values.assign(step.Command->Fields.size(), TFieldValue{});
    const std::vector<std::string_view> rest(words.begin() + 1, words.end());
    if (!rest.empty() && !ReadFields(rest, step, error)) return false;
    // Checked with the fields left out at their defaults for no image in particular; each run
    // checks again against its image's own.
    error = step.Command->Problem(step.Values, TImageFacts{});
    if (!error.empty()) error = std::string(step.Command->Name) + ": " + error;
    return error.empty();
}

bool ReadStepInputs(TRecipeStep& step, std::string& error) {
    error.clear();
    // Inputs already there are kept. A null result without an error means the command reads no
    // files, so error alone tells success from failure.
    if (!step.Inputs) step.Inputs = step.Command->ReadInputs(step.Values, error);
    if (!error.empty()) error = std::string(step.Command->Name) + ": " + error;
    return error.empty();
}

std::string StepMemoryRefusal(const TRecipeStep& step, const TFImage& image) {
    return MemoryRefusal(std::string(step.Command->Name),
                         step.Command->Need(step.Values, FactsOf(image)), MemoryBudgetBytes());
}

// Fields left out stay out of the line, so reading it back leaves them to the next image. The line
// "gamma 2.2" comes back as "gamma gamma=2.2".
std::string FormatRecipeLine(const TRecipeStep& step) {
    std::string line(step.Command->Name);
    const std::vector<TFieldRule>& fields = step.Command->Fields;
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (step.Values[i].Given())
            line += " " + std::string(fields[i].Key) + "=" + FormatValue(fields[i], step.Values[i]);
    return line;
}

// Lays the given values over a full set of defaults, so the result has a value for each default
// field even when values is shorter or empty.
TFieldValues TRecipeCommand::Resolved(const TFieldValues& values, const TImageFacts& facts) const {
    TFieldValues full = Defaults(facts);
    for (std::size_t i = 0; i < full.size() && i < values.size(); ++i)
        if (values[i].Given()) full[i] = values[i];
    return full;
}

TRecipeStep ResolvedStep(const TRecipeStep& step, const TImageFacts& facts) {
    TRecipeStep resolved = step;
    resolved.Values = step.Command->Resolved(step.Values, facts);
    return resolved;
}

std::string EchoedText(std::string_view text) {
    constexpr std::size_t Longest = 200;
    const std::size_t lineEnd = text.find_first_of("\r\n");
    // Counted in bytes. When 199 ASCII characters come before a two-byte one, only the first byte
    // of it fits: lead is 199, and 200 - 199 is less than 2, so the text shrinks to 199 bytes.
    std::string shown(text.substr(0, std::min(lineEnd, Longest)));
    if (shown.size() == text.size()) return ControlsShown(shown);
    // Cut at the start of a UTF-8 character the cut would split.
    if (const std::size_t lead = CharacterStart(shown);
        !shown.empty() && shown.size() - lead < CharacterLength(shown[lead]))
        shown.resize(lead);
    return ControlsShown(shown) + "...";
}

std::string FormatNumber(double value, TFieldKind kind) {
    std::array<char, 64> text{};
    const auto result =
        kind == TFieldKind::Single
            ? std::to_chars(text.data(), text.data() + text.size(), static_cast<float>(value))
            : std::to_chars(text.data(), text.data() + text.size(), value);
    return std::string(text.data(), result.ptr);
}

} // namespace qv
