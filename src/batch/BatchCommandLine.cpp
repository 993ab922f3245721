/*
 * Reads the arguments in one pass from left to right into the steps, output folder, inputs and
 * error of a run. Recipe files and single commands append to the same step list, so their order on
 * the line is the order of processing. A command is rebuilt as recipe text and goes through the
 * recipe parser. The first error or --help ends the pass; whether steps, folder and inputs are all
 * there is checked only after it.
 */
#include "BatchCommandLine.h"

#include "recipe/Recipe.h"

namespace qv {

namespace {

// A command given as --name [values]: its recipe line, or an error.
bool ReadCommand(const std::vector<std::string>& arguments, std::size_t& i,
                 TBatchCommandLine& line) {
    // The caller has already matched the leading "--", so cutting two characters is in range:
    // "--gamma" gives "gamma".
    const std::string name = arguments[i].substr(2);
    const TRecipeCommand* command = FindRecipeCommand(name);
    if (!command) {
        line.Error = "unknown option or command: " + EchoedText(arguments[i]);
        return false;
    }
    std::string text = name;
    if (!command->Fields.empty()) {
        // Moves i onto the values, so the caller's loop goes on after them. With the command last
        // of 5 arguments, i goes from 4 to 5 and the error names arguments[4]. The values are
        // taken whole, even when they start with '-'.
        if (++i == arguments.size()) {
            line.Error = EchoedText(arguments[i - 1]) + " needs its values";
            return false;
        }
        text += " " + arguments[i];
    }
    TRecipeStep step;
    std::string error;
    // The step's inputs are read only once the text has parsed, and a failure of either is
    // reported here, before the step joins the list.
    if (!ParseRecipeLine(text, step, error) || !ReadStepInputs(step, error)) {
        line.Error = "--" + name + ": " + error;
        return false;
    }
    line.Options.Steps.push_back(std::move(step));
    return true;
}

} // namespace

TBatchCommandLine ReadBatchCommandLine(const std::vector<std::string>& arguments) {
    TBatchCommandLine line;
    bool options = true;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        // Worked out before the branches, so that a missing value is caught ahead of both places
        // that read arguments[++i].
        const bool takesValue = argument == "-o" || argument == "--output" || argument == "--recipe";
        if (!options) {
            line.Inputs.push_back(argument);
        } else if (argument == "--") {
            options = false; // the names after it may start with '-'
        } else if (argument == "--help" || argument == "-h") {
            // Returns with Error empty and perhaps no steps or folder, so a caller has to look at
            // Help before relying on the rest.
            line.Help = true;
            return line;
        } else if (takesValue && !hasValue) {
            line.Error = argument + (argument == "--recipe" ? " needs a file" : " needs a folder");
            return line;
        } else if (argument == "-o" || argument == "--output") {
            line.Options.OutputFolder = arguments[++i];
        } else if (argument == "--recipe") {
            const TRecipe recipe = ReadRecipeFile(arguments[++i]);
            if (!recipe.Ok()) {
                line.Error = recipe.Error;
                return line;
            }
            line.Options.Steps.insert(line.Options.Steps.end(), recipe.Steps.begin(),
                                      recipe.Steps.end());
        } else if (argument == "--one-file-at-a-time") {
            line.Options.FilesInParallel = false;
        } else if (argument.rfind("--", 0) == 0) {
            // Has to come after the known options and the bare "--", which share the prefix. A
            // name with a single dash that is no option, such as "-x", falls through to the
            // inputs.
            if (!ReadCommand(arguments, i, line)) return line;
        } else {
            line.Inputs.push_back(argument);
        }
    }
    if (line.Options.Steps.empty())
        line.Error = "no commands: give --recipe <file> or commands such as --gamma 0.8";
    else if (line.Options.OutputFolder.empty())
        line.Error = "no output folder: give -o <folder>";
    else if (line.Inputs.empty())
        line.Error = "no input files";
    return line;
}

std::string BatchUsage() {
    std::string text =
        "Usage: quorvel-batch [--recipe FILE] [--COMMAND VALUES ...] -o FOLDER FILE|FOLDER|PATTERN...\n"
        "Applies the commands, in order, to each file (FITS or raster) and saves the result\n"
        "under the same name in FOLDER (a tile-compressed x.fits.fz or x.fz as x.fits). A folder\n"
        "stands for the image files directly in it; a quoted pattern (\"night/*.fits\") is\n"
        "expanded by the program. Every argument after -- names a file.\n"
        "  --one-file-at-a-time  one file in flight, each command on every core\n"
        "Values: key=value pairs in one argument (--levels \"in-min=1000 in-max=60000\") or the\n"
        "values in order, separated by colons (--levels 1000:60000:0:65535).\n"
        "Commands and their fields, in order:\n";
    // Listed from the same command table the recipe code offers, so a command added there shows up
    // here without an edit.
    for (const auto& command : RecipeCommands()) {
        text += "  --" + std::string(command->Name);
        for (const TFieldRule& field : command->Fields) text += " " + std::string(field.Key);
        text += "\n";
    }
    return text;
}

} // namespace qv
