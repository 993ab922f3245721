/*
 * Holds the commands, the menu captions and the tool bar order as constant tables and hands them
 * out as read-only views. A command's name is the key that ties everything together: the tool bar
 * list refers to commands by it, FindCommand searches for it, and the enabling rule collects these
 * names into its set. Commands are grouped by menu in the order of the menu list, and those
 * sharing a submenu stand next to each other. Since the tables are constants made of literals, the
 * views and names taken from them stay valid for the whole run.
 */
#include "CommandTable.h"

#include <array>

namespace qv {
namespace {

// Each caption is written once here and used both in the menu list and in the Menu field of the
// commands, so the two texts match exactly. The ampersand is part of the value: code that compares
// captions must look for "&File", not "File". The marked letters F, E, V, I, P and H all differ,
// and a further menu needs a letter of its own to keep its keyboard access unambiguous.
constexpr std::string_view mFile = "&File", mEdit = "&Edit", mView = "&View", mImage = "&Image",
                           mProcess = "&Process", mHelp = "&Help";
// Submenu captions have no list of their own; they are found only through the Submenu field of the
// commands that use them. Each belongs to a single menu: acquiring to File, the selection tools to
// Edit, metadata to View and the conversions to Image. Commands that should share a submenu must
// use the same constant, because a text differing by one character would name another submenu.
constexpr std::string_view sAcquire = "Ac&quire Image", sTools = "Selection Tools",
                           sMetadata = "&Metadata", sConvert = "Convert Data Type";

// The order here is the order MenuCaptions reports. Adding a menu takes both a constant above and
// an entry in this list; with the constant alone, commands could name a menu that MenuCaptions
// never returns. The array's size follows from its entries, so no count has to be changed.
constexpr std::array MenuList = {mFile, mEdit, mView, mImage, mProcess, mHelp};

// clang-format off
constexpr std::array CommandList = std::to_array<TCommand>({
    {"acnFileOpen", "&Open...", "Ctrl+O", tagAlways, "Open", "Open a file", mFile, ""},
    {"acnFileSave", "&Save", "Ctrl+S", tagAnyImage, "Save", "Save this image", mFile, ""},
    {"acnFileSaveAs", "Save &As...", "", tagAnyImage, "Save As", "Save this image with a different name", mFile, ""},
    {"acnFileSaveRecipe", "Save Reci&pe...", "", tagProcessing, "Save Recipe", "Save the commands applied to this image as a recipe for quorvel-batch", mFile, ""},
    {"acnFileSelectSource", "S&elect Source...", "", tagAlways, "Select Source", "Select scanner or TWAIN source", mFile, sAcquire},
    {"acnFileAcquire", "A&cquire...", "", tagAlways, "Acquire", "Acquire an image from scanner or other TWAIN device", mFile, sAcquire},
    {"acnFilePrint", "&Print...", "Ctrl+P", tagProcessing, "Print", "Print this image", mFile, ""},
    {"acnFileProperties", "Propert&ies...", "", tagAnyImage, "Properties", "File properties", mFile, ""},
    {"acnFileExit", "E&xit", "", tagAlways, "Exit", "Exit this application", mFile, ""},

    {"acnEditUndo", "&Undo", "Ctrl+Z", tagUndo, "Undo", "Undo the last action", mEdit, ""},
    {"acnEditCopy", "&Copy", "Ctrl+C", tagAnyImage, "Copy", "Copy to the clipboard", mEdit, ""},
    {"acnEditPaste", "&Paste", "Ctrl+V", tagAlways, "Paste", "Paste from the clipboard", mEdit, ""},
    {"acnEditClearClipboard", "C&lear Clipboard", "", tagAnyImage, "Clear Clipboard", "Clear the contents of the clipboard", mEdit, ""},
    {"acnEditCrop", "Crop to Selection", "", tagSelection, "Crop", "Crop the image to the selected area", mEdit, ""},
    {"acnEditSelectRect", "Rectangle", "", tagProcessing, "Rectangle Selection", "", mEdit, sTools},
    {"acnEditSelectHorzLine", "Horizontal Line", "", tagProcessing, "Horizontal Line Selection", "", mEdit, sTools},
    {"acnEditSelectVertLine", "Vertical Line", "", tagProcessing, "Vertical Line Selection", "", mEdit, sTools},
    {"acnEditSelectFreeLine", "Free Line", "", tagProcessing, "Free Line Selection", "", mEdit, sTools},

    {"acnViewZoomIn", "Zoom &In", "Num++; +; Ctrl++; Ctrl+=", tagAnyImage, "Zoom In", "Zoom in", mView, ""},
    {"acnViewZoomOut", "Zoom &Out", "Num+-; -; Ctrl+-", tagAnyImage, "Zoom Out", "Zoom out", mView, ""},
    {"acnViewZoomCustom", "O&ther Zoom Level...", "", tagAnyImage, "Other Zoom Level", "Set a custom zoom level", mView, ""},
    {"acnViewFitToWindow", "&Fit to Window", "F7; Ctrl+0", tagAnyImage, "Fit to Window", "Fit the image to the size of the window", mView, ""},
    {"acnViewZoom1", "1 : 16 (6.25%)", "", tagAnyImage, "", "", mView, ""},
    {"acnViewZoom2", "1 : 8 (12.5%)", "", tagAnyImage, "", "", mView, ""},
    {"acnViewZoom3", "1 : 4 (25%)", "", tagAnyImage, "", "", mView, ""},
    {"acnViewZoom4", "1 : 2 (50%)", "", tagAnyImage, "", "", mView, ""},
    {"acnViewZoom5", "1 : 1 (100%)", "", tagAnyImage, "", "", mView, ""},
    {"acnViewZoom6", "2 : 1 (200%)", "", tagAnyImage, "", "", mView, ""},
    {"acnViewZoom7", "4 : 1 (400%)", "", tagAnyImage, "", "", mView, ""},
    {"acnViewZoom8", "8 : 1 (800%)", "", tagAnyImage, "", "", mView, ""},
    {"acnViewZoom9", "16 : 1 (1600%)", "", tagAnyImage, "", "", mView, ""},
    {"acnViewEXIF", "&EXIF Information...", "", tagColour, "EXIF Information", "View the EXIF information for this image", mView, sMetadata},
    {"acnViewIPTC", "&IPTC Information...", "", tagColour, "IPTC Information", "View IPTC  information about this image", mView, sMetadata},
    {"acnViewFITSHeader", "&FITS Header...", "", tagGrey, "FITS Header", "View the FITS header for this image", mView, sMetadata},
    {"acnViewDisplayMode", "&Display Mode...", "", tagAnyImage, "Display Mode", "Change the display mode for gray scale images", mView, ""},
    {"acnViewMagGlass", "Magnifying Glass...", "", tagAnyImage, "Magnifying Glass", "Show the magnifying glass window", mView, ""},
    {"acnViewPhotResults", "Photometry Results...", "", tagAnyImage, "Photometry Results", "Show the Photometry Results window", mView, ""},
    {"acnViewPhotometryReport", "Photometry Report...", "", tagAnyImage, "Photometry Report", "Show the Photometry Report window", mView, ""},

    {"acnImageNext", "&Next", "F2", tagAnyImage, "Next", "Show the next image", mImage, ""},
    {"acnImagePrevious", "&Previous", "F3", tagAnyImage, "Previous", "Show the previous image", mImage, ""},
    {"acnImageStatistics", "&Statistics...", "F5", tagProcessing, "Statistics", "Show statistics for this image", mImage, ""},
    {"acnImageHistogram", "&Histogram...", "F6", tagProcessing, "Histogram", "Show the histogram for this image", mImage, ""},
    {"acnImageLinePlot", "Line Plot...", "", tagSelection, "Line Plot", "Create a chart of a row or column", mImage, ""},
    {"acnImageSurfacePlot", "Surface Plot...", "", tagSelection, "Surface Plot", "Produce a 3D plot of the image", mImage, ""},
    {"acnImageCalibrate", "Calibrate...", "", tagGrey, "Calibrate", "Calibrate the image using dark, flat and thermal frames", mImage, ""},
    {"acnImagePhotometry", "Ph&otometry...", "", tagGrey, "Photometry", "Perform photometry on this image", mImage, ""},
    {"acnImageResize", "&Resize...", "", tagProcessing, "Resize", "Resize the image", mImage, ""},
    {"acnImageRotate", "Rotate...", "", tagProcessing, "Rotate", "Rotate the image", mImage, ""},
    {"acnImageFlipHorz", "Flip Hori&zontal", "", tagProcessing, "Flip Horizontal", "Flip the image from left to right", mImage, ""},
    {"acnImageFlipVert", "Flip &Vertical", "", tagProcessing, "Flip Vertical", "Flip the image from top to bottom", mImage, ""},
    {"acnImageEditPal", "Edit &Palette...", "", tagPalette8, "Edit Palette", "Edit the palette for this image", mImage, ""},
    {"acnImageConvert32bit", "Convert to 32-bit Floating-Point Grayscale", "", tagColour, "Convert to 32-bit", "Convert to a 32-bit floating-point grayscale image", mImage, sConvert},
    {"acnImageConvertRGB", "Convert to 24-bit RGB", "", tagGrey, "Convert to 24-bit RGB", "Convert to a 24-bit RGB (color) image", mImage, sConvert},
    {"acnImageConvertRGB48", "Convert to 48-bit RGB", "", tagGrey, "Convert to 48-bit RGB", "Convert to a 48-bit RGB (color) image", mImage, sConvert},
    {"acnImageConvertGrey16", "Convert to 16-bit Grayscale", "", tagGrey8, "Convert to 16-bit", "Convert to a 16-bit grayscale image", mImage, sConvert},

    {"acnProcessBriCon", "&Brightness and Contrast...", "Ctrl+B", tagProcessing, "Brightness and Contrast", "Adjust image brightness and contrast", mProcess, ""},
    {"acnProcessGamma", "&Gamma...", "Ctrl+G", tagProcessing, "Gamma", "Adjust image gamma", mProcess, ""},
    {"acnProcessLevels", "Le&vels...", "Ctrl+E", tagProcessing, "Levels", "Adjust image levels", mProcess, ""},
    {"acnProcessCurves", "Curve&s...", "Ctrl+R", tagProcessing, "Curves", "Adjust image curves", mProcess, ""},
    {"acnProcessDDP", "Digital Development Process...", "", tagProcessing, "DDP", "Apply digital development process", mProcess, ""},
    {"acnProcessHistEq", "Histogram Equalization...", "", tagProcessing, "Histogram Equalization", "Equalize the image's histogram", mProcess, ""},
    {"acnProcessHSI", "Hue, Sa&turation and Lightness...", "Ctrl+H", tagColour, "Hue, Saturation and Lightness", "Adjust the hue, saturation and lightness", mProcess, ""},
    {"acnProcessColBalance", "Color Balance...", "", tagColour, "Color Balance", "Adjust the color balance", mProcess, ""},
    {"acnProcessMaxExt", "Ma&ximum Entropy Deconvolution...", "Ctrl+M", tagProcessing, "Maximum Entropy Deconvolution", "Run maximum entropy deconvolution", mProcess, ""},
    {"acnProcessLucyRichardson", "Lucy &Richardson Deconvolution...", "Ctrl+L", tagProcessing, "Lucy Richardson Deconvolution", "Run Lucy Richardson deconvolution", mProcess, ""},
    {"acnProcessVanCittert", "&Van Cittert Deconvolution...", "Ctrl+T", tagProcessing, "Van Cittert Deconvolution", "Run Van Cittert deconvolution ", mProcess, ""},
    {"acnProcessWavelet", "&Wavelet Sharpen...", "Ctrl+W", tagProcessing, "Wavelet Sharpen", "Run wavelet sharpening", mProcess, ""},
    {"acnProcessConvolutionFilter", "&Convolution Filter...", "Ctrl+F", tagProcessing, "Convolution Filter", "Run a convolution filter", mProcess, ""},
    {"acnProcessCustomFilter", "Custom Fi&lter...", "", tagProcessing, "", "", mProcess, ""},
    {"acnProcessMedian", "Median / Mean Filter...", "", tagProcessing, "Median / Mean Filter", "Run a median or mean filter", mProcess, ""},
    {"acnProcessAdaptive", "Adaptive Filter...", "", tagProcessing, "", "", mProcess, ""},
    {"acnProcessFFTFilter", "FFT Filter...", "", tagProcessing, "FFT Filter", "Apply a Fast Fourier Transform filter", mProcess, ""},
    {"acnProcessHomFilter", "Homomorphic Filter...", "", tagProcessing, "Homomorphic Filter", "Apply a homomorphic filter", mProcess, ""},
    {"acnProcessUnsharpMask", "&Unsharp Mask...", "Ctrl+U", tagProcessing, "Unsharp Mask", "Sharpen the image using an usharp mask", mProcess, ""},
    {"acnProcessPixelMath", "Pixel Math...", "", tagProcessing, "Pixel Math", "Perform math on the image pixels", mProcess, ""},
    {"acnProcessAlignStack", "Align and Stack...", "", tagAlways, "Align and Stack", "Align and stack images into a single image", mProcess, ""},
    {"acnProcessRGBCombine", "RGB Combine...", "", tagAlways, "RGB Combine", "Combine gray images into a color image", mProcess, ""},
    {"acnProcessLRGBCombine", "LRGB Combine...", "", tagAlways, "LRGB Combine", "Combine red, green, blue and luminance images", mProcess, ""},

    {"acnHelpContents", "&Contents...", "F1", tagAlways, "Help Contents", "Show the help contents", mHelp, ""},
    {"acnHelpAbout", "&About...", "", tagAlways, "About Quorvel Image", "Show the Quorvel Image about box", mHelp, ""},
});

// The order is independent of the menus: Previous stands before Next here, while the menu has them
// the other way round, and the selection tools are listed directly although their menu entries sit
// in a submenu. The size is written out, so it has to change with the entries: one too many does
// not compile, while one too few leaves an empty name at the end, which reads as one more divider.
// The compiler does not compare these names with the command table, so renaming a command there
// means renaming it here too.
constexpr std::array<std::string_view, 33> ToolBarList = {
    "acnFileOpen", "acnFileSave", "",
    "acnFilePrint", "",
    "acnEditCopy", "acnEditPaste", "acnEditUndo", "",
    "acnImagePrevious", "acnImageNext", "",
    "acnViewZoomIn", "acnViewZoomOut", "",
    "acnEditSelectRect", "acnEditSelectHorzLine", "acnEditSelectVertLine", "acnEditSelectFreeLine", "",
    "acnImageStatistics", "acnImageHistogram", "acnImageLinePlot", "acnImagePhotometry", "",
    "acnProcessBriCon", "acnProcessLevels", "acnProcessCurves", "acnProcessHSI", "acnProcessColBalance", "",
    "acnProcessWavelet", "acnProcessMaxExt",
};
// clang-format on

} // namespace

// Callers may keep the names they find here without copying them, as the enabling rule does with
// its set of string views. That rule walks this table and picks commands by tag: for a 24-bit
// colour image it asks for tags 0, 2, 4 and 5, which brings in acnProcessHSI (tagColour) and
// leaves out acnImageConvertRGB (tagGrey). A new command with one of those tags is therefore
// enabled without any change to the rule.
std::span<const TCommand> Commands() {
    return CommandList;
}

// Searches from the top and compares the whole name, case included: "acnFileOpen" finds the first
// entry, "acnfileopen" finds nothing. No command has an empty name, so a tool bar divider gives
// null as well; a caller going through the tool bar should test for the divider first to tell it
// from a misspelt name. The pointer refers to the table itself and must not be deleted.
const TCommand* FindCommand(std::string_view name) {
    for (const TCommand& c : CommandList)
        if (c.Name == name) return &c;
    return nullptr;
}

// The captions are returned with their ampersands, exactly as the Menu field of the commands holds
// them, so a caller can match commands to menus by comparing the two texts directly.
std::span<const std::string_view> MenuCaptions() {
    return MenuList;
}

// The list holds names and dividers, not commands: caption, shortcut and hints are obtained by
// passing a name to FindCommand. Eight empty names split the 25 buttons into nine groups.
std::span<const std::string_view> ToolBarButtons() {
    return ToolBarList;
}

} // namespace qv
