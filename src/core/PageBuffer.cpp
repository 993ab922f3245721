#include "PageBuffer.h"

#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace qv {

TPageBuffer::TPageBuffer(TPageBuffer&& other) noexcept
    : FData(std::exchange(other.FData, nullptr)), FSize(std::exchange(other.FSize, 0)) {}

TPageBuffer& TPageBuffer::operator=(TPageBuffer&& other) noexcept {
    if (this != &other) {
        Release();
        FData = std::exchange(other.FData, nullptr);
        FSize = std::exchange(other.FSize, 0);
    }
    return *this;
}

namespace {

// Blocks below this come from the heap: the tables and ramps made for every preview pass would
// otherwise be mapped, faulted in and unmapped again each time.
constexpr std::size_t SmallBlock = std::size_t{4} << 20;

} // namespace

bool TPageBuffer::Allocate(std::size_t bytes) {
    Release();
    if (bytes == 0) return true;
    if (bytes < SmallBlock) {
        FData = std::calloc(bytes, 1);
        FSize = FData ? bytes : 0;
        return FData != nullptr;
    }
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return false;
    madvise(p, bytes, MADV_HUGEPAGE);
    FData = p;
    FSize = bytes;
    return true;
}

void TPageBuffer::Release() {
    if (FData && FSize < SmallBlock)
        std::free(FData);
    else if (FData)
        munmap(FData, FSize);
    FData = nullptr;
    FSize = 0;
}

void KeepFreedMemory() {
    // Blocks up to 32 MiB stay in the heap, and freed heap memory is not handed back.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
}

void AdviseHugePages(void* data, std::size_t bytes) {
    // A small block shares its pages with the rest of the heap, which must not turn to huge pages.
    if (bytes < SmallBlock) return;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(page - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

} // namespace qv
