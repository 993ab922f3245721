#include "SafeFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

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

TSafeFile::TSafeFile(std::string target) : FTarget(ResolveTarget(target)) {}

TSafeFile::~TSafeFile() {
    if (FFd >= 0) close(FFd);
    if (!FCommitted && !FTemp.empty()) unlink(FTemp.c_str());
}

bool TSafeFile::Open() {
    const fs::path target(FTarget);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    FFd = mkstemp(buffer.data());
    if (FFd < 0) return false;
    FTemp = buffer.data();
    return true;
}

bool TSafeFile::Write(const void* data, std::size_t bytes) {
    const char* p = static_cast<const char*>(data);
    while (bytes > 0) {
        const ssize_t n = ::write(FFd, p, bytes);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        bytes -= static_cast<std::size_t>(n);
    }
    return true;
}

// The mode an ordinary new file would get, or the mode of the file being replaced.
static mode_t TargetMode(const std::string& target) {
    struct stat st;
    if (stat(target.c_str(), &st) == 0) return st.st_mode & 07777;
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

bool TSafeFile::Commit() {
    if (FFd < 0) return false;
    const bool closed = close(FFd) == 0;
    FFd = -1;
    if (!closed) return false;
    chmod(FTemp.c_str(), TargetMode(FTarget));
    if (std::rename(FTemp.c_str(), FTarget.c_str()) != 0) return false;
    FCommitted = true;
    return true;
}

} // namespace qv
