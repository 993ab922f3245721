/*
 * Works out how many bytes a piece of work may take and words the refusal when it needs more. The
 * budget is computed afresh on each call from the available memory, capped by one process-wide
 * limit. The refusal texts take the budget as an argument, so a caller can decide and report on
 * the same figure.
 */
#include "MemoryBudget.h"

#include "AvailableMemory.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace qv {

namespace {
// 0 means no limit. Relaxed access is enough because no other data is published through this
// value.
std::atomic<std::size_t> Limit{0};
} // namespace

std::size_t MemoryBudgetBytes() {
    const std::size_t available = AvailableMemoryBytes();
    const std::size_t limit = Limit.load(std::memory_order_relaxed);
    return limit == 0 ? available : std::min(available, limit);
}

void SetMemoryLimitBytes(std::size_t limit) {
    Limit.store(limit, std::memory_order_relaxed);
}

std::size_t MemoryLimitBytes() {
    return Limit.load(std::memory_order_relaxed);
}

std::string ByteSizeText(std::size_t bytes) {
    constexpr double KB = 1024.0, MB = KB * 1024, GB = MB * 1024;
    char text[32];
    if (bytes >= GB) {
        // One decimal, rounded up so that a need is never shown smaller than it is.
        const double tenths = static_cast<double>((bytes * 10 + (1ull << 30) - 1) >> 30);
        std::snprintf(text, sizeof text, "%.1f GB", tenths / 10);
    } else if (bytes >= MB) {
        // Adding one less than the unit before the shift rounds up; below, 1 byte gives 1 KB.
        std::snprintf(text, sizeof text, "%zu MB", (bytes + (1u << 20) - 1) >> 20);
    } else {
        std::snprintf(text, sizeof text, "%zu KB", (bytes + 1023) >> 10);
    }
    return text;
}

std::string MemoryShortfall(std::size_t need, std::size_t budget) {
    if (need <= budget) return "";
    return "needs " + ByteSizeText(need) + " of memory, but only " + ByteSizeText(budget) +
           " are available";
}

std::string MemoryRefusal(const std::string& what, std::size_t need, std::size_t budget) {
    const std::string shortfall = MemoryShortfall(need, budget);
    return shortfall.empty() ? "" : what + " " + shortfall + ".";
}

} // namespace qv
