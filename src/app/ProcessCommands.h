#pragma once
// The processing commands that work through a dialog, as data: each line names the command's
// action and makes its dialog. The main window makes every dialog once, at start, and shows it
// modally whenever its action fires, so a new command brings its own files and one line here.
#include <span>
#include <string>
#include <string_view>

class QDialog;
class QWidget;

namespace qv {

class IAdjustHost;
class TfrmDisplayMode;

// What a command's dialog is made with.
struct TProcessDialogContext {
    IAdjustHost& Host;            // the main window as the commands see it
    QWidget* Parent;              // owns the dialog
    TfrmDisplayMode& DisplayMode; // for commands that re-apply the display range when done
};

struct TProcessCommand {
    std::string_view Action; // acnProcessGamma ...
    QDialog* (*MakeDialog)(const TProcessDialogContext& context);
    // The recipe line of the parameters in the dialog's controls (RecipeCodec.h), for the image's
    // HISTORY and the recorder once the dialog has applied them; null for a command that no
    // recipe line describes.
    std::string (*RecipeLine)(const QDialog* dialog, std::string_view action);
};

// Every such command, in the order the main window makes their dialogs.
std::span<const TProcessCommand> ProcessCommands();

} // namespace qv
