#pragma once
// Small damaged and hostile files, made in memory by the tests: each one a fault that a file from
// outside may have. Raster files are written by FreeImage and then damaged; FITS files are written
// card by card or, tile-compressed, by cfitsio.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qv::test {

struct THostileFile {
    std::string Name;  // a file name whose extension says what it claims to be
    std::string Fault; // what is wrong with it, in one line
    bool Opens = false; // valid after all and must open; every other file must be refused
    std::vector<std::uint8_t> Bytes;
};

// The whole table, a few KB each (the widest FITS header is 80 KB). Raster entries come first.
std::vector<THostileFile> HostileFiles();

// Inputs that are not regular files, made in a folder: a FIFO, a symlink loop and a dangling
// symlink. Each name ends in ".fits" so that patterns of images take them in.
struct TSpecialInput {
    std::string Path;
    std::string Fault;
};
std::vector<TSpecialInput> MakeSpecialInputs(const std::filesystem::path& folder);

} // namespace qv::test
