#include "ebook_layout.h"

#include "descriptor.h"
#include "files.h"
#include "signatures.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace paginor {

namespace {

// Copies `from` (already positioned) to its end into `to`.
void CopyRest(int from, const std::string& fromName, int to, const std::string& toName) {
    std::vector<char> block(1 << 20);
    for (;;) {
        const long n = ReadUpTo(from, block.data(), block.size());
        if (n < 0)
            throw FileErrorFromErrno("Cannot read file", fromName);
        if (n == 0)
            return;
        if (!WriteAll(to, block.data(), static_cast<size_t>(n)))
            throw FileErrorFromErrno("Cannot write file", toName);
    }
}

} // namespace

std::string MarkerContent() {
    return std::string(1024, '\0') + "Paginor e-book" + "Lanterly Paginor 2.12";
}

void WriteEbook(const std::string& compilerFile, const std::string& archiveFile,
                FileReplacement& target) {
    Descriptor compiler(::open(compilerFile.c_str(), O_RDONLY | O_CLOEXEC));
    if (compiler.get() < 0)
        throw FileErrorFromErrno("Cannot open file", compilerFile);
    const int32_t stub = FindSignature(compilerFile, StubSignature(), 2);
    if (stub < 0)
        throw FileError("Cannot find the viewer program in " + compilerFile +
                        ": the file holds no second program header");
    if (::lseek(compiler.get(), stub, SEEK_SET) != stub)
        throw FileErrorFromErrno("Cannot read file", compilerFile);
    Descriptor archive(::open(archiveFile.c_str(), O_RDONLY | O_CLOEXEC));
    if (archive.get() < 0)
        throw FileErrorFromErrno("Cannot open file", archiveFile);

    CopyRest(compiler.get(), compilerFile, target.fd(), target.path());
    CopyRest(archive.get(), archiveFile, target.fd(), target.path());
    target.Commit(0755);
}

} // namespace paginor
