#include "SafeFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace fs = std::filesystem;

// A link is replaced at its end, not turned into a plain file.
static std::string ResolveTarget(const std::string& target) {
    std::error_code ec;
    if (fs::is_symlink(target, ec)) {
        const fs::path resolved = fs::weakly_canonical(target, ec);
        if (!ec) return resolved.string();
    }
    return target;
}

static std::string FolderOf(const std::string& target) {
    const fs::path path(target);
    return path.has_parent_path() ? path.parent_path().string() : std::string(".");
}

// A hidden name beside the target that does not exist yet.
static std::string FreshName(const std::string& target, unsigned attempt) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    const fs::path path(target);
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    char tail[32];
    std::snprintf(tail, sizeof tail, ".%016llx%u", static_cast<unsigned long long>(random()),
                  attempt);
    return (folder / ("." + path.filename().string() + tail)).string();
}

// Write-protected: no write permission for anyone, or none for us. Checked on the mode bits too,
// because the system lets a privileged user write anything.
static bool IsWriteProtected(const std::string& target, const struct stat& st) {
    return (st.st_mode & 0222) == 0 || (access(target.c_str(), W_OK) != 0 && errno == EACCES);
}

// The permissions of the file being replaced, or those an ordinary new file gets.
static mode_t NewFileMode(const std::string& target) {
    struct stat st;
    if (stat(target.c_str(), &st) == 0) return st.st_mode & 07777;
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

TSafeFile::TSafeFile(std::string target) : FTarget(ResolveTarget(target)) {}

TSafeFile::~TSafeFile() {
    if (FFd >= 0) close(FFd);
    if (!FCommitted && !FNamedTemp.empty()) unlink(FNamedTemp.c_str());
}

bool TSafeFile::Fail(const std::string& reason) {
    if (!FFailed) FReason = reason;
    FFailed = true;
    return false;
}

bool TSafeFile::FailErrno() {
    return Fail(std::strerror(errno));
}

std::string TSafeFile::FailureText() const {
    return FTarget + " cannot be saved: " + FReason + ".";
}

bool TSafeFile::Open() {
    struct stat st;
    if (stat(FTarget.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return Fail(std::strerror(EISDIR));
        if (IsWriteProtected(FTarget, st)) return Fail("the file is write-protected");
    }
    const std::string folder = FolderOf(FTarget);
    FFd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (FFd >= 0) return true;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return FailErrno();
    // A file system without unnamed files: a hidden named one, removed unless committed.
    std::string pattern = FreshName(FTarget, 0) + "XXXXXX";
    FFd = mkostemp(pattern.data(), O_CLOEXEC);
    if (FFd < 0) return FailErrno();
    FNamedTemp = pattern;
    return true;
}

bool TSafeFile::Write(const void* data, std::size_t bytes) {
    if (FFailed || FFd < 0) return false;
    const char* p = static_cast<const char*>(data);
    while (bytes > 0) {
        const ssize_t n = ::write(FFd, p, bytes);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return FailErrno();
        if (n == 0) return Fail(std::strerror(EIO));
        p += n;
        bytes -= static_cast<std::size_t>(n);
    }
    return true;
}

bool TSafeFile::Seek(std::int64_t offset, int whence) {
    if (FFailed || FFd < 0) return false;
    return lseek(FFd, static_cast<off_t>(offset), whence) >= 0 || FailErrno();
}

std::int64_t TSafeFile::Tell() const {
    return FFd < 0 ? -1 : static_cast<std::int64_t>(lseek(FFd, 0, SEEK_CUR));
}

bool TSafeFile::ReadAll(std::vector<std::uint8_t>& bytes) {
    struct stat st;
    if (FFailed || FFd < 0) return false;
    if (fstat(FFd, &st) != 0) return FailErrno();
    bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = pread(FFd, bytes.data() + done, bytes.size() - done,
                                static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return FailErrno();
        if (n == 0) return Fail(std::strerror(EIO));
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool TSafeFile::Rewrite(const std::vector<std::uint8_t>& bytes) {
    if (FFailed || FFd < 0) return false;
    if (ftruncate(FFd, 0) != 0 || lseek(FFd, 0, SEEK_SET) != 0) return FailErrno();
    return Write(bytes.data(), bytes.size());
}

// The unnamed file gets the target's name: directly when the name is free, else through a fresh
// hidden name renamed over the target (rename replaces in one step; link does not).
bool TSafeFile::LinkIntoPlace() {
    const std::string self = "/proc/self/fd/" + std::to_string(FFd);
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, FTarget.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    if (errno != EEXIST) return FailErrno();
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const std::string hidden = FreshName(FTarget, attempt);
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, hidden.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            if (errno == EEXIST) continue;
            return FailErrno();
        }
        if (std::rename(hidden.c_str(), FTarget.c_str()) == 0) return true;
        const int error = errno;
        unlink(hidden.c_str());
        errno = error;
        return FailErrno();
    }
    return Fail(std::strerror(EEXIST));
}

bool TSafeFile::Commit() {
    if (FFailed || FFd < 0) return false;
    if (fchmod(FFd, NewFileMode(FTarget)) != 0 || fsync(FFd) != 0) return FailErrno();
    const bool placed = FNamedTemp.empty()
                            ? LinkIntoPlace()
                            : (std::rename(FNamedTemp.c_str(), FTarget.c_str()) == 0 || FailErrno());
    if (!placed) return false;
    FCommitted = true;
    close(FFd);
    FFd = -1;
    // The new name reaches the disk with the folder; a system that cannot flush a folder has
    // nothing to flush.
    const int folder = open(FolderOf(FTarget).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    return true;
}

} // namespace qv
