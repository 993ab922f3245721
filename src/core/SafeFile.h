#pragma once
// Replaces a file only when its new contents are complete and on the disk. The data goes to an
// unnamed file in the target's folder (a killed save leaves nothing behind); Commit flushes it,
// gives it the old file's permissions, puts it in place under the target's name and flushes the
// folder, so a power cut leaves the old file or the new one. Every write's result is seen: after a
// failed write, Commit refuses and the old file stays byte-identical. An existing file without
// write permission is not replaced.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

class TSafeFile {
public:
    explicit TSafeFile(std::string target);
    ~TSafeFile();
    TSafeFile(const TSafeFile&) = delete;
    TSafeFile& operator=(const TSafeFile&) = delete;

    // Creates the temporary file; false when the target is write-protected or the folder refuses.
    bool Open();
    // Writes all bytes at the current position; false on any error, and every later step fails.
    bool Write(const void* data, std::size_t bytes);
    // Positioning for writers that go back (TIFF rewrites its directory offsets).
    bool Seek(std::int64_t offset, int whence);
    std::int64_t Tell() const;
    // Everything written so far, and its replacement (a metadata pass over the whole file).
    bool ReadAll(std::vector<std::uint8_t>& bytes);
    bool Rewrite(const std::vector<std::uint8_t>& bytes);
    // Flushes the data and puts the file in place; false leaves the old file as it was.
    bool Commit();

    // Why the last failed step failed, in the system's words ("No space left on device").
    const std::string& Reason() const { return FReason; }
    // "<name> cannot be saved: <reason>."
    std::string FailureText() const;

private:
    bool Fail(const std::string& reason);
    bool FailErrno();
    bool LinkIntoPlace();

    std::string FTarget;
    std::string FNamedTemp; // only where the file system has no unnamed files
    int FFd = -1;
    bool FFailed = false;
    bool FCommitted = false;
    std::string FReason;
};

} // namespace qv
