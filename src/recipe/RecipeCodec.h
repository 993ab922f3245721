#pragma once
// Processing commands as text: each command's parameter record described once, field by field
// (its recipe key, kind and allowed range), so that the command line, recipe files, the HISTORY
// cards of saved FITS files and the window's recorder read and write the same lines.
//
// A line is `name key=value ...` or, more compactly, `name v1:v2:...` with the values in field
// order. Lists (kernel weights, curve points) are comma-separated; choices are written by name.
// File names are written in double quotes (a backslash before a quote or a backslash inside
// them), so names with blanks, ':' or '=' read back whole. A field a line leaves out holds no value
// until the step meets an image: it then takes the value the command's dialog starts with on that
// image (Defaults), so a bare `ddp` develops each frame from its own data maximum, as the dialog
// would. Writing gives the key=value form of the fields held, whose numbers read back to the same
// record.
#include "adjust/PlaneProcess.h"
#include "core/Progress.h"
#include "core/fimage.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// One field's value: a single number, or the entries of a list. Choices and flags are numbers too
// (the choice's index, 0 or 1). A file name is the text alone.
// A value with neither numbers nor text is a field left out (an empty file name means the same:
// the frame is not used, as when it is left out).
struct TFieldValue : std::vector<double> {
    using std::vector<double>::vector;
    std::string Text; // Path
    bool Given() const { return !empty() || !Text.empty(); }
    bool operator==(const TFieldValue&) const = default;
};
using TFieldValues = std::vector<TFieldValue>;

enum class TFieldKind { Integer, Real, Single, Flag, Choice, List, Path };

// What a step reads besides the image (calibration frames): read once for a run and shared,
// read-only, by the files in flight.
struct TStepInputs {
    virtual ~TStepInputs() = default;
};

struct TFieldRule {
    std::string_view Key;
    TFieldKind Kind = TFieldKind::Real;
    double Low = 0;  // Integer, Real, Single, each List entry
    double High = 0;
    std::vector<std::string_view> Choices{}; // Choice: the names, by index
    int Count = 0;  // List: entries needed (0: any number)
    int Step = 1;   // List: the count must be a multiple of this (pairs of curve points)
    TFieldKind EntryKind = TFieldKind::Real; // List: how each entry is written
};

class TPlaneStore;

// What a step's run has besides its record and the image.
struct TRunContext {
    const TStepInputs* Inputs = nullptr; // as the command's ReadInputs gave them
    TPlaneStore* Planes = nullptr;       // working planes to fill again; null: fresh ones
    std::string Error;                   // why the run failed, when it can say
};

// A command as the batch program runs it.
class TRecipeCommand {
public:
    virtual ~TRecipeCommand() = default;
    std::string_view Name;   // the recipe name: "levels"
    std::string_view Action; // the window's action: "acnProcessLevels"
    std::vector<TFieldRule> Fields;
    // Colour images only (the window's command is disabled for grey).
    bool ColourOnly = false;
    // Grey images only.
    bool GreyOnly = false;

    // Every field as the command's dialog starts on an image of these facts: one source, which
    // the dialog reads too, so a bare line and the untouched dialog do the same.
    virtual TFieldValues Defaults(const TImageFacts& facts) const = 0;
    // The values with each field left out taken from Defaults(facts).
    TFieldValues Resolved(const TFieldValues& values, const TImageFacts& facts) const;
    // What is wrong with the record as a whole (fields checked alone already), the fields left
    // out at their defaults for an image of these facts; empty when none.
    virtual std::string Problem(const TFieldValues& values, const TImageFacts& facts) const = 0;
    // Reads the files the command needs besides the image; null when it needs none, or (with
    // error set) when they cannot be read.
    virtual std::shared_ptr<const TStepInputs> ReadInputs(const TFieldValues& values,
                                                          std::string& error) const = 0;
    // The command over the image, as the window's worker runs it, with the result written back
    // and the display range recomputed. False when cancelled, without memory or when the image
    // does not suit the inputs: the image is then as it was, and context.Error may say why.
    virtual bool Run(const TFieldValues& values, TFImage& image, const TProgress& progress,
                     TRunContext& context) const = 0;
    // The memory Run takes over an image of these facts beyond the image and the step's inputs
    // (working planes, the command's own buffers, a new image of another size), found before
    // anything is allocated.
    virtual std::size_t Need(const TFieldValues& values, const TImageFacts& facts) const = 0;
};

// A parsed line: the command, a value for every field (empty for a field left out), and once
// read the step's inputs.
struct TRecipeStep {
    const TRecipeCommand* Command = nullptr;
    TFieldValues Values;
    std::shared_ptr<const TStepInputs> Inputs{};
};

// Reads the step's inputs unless it has them; false with error set when they cannot be read.
bool ReadStepInputs(TRecipeStep& step, std::string& error);

// Why the step cannot run over the image in the memory there is now: "<name> needs 2.1 GB of
// memory, but only 1.5 GB are available."; empty when it fits.
std::string StepMemoryRefusal(const TRecipeStep& step, const TFImage& image);

// The command of that recipe name, or null.
const TRecipeCommand* FindRecipeCommand(std::string_view name);
// Every command, in the order of the Process and Image menus.
const std::vector<std::unique_ptr<TRecipeCommand>>& RecipeCommands();

// Reads one line (no comment, not blank). On failure returns false with what is wrong in error.
bool ParseRecipeLine(std::string_view line, TRecipeStep& step, std::string& error);
// The key=value line of a step: every field it holds, in field order.
std::string FormatRecipeLine(const TRecipeStep& step);
// The step as it runs on an image of these facts: every field held, those left out at their
// defaults for the image.
TRecipeStep ResolvedStep(const TRecipeStep& step, const TImageFacts& facts);

// Text from a line as a message shows it: the first line alone, cut at 200 characters ("..."
// after the cut), control characters as '?', so that a long or binary value cannot flood the
// terminal.
std::string EchoedText(std::string_view text);

// A number as the shortest text that reads back to it (in single precision for Single fields).
std::string FormatNumber(double value, TFieldKind kind);

} // namespace qv
