// The front of a book as its launcher reads it: the stub's header, the check of the whole stub
// against its digest, the copy of the viewer that is then run, and "--list" over it all.
#include "book_stub.h"
#include "descriptor.h"
#include "files.h"
#include "fuzz_input.h"
#include "list_command.h"

#include <cstring>
#include <sstream>
#include <sys/mman.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace paginor;
    const std::string book = fuzz::InputFile("book.exe", data, size);
    // The check and the read go over the same file; the read is expected to fail only for
    // NoProgram and NoHeader.
    const StubProblem problem = CheckBookStub(book);
    const std::optional<BookStub> stub = ReadBookStub(book);
    fuzz::Expect(stub.has_value() ==
                     (problem != StubProblem::NoProgram && problem != StubProblem::NoHeader),
                 "a stub is read exactly when the check finds its header");
    if (stub) {
        fuzz::Expect(stub->ViewerOffset() <= stub->RuntimeOffset() &&
                         stub->RuntimeOffset() <= stub->End(),
                     "the stub's parts follow each other without wrapping");
        // The copy goes to a memory-only file, as the launcher's does, so nothing is written to
        // disk.
        const Descriptor copy(::memfd_create("viewer", MFD_CLOEXEC));
        bool copied = true;
        try {
            // A failed check throws FileError, and `copied` records that.
            CopyCheckedViewer(book, *stub, copy.get());
        } catch (const FileError&) {
            copied = false;
        }
        fuzz::Expect(copied == (problem == StubProblem::None),
                     "the launcher hands over a viewer exactly when the stub checks out");
        if (copied) {
            // A memory file has no path of its own, so it is read back through its descriptor
            // under /proc/self/fd.
            const std::string viewer = ReadFileBytes("/proc/self/fd/" + std::to_string(copy.get()));
            // The book file holds exactly the input bytes, so the viewer's bytes are compared with
            // `data` at the viewer's offset.
            fuzz::Expect(
                viewer.size() == stub->viewerSize &&
                    std::memcmp(viewer.data(), data + stub->ViewerOffset(), viewer.size()) == 0,
                "what is handed over is the viewer the header names");
        }
    }
    std::ostringstream listing;
    const int code = ListCommand(book, listing);
    fuzz::Expect(code == 0 || code == 1, "--list exits with 0 or 1");
    // Exit code 0 is allowed only when the stub checks out or has no program part.
    fuzz::Expect(code == 1 || problem == StubProblem::None || problem == StubProblem::NoProgram,
                 "--list calls no book intact whose program part is damaged");
    return 0;
}
