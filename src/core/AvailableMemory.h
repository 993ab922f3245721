#pragma once
// How much memory a command may still ask for, to count a large set of planes before allocating
// any of them: the system's estimate of what it can hand out without swapping.
#include <cstddef>

namespace qv {

// MemAvailable of /proc/meminfo; the free pages where that cannot be read.
std::size_t AvailableMemoryBytes();

} // namespace qv
