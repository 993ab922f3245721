#pragma once
// A picture as a Windows bitmap: a 24-bit device-independent bitmap (rows bottom-up,
// blue, green, red, each row padded to four bytes) behind the 14-byte file header. The same bytes
// go to a file and to the clipboard.
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// rows: height rows top-down, each width pixels of blue, green, red, stride bytes apart.
std::vector<std::uint8_t> BitmapFileBytes(int width, int height, int stride,
                                          const std::uint8_t* rows);

// Writes the bytes as the file name through the safe writer: a failed write leaves any old file
// whole. False with the reason in failure ("<name> cannot be saved: <reason>.").
bool SaveBitmapFile(const std::string& name, const std::vector<std::uint8_t>& bytes,
                    std::string& failure);

} // namespace qv
