#pragma once
// The image libraries under FreeImage talk through global callbacks: FreeImage's own messages
// (which carry libjpeg's and libpng's warnings too) and libtiff's warnings and errors. A load
// watches them: what they say while it runs on its thread is why a damaged file is refused. None
// of it reaches the terminal while watched, and libtiff's complaints about tags it does not know
// (FreeImage looks up every EXIF tag, so nearly every TIFF file gives dozens) never do.
#include <string>
#include <vector>

namespace qv {

// Routes the libraries' messages as above. Safe to call more than once and from any thread.
void QuietImageLibraries();

// While one lives, the libraries' messages on its thread are kept in it (an inner watch takes
// them from an outer one).
class TLibraryWatch {
public:
    TLibraryWatch();
    ~TLibraryWatch();
    TLibraryWatch(const TLibraryWatch&) = delete;
    TLibraryWatch& operator=(const TLibraryWatch&) = delete;

    // What tells of damaged data, in order. A PNG's complaints about an ancillary chunk (colour
    // profile, text, time ...) are left out: the picture is whole without that chunk.
    const std::vector<std::string>& Faults() const { return FFaults; }
    void Add(std::string message);

private:
    std::vector<std::string> FFaults;
    TLibraryWatch* FOuter;
};

} // namespace qv
