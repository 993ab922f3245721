/*
 * Works out the set of available command names from a snapshot of the window's state.
 * UpdateActions first adds commands by their table tags, then corrects the few that tags alone
 * cannot decide: next and previous, paste, and the three selection commands. The corrections come
 * last because they remove names the tags have let in.
 */
#include "ActionEnabler.h"

#include "CommandTable.h"

#include <initializer_list>

namespace qv {
namespace {

void EnableTags(TEnabledActions& enabled, std::initializer_list<int> tags) {
    for (const TCommand& c : Commands())
        for (int tag : tags)
            if (c.Tag == tag) enabled.insert(c.Name);
}

bool IsProcessingDepth(const TActionState& s) {
    return s.IsGrey ? (s.BPP == 16 || s.BPP == 32) : (s.BPP == 24 || s.BPP == 48);
}

} // namespace

TEnabledActions UpdateActions(const TActionState& s) {
    TEnabledActions enabled;
    EnableTags(enabled, {tagAlways});
    // Paste follows the clipboard with no image too: enabling it by its tag alone would offer a
    // paste of nothing.
    UpdatePasteAction(s, enabled);
    if (s.ImageEmpty) return enabled;

    const int bpp = s.BPP;
    // A 16- or 32-bit image counts here only when it is not grey; the grey kinds are handled below
    // with the processing tags.
    if (bpp == 1 || bpp == 4 || bpp == 8 || bpp == 15 || ((bpp == 16 || bpp == 32) && !s.IsGrey) ||
        bpp == 96)
        EnableTags(enabled, {tagAnyImage, tagAlways});
    if (bpp == 8 && !s.IsGrey) EnableTags(enabled, {tagPalette8});
    if (bpp == 8 && !s.IsGrey && s.GreyPalette) EnableTags(enabled, {tagGrey8});
    if ((bpp == 24 || bpp == 48) && !s.IsGrey)
        EnableTags(enabled, {tagAnyImage, tagColour, tagProcessing, tagAlways});
    if ((bpp == 16 || bpp == 32) && s.IsGrey)
        EnableTags(enabled, {tagAnyImage, tagGrey, tagProcessing, tagAlways});
    // Both names carry tagAnyImage, so they have just been added and must be taken out again.
    if (s.FolderFilesEmpty) {
        enabled.erase("acnImageNext");
        enabled.erase("acnImagePrevious");
    }
    // Needed a second time: paste is tagged tagAlways, so the calls above put it back even with no
    // picture on the clipboard.
    UpdatePasteAction(s, enabled);
    UpdateSelectionActions(s, enabled);
    return enabled;
}

// Clears all three names before adding any, so a set left from an earlier selection is corrected
// too and the call can be repeated.
void UpdateSelectionActions(const TActionState& s, TEnabledActions& enabled) {
    for (std::string_view name : SelectionActions)
        enabled.erase(name);
    if (s.ImageEmpty || !IsProcessingDepth(s) || !s.HasSelection) return;
    if (s.SelectionTool == stRectangle) {
        enabled.insert("acnEditCrop");
        enabled.insert("acnImageSurfacePlot");
    } else if (s.SelectionTool == stHorzLine || s.SelectionTool == stVertLine ||
               s.SelectionTool == stFreeLine) {
        enabled.insert("acnImageLinePlot");
    }
}

void UpdatePasteAction(const TActionState& s, TEnabledActions& enabled) {
    if (s.ClipboardHasImage)
        enabled.insert(PasteAction);
    else
        enabled.erase(PasteAction);
}

} // namespace qv
