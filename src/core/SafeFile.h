#pragma once
// Replaces a file only when its new contents are complete: the data goes to a temporary file in
// the target's folder, which is renamed over the target on Commit. Until then, and whenever the
// write fails, the old file stays as it was. The temporary is removed unless committed.
#include <string>

namespace qv {

class TSafeFile {
public:
    explicit TSafeFile(std::string target);
    ~TSafeFile();
    TSafeFile(const TSafeFile&) = delete;
    TSafeFile& operator=(const TSafeFile&) = delete;

    // Creates the temporary file; false when the folder does not allow it.
    bool Open();
    // Descriptor of the open temporary file, for writers that write themselves.
    int Descriptor() const { return FFd; }
    // Path of the temporary file, for writers that want a name (FreeImage, Exiv2).
    const std::string& TempName() const { return FTemp; }
    // Writes all bytes; false on any error.
    bool Write(const void* data, std::size_t bytes);
    // Closes the temporary, gives it the target's permissions and renames it over the target.
    bool Commit();

private:
    std::string FTarget;
    std::string FTemp;
    int FFd = -1;
    bool FCommitted = false;
};

} // namespace qv
