/*
 * Writes a text to a file byte for byte, so line ends stay as given.
 */
#include "CSVText.h"

#include <fstream>

namespace qv {

bool SaveTextFile(const std::string& text, const std::string& fileName) {
    std::ofstream file(fileName, std::ios::binary | std::ios::trunc);
    file << text;
    // Closing flushes the buffer, so a late write error shows only after it.
    file.close();
    return !file.fail();
}

} // namespace qv
