#pragma once
// How much memory one piece of work (a file being read, a command) may take: what the system can
// hand out without swapping, or less where the program has been given a limit (a setting, or a
// test that wants small refusals). Work that would need more is refused before it allocates.
#include <cstddef>
#include <string>

namespace qv {

// The budget now: the available memory, capped by the limit when one is set.
std::size_t MemoryBudgetBytes();
// 0 removes the limit. Safe from any thread.
void SetMemoryLimitBytes(std::size_t limit);
std::size_t MemoryLimitBytes();

// "1.5 GB", "12 MB", "640 KB": a size as a person reads it, rounded up.
std::string ByteSizeText(std::size_t bytes);

// Empty when "need" fits the budget; else "needs <need> of memory, but only <budget> are
// available", to follow a subject.
std::string MemoryShortfall(std::size_t need, std::size_t budget);
// Empty when "need" fits the budget; else the sentence "<what> needs <need> of memory, but only
// <budget> are available."
std::string MemoryRefusal(const std::string& what, std::size_t need, std::size_t budget);

} // namespace qv
