#pragma once
// The libraries under FreeImage write their own lines to the terminal: libtiff names every tag it
// does not know, which is nearly every TIFF file carrying EXIF data. The program reports a failed
// load or save in its own words, so those lines are dropped.
namespace qv {

// Keeps libtiff's warnings and errors off the terminal. Called once at start-up.
void QuietImageLibraries();

} // namespace qv
