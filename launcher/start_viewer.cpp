#include "start_viewer.h"

#include "book_stub.h"
#include "files.h"
#include "first_start_progress.h"
#include "portable_runtime.h"
#include "system_fallbacks.h"
#include "text.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#ifndef MFD_EXEC
#define MFD_EXEC 0x0010U // Linux 6.3: asks for an executable memfd where the default forbids one
#endif

extern char** environ;

namespace paginor {
namespace {

// The viewer's image in a file of memory only, so that nothing is written to disk and
// nothing is left behind however the viewer ends. It is checked as it is copied: what runs is
// what the compiler recorded.
Descriptor ViewerInMemory(const std::string& book, const BookStub& stub) {
    Descriptor image(::memfd_create("viewer", MFD_CLOEXEC | MFD_EXEC));
    if (image.get() < 0 && errno == EINVAL)
        image = Descriptor(::memfd_create("viewer", MFD_CLOEXEC));
    if (image.get() < 0)
        throw FileErrorFromErrno("Cannot start the viewer of", book);
    CopyCheckedViewer(book, stub, image.get());
    return image;
}

// A portable book's viewer runs from the runtime it carries, unpacked once for this user.
std::string ViewerOfRuntime(const std::string& book, const BookStub& stub) {
    FirstStartProgress progress(FilePart(book));
    const std::string runtime =
        PrepareRuntime(book, stub.RuntimeOffset(), stub.runtimeSize,
                       [&progress](double fraction) { progress.Show(fraction); });
    UseFallbacksWhereTheSystemLacks(runtime);
    return runtime + "/bin/browser";
}

} // namespace

void StartViewer(const std::string& book, char** argv) {
    const std::optional<BookStub> stub = ReadBookStub(book);
    if (!stub || (stub->viewerSize == 0 && stub->runtimeSize == 0))
        throw FileError("Cannot start the viewer of " + book + ": the file carries none");
    ::setenv("PAGINOR_BOOK", book.c_str(), 1);
    if (stub->runtimeSize > 0) {
        const std::string viewer = ViewerOfRuntime(book, *stub);
        ::execv(viewer.c_str(), argv);
        throw FileErrorFromErrno("Cannot start the viewer", viewer);
    }
    const Descriptor image = ViewerInMemory(book, *stub);
    ::fexecve(image.get(), argv, environ);
    throw FileErrorFromErrno("Cannot start the viewer of", book);
}

} // namespace paginor
