#include "ebook_layout.h"

#include "book_stub.h"
#include "descriptor.h"
#include "files.h"
#include "sha256.h"
#include "signatures.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace paginor {

namespace {

// Copies `length` bytes of `from` from `offset` on into `to`, and into `digest` when given;
// FileError when `from` ends first.
void CopyPart(int from, const std::string& fromName, uint64_t offset, uint64_t length, int to,
              const std::string& toName, Sha256Digest* digest = nullptr) {
    // Bytes that nothing here looks at are copied by the kernel, where the file systems let it:
    // they need not pass through this process.
    while (!digest && length > 0) {
        auto at = static_cast<off_t>(offset);
        const ssize_t n = ::copy_file_range(from, &at, to, nullptr, length, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // the block below tells why, or copies what the kernel would not
        offset += static_cast<uint64_t>(n);
        length -= static_cast<uint64_t>(n);
    }
    if (length == 0)
        return;
    std::vector<char> block(1 << 20);
    while (length > 0) {
        const long n =
            ReadUpToAt(from, block.data(), std::min<uint64_t>(block.size(), length), offset);
        if (n < 0)
            throw FileErrorFromErrno("Cannot read file", fromName);
        if (n == 0)
            throw FileError("Cannot read file " + fromName + ": it ends early");
        if (digest)
            digest->Add(block.data(), static_cast<size_t>(n));
        if (!WriteAll(to, block.data(), static_cast<size_t>(n)))
            throw FileErrorFromErrno("Cannot write file", toName);
        offset += static_cast<uint64_t>(n);
        length -= static_cast<uint64_t>(n);
    }
}

uint64_t FileSize(int fd, const std::string& name) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throw FileErrorFromErrno("Cannot read file", name);
    return static_cast<uint64_t>(st.st_size);
}

} // namespace

void BeginEbook(const std::string& compilerFile, FileReplacement& target,
                const std::string& runtimeFile) {
    const Descriptor compiler = OpenRegularFile(compilerFile);
    const int32_t found = FindSignature(compilerFile, StubSignature(), 2);
    if (found < 0)
        throw FileError("Cannot find the viewer program in " + compilerFile +
                        ": the file holds no second program header");
    const uint64_t start = static_cast<uint64_t>(found);
    if (runtimeFile.empty()) {
        CopyPart(compiler.get(), compilerFile, start,
                 FileSize(compiler.get(), compilerFile) - start, target.fd(), target.path());
    } else {
        // Only the launcher goes in: the runtime holds the viewer. The new digest vouches for
        // the launcher, so the launcher must first be the one the build recorded.
        const std::optional<BookStub> stub = ReadBookStub(compilerFile, start);
        if (!stub)
            throw FileError("Cannot find the launcher in " + compilerFile +
                            ": the program after its own holds no viewer header");
        if (const StubProblem problem = CheckBookStub(compilerFile, start);
            problem != StubProblem::None)
            throw FileError("Cannot use the launcher in " + compilerFile + ": " +
                            StubProblemText(problem));
        const Descriptor runtime = OpenRegularFile(runtimeFile);
        const uint64_t runtimeSize = FileSize(runtime.get(), runtimeFile);
        Sha256Digest digest;
        CopyPart(compiler.get(), compilerFile, start, stub->launcherSize, target.fd(),
                 target.path(), &digest);
        const std::string header = StubHeaderStart(0, runtimeSize);
        digest.Add(header.data(), header.size());
        // The digest's place is kept and filled once the runtime has gone through it.
        const std::string unknown(kStubDigestSize, '\0');
        if (!WriteAll(target.fd(), header.data(), header.size()) ||
            !WriteAll(target.fd(), unknown.data(), unknown.size()))
            throw FileErrorFromErrno("Cannot write file", target.path());
        CopyPart(runtime.get(), runtimeFile, 0, runtimeSize, target.fd(), target.path(), &digest);
        const std::string sum = digest.Finish();
        if (::pwrite(target.fd(), sum.data(), sum.size(),
                     static_cast<off_t>(stub->launcherSize + header.size())) !=
            static_cast<ssize_t>(sum.size()))
            throw FileErrorFromErrno("Cannot write file", target.path());
    }
}

void CommitEbook(FileReplacement& target) {
    target.Commit(0755);
}

void WriteEbook(const std::string& compilerFile, const std::string& archiveFile,
                FileReplacement& target, const std::string& runtimeFile) {
    const Descriptor archive = OpenRegularFile(archiveFile);
    BeginEbook(compilerFile, target, runtimeFile);
    CopyPart(archive.get(), archiveFile, 0, FileSize(archive.get(), archiveFile), target.fd(),
             target.path());
    CommitEbook(target);
}

} // namespace paginor
