#pragma once
// Recipe files: one command per line as RecipeCodec.h reads it, `#` starting a comment, blank
// lines ignored. A file with any bad line is refused whole, with the first fault as
// "<file>:<line>: <what is wrong>", so nothing is processed by half a recipe. The files a step
// reads besides the image (calibration frames) are read with the recipe, once for all its images.
#include "RecipeCodec.h"

#include <string>
#include <vector>

namespace qv {

struct TRecipe {
    std::vector<TRecipeStep> Steps;
    std::string Error; // empty when every line was read
    bool Ok() const { return Error.empty(); }
};

// The recipe in text; source names it in messages.
TRecipe ReadRecipe(const std::string& text, const std::string& source);
// The recipe in text with its lines checked but no file they name read: steps without inputs.
TRecipe ParseRecipe(const std::string& text, const std::string& source);
// The recipe in a file; "<file> cannot be read: <reason>" when it is no regular file (a folder,
// a FIFO: never opened) or cannot be opened.
TRecipe ReadRecipeFile(const std::string& fileName);
// A recipe's text: a comment line, then one full line per step.
std::string RecipeText(const std::vector<std::string>& lines);

} // namespace qv
