#pragma once
// The fuzzer's bytes as a file that the readers open by name. It lives in memory, so nothing
// reaches a disk, and one file serves every input of a run.
#include "Require.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace qv::fuzz {

class TMemoryFile {
public:
    TMemoryFile() : FFd(memfd_create("qv-fuzz", MFD_CLOEXEC)) {
        Require(FFd >= 0, "memfd_create");
        FName = "/proc/self/fd/" + std::to_string(FFd);
    }
    ~TMemoryFile() { close(FFd); }
    TMemoryFile(const TMemoryFile&) = delete;
    TMemoryFile& operator=(const TMemoryFile&) = delete;

    // Makes the bytes the whole file; returns its name.
    const std::string& Hold(const std::uint8_t* data, std::size_t size) {
        Require(ftruncate(FFd, 0) == 0, "ftruncate");
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = pwrite(FFd, data + done, size - done, static_cast<off_t>(done));
            Require(n > 0, "pwrite");
            done += static_cast<std::size_t>(n);
        }
        return FName;
    }

private:
    int FFd;
    std::string FName;
};

} // namespace qv::fuzz
