// The two ten-byte signatures that mark the parts of the program files, and the search that
// finds them. Neither program holds a signature as one run of bytes in its image (the search
// counts every occurrence from the start of the file): both are built at run time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace paginor {

// The first ten bytes of both program images, as the linker writes them.
std::string StubSignature();

// A ZIP local header of an entry deflated at the highest setting: 50 4B 03 04, version 20,
// flags 0x0002, method 8.
std::string ArchiveSignature();

// Offset of the occurrence-th match of the pattern (1 to 254 bytes; letters A to Z compared
// without regard to case) in the file, or -1. The file is read in windows of 255 bytes that
// overlap by the pattern's length; at most one match counts per window. The search starts at
// `from` (an e-book's archive lies after the programs at its front). Never raises.
int32_t FindSignature(const std::string& fileName, std::string_view pattern, int32_t occurrence,
                      uint64_t from = 0);

} // namespace paginor
