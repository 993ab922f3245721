/*
 * Looks for the MemAvailable line and converts its kB to bytes, or else multiplies free pages by
 * page size.
 */
#include "AvailableMemory.h"

#include <fstream>
#include <string>
#include <unistd.h>

namespace qv {

std::size_t AvailableMemoryBytes() {
    std::ifstream info("/proc/meminfo");
    const std::string key = "MemAvailable:";
    for (std::string line; std::getline(info, line);)
        if (line.compare(0, key.size(), key) == 0)
            return std::stoull(line.substr(key.size())) * 1024; // in kB
    // sysconf gives -1 on failure; the result is then 0.
    const long pages = sysconf(_SC_AVPHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    return pages > 0 && size > 0 ? static_cast<std::size_t>(pages) * static_cast<std::size_t>(size)
                                 : 0;
}

} // namespace qv
