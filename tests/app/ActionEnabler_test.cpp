/*
 * Checks which actions are enabled for a given program state. Each test fills a TActionState,
 * mostly through Image, passes it to UpdateActions and examines the returned set of action names.
 * Some tests compare the whole set with one gathered from the command table by tag, so a surplus
 * name fails as much as an absent one; others ask for single names through IsOn. UpdatePasteAction
 * and UpdateSelectionActions instead amend a set that already exists, and are held to the same
 * answers as the full update.
 */
#include "app/ActionEnabler.h"
#include "app/CommandTable.h"

#include <gtest/gtest.h>
#include <initializer_list>

using namespace qv;

namespace {

// A loaded image with other files in its folder. The clipboard, selection and palette fields keep
// their defaults, so a test that depends on them sets them itself.
TActionState Image(int bpp, bool grey) {
    TActionState s;
    s.ImageEmpty = false;
    s.BPP = bpp;
    s.IsGrey = grey;
    s.FolderFilesEmpty = false;
    return s;
}

// Every action carrying one of the tags.
TEnabledActions ByTags(std::initializer_list<int> tags) {
    TEnabledActions names;
    for (const TCommand& c : Commands())
        for (int tag : tags)
            if (c.Tag == tag) names.insert(c.Name);
    return names;
}

// The set is passed by value, so the erasing works on a copy and the caller's set stays whole.
TEnabledActions Without(TEnabledActions names, std::initializer_list<std::string_view> out) {
    for (auto n : out)
        names.erase(n);
    return names;
}

bool IsOn(const TEnabledActions& e, std::string_view name) {
    return e.count(name) != 0;
}

} // namespace

TEST(ActionEnabler, WithNoImageOnlyTheCommandsThatNeedNoneAreAvailable) {
    const TEnabledActions e = UpdateActions(TActionState{});
    for (auto n :
         {"acnFileOpen", "acnFileSelectSource", "acnFileAcquire", "acnFileExit", "acnHelpContents",
          "acnHelpAbout", "acnProcessAlignStack", "acnProcessRGBCombine", "acnProcessLRGBCombine"})
        EXPECT_TRUE(IsOn(e, n)) << n;
    // Paste carries tagAlways but also needs an image on the clipboard, which the default state
    // lacks, so it is taken out of the expected set.
    EXPECT_EQ(e, Without(ByTags({tagAlways}), {"acnEditPaste"}));
    for (const TCommand& c : Commands()) {
        // The comparison above would accept an Image menu command tagged tagAlways, as it would
        // appear on both sides; this loop would not.
        if (c.Menu == "&Image") {
            EXPECT_FALSE(IsOn(e, c.Name)) << c.Name;
        }
    }
}

TEST(ActionEnabler, EachKindEnablesItsTags) {
    struct Case {
        int BPP;
        bool Grey;
        std::initializer_list<int> Tags;
    };
    // Depth alone does not settle the kind: 16 and 32 bits occur both with and without Grey, and
    // only the grey ones gain tagGrey and tagProcessing.
    const Case cases[] = {
        {1, false, {tagAnyImage, tagAlways}},
        {4, false, {tagAnyImage, tagAlways}},
        {8, false, {tagAnyImage, tagAlways, tagPalette8}},
        {15, false, {tagAnyImage, tagAlways}},
        {16, false, {tagAnyImage, tagAlways}},
        {32, false, {tagAnyImage, tagAlways}}, // RGBA32
        {96, false, {tagAnyImage, tagAlways}}, // RGBF96
        {24, false, {tagAnyImage, tagColour, tagProcessing, tagAlways}},
        {48, false, {tagAnyImage, tagColour, tagProcessing, tagAlways}},
        {16, true, {tagAnyImage, tagGrey, tagProcessing, tagAlways}},
        {32, true, {tagAnyImage, tagGrey, tagProcessing, tagAlways}},
    };
    for (const Case& c : cases) {
        TActionState s = Image(c.BPP, c.Grey);
        // Without this, Paste would be absent from the result while ByTags still lists it through
        // tagAlways, and every case would fail.
        s.ClipboardHasImage = true;
        EXPECT_EQ(UpdateActions(s), ByTags(c.Tags)) << c.BPP << (c.Grey ? " grey" : "");
    }
}

