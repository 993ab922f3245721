#pragma once
// Which commands are available: a pure function of the current image, the folder list, the
// selection and the clipboard. The window applies the result to its actions.
#include "view/Selection.h"

#include <set>
#include <string_view>

namespace qv {

struct TActionState {
    bool ImageEmpty = true; // no pixels
    int BPP = 0;
    bool IsGrey = false;
    bool GreyPalette = false; // 8-bit palettised whose palette is grey
    bool FolderFilesEmpty = true;
    bool HasSelection = false;
    int SelectionTool = stRectangle;
    bool ClipboardHasImage = false;
};

using TEnabledActions = std::set<std::string_view>;

// The enabled set after re-evaluating every action from its tag and the state.
TEnabledActions UpdateActions(const TActionState& state);
// Re-evaluates Line Plot, Crop to Selection and Surface Plot in place.
void UpdateSelectionActions(const TActionState& state, TEnabledActions& enabled);
// Paste is available exactly when the clipboard holds a picture.
void UpdatePasteAction(const TActionState& state, TEnabledActions& enabled);

// The actions the two routines above decide; the window re-applies only these.
constexpr std::string_view SelectionActions[] = {"acnImageLinePlot", "acnEditCrop",
                                                 "acnImageSurfacePlot"};
constexpr std::string_view PasteAction = "acnEditPaste";

} // namespace qv
