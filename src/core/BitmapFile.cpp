/*
 * Builds a 24-bit uncompressed BMP in memory from top-down pixel rows, and writes such bytes to
 * disk through TSafeFile. Fields not written explicitly stay 0 from the vector's fill.
 */
#include "BitmapFile.h"

#include "SafeFile.h"

#include <cstring>

namespace qv {

namespace {

constexpr std::size_t FileHeaderSize = 14, InfoHeaderSize = 40;

template <class T> void WriteAt(std::vector<std::uint8_t>& block, std::size_t offset, T v) {
    std::memcpy(block.data() + offset, &v, sizeof v); // little-endian, as this machine
}

} // namespace

std::vector<std::uint8_t> BitmapFileBytes(int width, int height, int stride,
                                          const std::uint8_t* rows) {
    if (width <= 0 || height <= 0) return {};
    // Rows are padded to a multiple of 4 bytes: width 5 needs 15, and 15 + 3 = 18 is masked down
    // to 16.
    const std::size_t pitch = (std::size_t(width) * 3 + 3) & ~std::size_t{3};
    const std::size_t pixels = pitch * height;
    const std::size_t offset = FileHeaderSize + InfoHeaderSize;
    std::vector<std::uint8_t> file(offset + pixels, 0);
    file[0] = 'B';
    file[1] = 'M';
    WriteAt<std::uint32_t>(file, 2, std::uint32_t(file.size()));
    WriteAt<std::uint32_t>(file, 10, std::uint32_t(offset));
    WriteAt<std::uint32_t>(file, 14, std::uint32_t(InfoHeaderSize));
    WriteAt<std::int32_t>(file, 18, width);
    WriteAt<std::int32_t>(file, 22, height);
    WriteAt<std::uint16_t>(file, 26, 1);
    WriteAt<std::uint16_t>(file, 28, 24);
    WriteAt<std::uint32_t>(file, 34, std::uint32_t(pixels));
    // A positive height means rows stored bottom-up, so source row 0 goes last. Padding stays 0.
    for (int y = 0; y < height; ++y)
        std::memcpy(file.data() + offset + pitch * (height - 1 - y),
                    rows + std::size_t(y) * stride, std::size_t(width) * 3);
    return file;
}

bool SaveBitmapFile(const std::string& name, const std::vector<std::uint8_t>& bytes,
                    std::string& failure) {
    TSafeFile file(name);
    // Stops at the first step that fails, so Commit follows only a successful write.
    if (file.Open() && file.Write(bytes.data(), bytes.size()) && file.Commit()) return true;
    failure = file.FailureText();
    return false;
}

} // namespace qv
