// The front of an e-book file: the launcher, a program that needs nothing beyond the C library,
// then a header that tells what the launcher carries (the viewer's program image, or for a
// portable book the packed runtime the viewer runs from), then that. The book's archive follows.
// The launcher lists a book without loading the viewer's libraries, and runs the viewer where
// the system has them or from the runtime where it has not.
//
// The header: a magic text that names its format ("Paginor stub 2\n\n"), the viewer's and the
// runtime's sizes (64-bit little-endian), and the SHA-256 of the whole stub but that digest:
// the launcher, the header before the digest, and what the launcher carries. A flipped byte
// anywhere in the program part is found before the viewer runs, and by "--list".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace paginor {

inline constexpr size_t kStubDigestSize = 32;
inline constexpr size_t kStubHeaderSize = 32 + kStubDigestSize;

struct BookStub {
    uint64_t launcherSize = 0;
    uint64_t viewerSize = 0;  // 0 in a portable book
    uint64_t runtimeSize = 0; // 0 in an ordinary book
    std::string digest;       // kStubDigestSize bytes

    uint64_t ViewerOffset() const { return launcherSize + kStubHeaderSize; }
    uint64_t RuntimeOffset() const { return ViewerOffset() + viewerSize; }
    // Where the archive begins, or would.
    uint64_t End() const { return RuntimeOffset() + runtimeSize; }
};

// The header up to its digest: the magic and the two sizes.
std::string StubHeaderStart(uint64_t viewerSize, uint64_t runtimeSize);

// A whole ordinary stub, as the build writes it: the launcher, the header, the viewer.
std::string ViewerStub(const std::string& launcher, const std::string& viewer);

// The stub at the start of `file` (a book, or the images the compiler carries from `offset`
// on). Nothing when no launcher with a header starts there; the sizes are as the header says
// them, which a file cut short may not hold.
std::optional<BookStub> ReadBookStub(const std::string& file, uint64_t offset = 0);

// What is wrong with the program part at the front of a file.
enum class StubProblem {
    None,
    NoProgram, // the file does not begin with a program: a bare archive
    NoHeader,  // a program without a header after it that this launcher reads
    CutShort,  // the file ends before what the header says the launcher carries
    Damaged,   // its bytes do not match its digest
};

// Why the program part cannot be run, as a clause for messages and listings.
std::string StubProblemText(StubProblem problem);

// Reads the whole stub at `offset` in `file` and checks it against its digest.
StubProblem CheckBookStub(const std::string& file, uint64_t offset = 0);

// Copies the viewer of `stub`, read from `book`, into the file `to`, checking the whole stub
// against its digest on the way, so that what lands in `to` is what was checked. FileError
// naming the book and the reason when it cannot be read or does not match: what `to` holds
// then must not be run.
void CopyCheckedViewer(const std::string& book, const BookStub& stub, int to);

// Where a book's archive may begin: after the stub, or at the start of a file without one.
uint64_t ArchiveSearchStart(const std::string& file);

} // namespace paginor
