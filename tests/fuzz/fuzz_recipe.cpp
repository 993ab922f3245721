// Any bytes as a recipe: lines split, comments and blanks skipped and each line parsed as a recipe
// file is read, but no file a line names is opened. Every step that parses writes out as a line
// of the fields it holds that reads back to the same command and values, and writes out the same
// again.
#include "Require.h"
#include "recipe/Recipe.h"

#include <string>

using qv::fuzz::Require;

namespace {

void CheckRoundTrip(const qv::TRecipeStep& step) {
    Require(step.Command != nullptr, "a parsed step has its command");
    Require(step.Values.size() == step.Command->Fields.size(), "a value for every field");
    const std::string line = qv::FormatRecipeLine(step);
    qv::TRecipeStep again;
    std::string error;
    Require(qv::ParseRecipeLine(line, again, error), "a written line parses");
    Require(again.Command == step.Command, "a written line names its command");
    Require(again.Values == step.Values, "a written line reads back to its values");
    Require(qv::FormatRecipeLine(again) == line, "a line read back writes the same");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const qv::TRecipe recipe = qv::ParseRecipe(text, "fuzz.qvr");
    Require(recipe.Ok() || recipe.Steps.empty(), "a refused recipe keeps no step");
    Require(recipe.Ok() || recipe.Error.starts_with("fuzz.qvr:"), "a refusal names the line");
    for (const qv::TRecipeStep& step : recipe.Steps) CheckRoundTrip(step);

    // The whole text as one line, line ends and '#' included.
    qv::TRecipeStep step;
    std::string error;
    if (qv::ParseRecipeLine(text, step, error))
        CheckRoundTrip(step);
    else
        Require(!error.empty(), "a refused line says why");
    return 0;
}
