/*
 * Turns recipe text into a list of steps, or into one error and no steps. Both text readers run
 * the same line loop and differ only in whether the files a step needs are read too; the file
 * reader checks the name, loads the text and hands it on.
 */
#include "Recipe.h"

#include "core/fileio.h"

#include <cerrno>
#include <fstream>
#include <sstream>
#include <system_error>

namespace qv {

// Every line that is not blank or a comment parsed, and with readInputs the files it needs read.
static TRecipe ReadLines(const std::string& text, const std::string& source, bool readInputs) {
    TRecipe recipe;
    std::istringstream lines(text);
    std::string line;
    // The number counts blank and comment lines too, so messages match the line in an editor.
    for (int number = 1; std::getline(lines, line); ++number) {
        const std::size_t comment = line.find('#');
        if (comment != std::string::npos) line.erase(comment);
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        TRecipeStep step;
        std::string error;
        // Inputs are read only once the line has parsed, because reading them needs the command
        // and its values.
        if (!ParseRecipeLine(line, step, error) || (readInputs && !ReadStepInputs(step, error))) {
            recipe.Steps.clear();
            recipe.Error = source + ":" + std::to_string(number) + ": " + error;
            return recipe;
        }
        recipe.Steps.push_back(std::move(step));
    }
    return recipe;
}

TRecipe ReadRecipe(const std::string& text, const std::string& source) {
    return ReadLines(text, source, true);
}

TRecipe ParseRecipe(const std::string& text, const std::string& source) {
    return ReadLines(text, source, false);
}

TRecipe ReadRecipeFile(const std::string& fileName) {
    const auto refused = [&](const std::string& reason) {
        return TRecipe{{}, fileName + " cannot be read: " + reason};
    };
    if (const std::string reason = UnreadableFileReason(fileName); !reason.empty())
        return refused(reason);
    // Cleared so that an older error is not reported as the reason this open failed.
    errno = 0;
    std::ifstream file(fileName, std::ios::binary);
    if (!file)
        return refused(errno ? std::generic_category().message(errno) : "it cannot be opened");
    std::ostringstream text;
    text << file.rdbuf();
    return ReadRecipe(text.str(), fileName);
}

// The first line starts with #, so reading the text back skips it.
std::string RecipeText(const std::vector<std::string>& lines) {
    std::string text = "# Quorvel Image recipe: one command per line\n";
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

} // namespace qv
