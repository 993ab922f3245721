#pragma once
// Zero-filled blocks: big ones straight from the system's page allocator, small ones (under
// 4 MiB) from the heap. First writes to fresh 4 KiB
// pages are slow here, so every block asks for transparent huge pages. A failed allocation leaves
// the buffer empty instead of throwing: the command reports "not enough memory" and changes nothing.
#include <cstddef>
#include <cstdint>

namespace qv {

class TPageBuffer {
public:
    TPageBuffer() = default;
    explicit TPageBuffer(std::size_t bytes) { Allocate(bytes); }
    ~TPageBuffer() { Release(); }
    TPageBuffer(const TPageBuffer&) = delete;
    TPageBuffer& operator=(const TPageBuffer&) = delete;
    TPageBuffer(TPageBuffer&& other) noexcept;
    TPageBuffer& operator=(TPageBuffer&& other) noexcept;

    // Replaces the block by a zero-filled one of the given size; false when the system refuses.
    bool Allocate(std::size_t bytes);
    void Release();

    void* Data() const { return FData; }
    template <class T> T* As() const { return static_cast<T*>(FData); }
    std::size_t Size() const { return FSize; }
    bool Empty() const { return FData == nullptr; }

private:
    void* FData = nullptr;
    std::size_t FSize = 0;
};

// Keeps freed heap memory in the process for reuse: every fresh page costs a fault here, and each
// preview pass builds tables of a few hundred KiB. Called once at start by the program.
void KeepFreedMemory();

// Asks for huge pages on the whole pages inside [data, data + bytes) of memory we did not map
// ourselves (FreeImage's pixel blocks); nothing for blocks under 4 MiB, which are left to the heap
// as ours are. Harmless when the kernel declines.
void AdviseHugePages(void* data, std::size_t bytes);

} // namespace qv
