#pragma once
// A private folder for one test's files, removed with everything in it when the test ends.
#include <filesystem>
#include <string>

namespace qv::test {

class TTempDir {
public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    const std::filesystem::path& Path() const { return FPath; }
    // Full path of a file inside the folder.
    std::string File(const std::string& name) const { return (FPath / name).string(); }

private:
    std::filesystem::path FPath;
};

// Whole file as bytes; empty when it cannot be read.
std::string ReadAll(const std::string& name);
void WriteAll(const std::string& name, const std::string& bytes);

} // namespace qv::test
