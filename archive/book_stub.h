// The front of an e-book file: the launcher, a program that needs nothing beyond the C library,
// then a header that tells what the launcher carries (the viewer's program image, or for a
// portable book the packed runtime the viewer runs from), then that. The book's archive follows.
// The launcher lists a book without loading the viewer's libraries, and runs the viewer where
// the system has them or from the runtime where it has not.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace paginor {

inline constexpr size_t kStubHeaderSize = 32;

struct BookStub {
    uint64_t launcherSize = 0;
    uint64_t viewerSize = 0;  // 0 in a portable book
    uint64_t runtimeSize = 0; // 0 in an ordinary book

    uint64_t ViewerOffset() const { return launcherSize + kStubHeaderSize; }
    uint64_t RuntimeOffset() const { return ViewerOffset() + viewerSize; }
    // Where the archive begins, or would.
    uint64_t End() const { return RuntimeOffset() + runtimeSize; }
};

// The header that follows the launcher: a magic text and the two sizes.
std::string StubHeader(uint64_t viewerSize, uint64_t runtimeSize);

// The stub at the start of `file` (a book, or the images the compiler carries from `offset`
// on). Nothing when no launcher with a header starts there; the sizes are as the header says
// them, which a file cut short may not hold.
std::optional<BookStub> ReadBookStub(const std::string& file, uint64_t offset = 0);

// Where a book's archive may begin: after the stub, or at the start of a file without one.
uint64_t ArchiveSearchStart(const std::string& file);

} // namespace paginor