// Names are written out here rather than gathered by tag, so a command given the wrong tag in the
// table shows up.
TEST(ActionEnabler, NamedCommandsOfTheCommonKinds) {
    const TEnabledActions pal = UpdateActions(Image(8, false));
    for (auto n :
         {"acnImageEditPal", "acnFileSave", "acnEditCopy", "acnViewZoomIn", "acnViewDisplayMode"})
        EXPECT_TRUE(IsOn(pal, n)) << n;
    for (auto n : {"acnProcessLevels", "acnImageStatistics", "acnFilePrint", "acnViewEXIF"})
        EXPECT_FALSE(IsOn(pal, n)) << n;

    const TEnabledActions rgb = UpdateActions(Image(24, false));
    for (auto n : {"acnViewEXIF", "acnViewIPTC", "acnProcessHSI", "acnProcessColBalance",
                   "acnImageConvert32bit"})
        EXPECT_TRUE(IsOn(rgb, n)) << n;
    for (auto n : {"acnViewFITSHeader", "acnImageCalibrate", "acnImagePhotometry",
                   "acnImageConvertRGB", "acnImageConvertRGB48", "acnImageEditPal"})
        EXPECT_FALSE(IsOn(rgb, n)) << n;

    const TEnabledActions grey = UpdateActions(Image(16, true));
    for (auto n : {"acnViewFITSHeader", "acnImageCalibrate", "acnImagePhotometry",
                   "acnImageConvertRGB", "acnImageConvertRGB48"})
        EXPECT_TRUE(IsOn(grey, n)) << n;
    for (auto n : {"acnViewEXIF", "acnViewIPTC", "acnProcessColBalance"})
        EXPECT_FALSE(IsOn(grey, n)) << n;
}

TEST(ActionEnabler, NextAndPreviousNeedFolderFilesUndoNeverComesBack) {
    TActionState s = Image(24, false);
    s.FolderFilesEmpty = true;
    const TEnabledActions e = UpdateActions(s);
    EXPECT_FALSE(IsOn(e, "acnImageNext"));
    EXPECT_FALSE(IsOn(e, "acnImagePrevious"));
    // Statistics stays on, which shows that the empty folder list turns off Next and Previous and
    // not the image commands as a whole.
    EXPECT_TRUE(IsOn(e, "acnImageStatistics"));
    EXPECT_FALSE(IsOn(e, "acnEditUndo"));
}

TEST(ActionEnabler, PasteFollowsTheClipboardWithAndWithoutImage) {
    // The clipboard alone decides: the answers are the same whether or not an image is loaded.
    for (bool empty : {true, false}) {
        TActionState s = Image(24, false);
        s.ImageEmpty = empty;
        s.ClipboardHasImage = false;
        EXPECT_FALSE(IsOn(UpdateActions(s), "acnEditPaste"));
        s.ClipboardHasImage = true;
        TEnabledActions e = UpdateActions(s);
        EXPECT_TRUE(IsOn(e, "acnEditPaste"));
        s.ClipboardHasImage = false;
        // The set still holds Paste from the full update, so the partial update has to remove it.
        UpdatePasteAction(s, e);
        EXPECT_FALSE(IsOn(e, "acnEditPaste"));
    }
}

TEST(ActionEnabler, SelectionCommandsFollowTheToolAndTheKind) {
    struct Case {
        int BPP;
        bool Grey;
        bool HasSelection;
        int Tool;
        bool Crop, Surface, Line;
    };
    // With a selection on a processing kind, a rectangle gives Crop and the surface plot, a line
    // tool gives the line plot, and the photometry tool gives none of them.
    const Case cases[] = {
        {32, true, true, stRectangle, true, true, false},
        {32, true, true, stHorzLine, false, false, true},
        {16, true, true, stVertLine, false, false, true},
        {24, false, true, stFreeLine, false, false, true},
        {48, false, true, stRectangle, true, true, false},
        {24, false, false, stRectangle, false, false, false},
        {24, false, true, stPhotometry, false, false, false},
        {8, false, true, stRectangle, false, false, false},
        {32, false, true, stRectangle, false, false, false}, // RGBA32 is no processing kind
    };
    for (const Case& c : cases) {
        TActionState s = Image(c.BPP, c.Grey);
        s.HasSelection = c.HasSelection;
        s.SelectionTool = c.Tool;
        const TEnabledActions full = UpdateActions(s);
        // All three names start enabled, so each false expectation requires UpdateSelectionActions
        // to take that name out.
        TEnabledActions partial = {"acnEditCrop", "acnImageLinePlot", "acnImageSurfacePlot"};
        UpdateSelectionActions(s, partial);
        for (const TEnabledActions& e : {full, partial}) {
            EXPECT_EQ(IsOn(e, "acnEditCrop"), c.Crop) << c.BPP << " tool " << c.Tool;
            EXPECT_EQ(IsOn(e, "acnImageSurfacePlot"), c.Surface) << c.BPP << " tool " << c.Tool;
            EXPECT_EQ(IsOn(e, "acnImageLinePlot"), c.Line) << c.BPP << " tool " << c.Tool;
        }
    }
}

TEST(ActionEnabler, SixteenBitGreyConversionNeedsAnEightBitGreyPalette) {
    struct Case {
        int BPP;
        bool GreyPalette;
        bool Offered;
    };
    // Both conditions must hold: a grey palette at 4 or 24 bits offers nothing, nor does an 8-bit
    // image whose palette is not grey.
    const Case cases[] = {{8, true, true}, {8, false, false}, {4, true, false}, {24, true, false}};
    for (const Case& c : cases) {
        TActionState s = Image(c.BPP, false);
        s.GreyPalette = c.GreyPalette;
        EXPECT_EQ(IsOn(UpdateActions(s), "acnImageConvertGrey16"), c.Offered) << c.BPP;
    }
}
