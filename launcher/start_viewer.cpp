#include "start_viewer.h"

#include "book_stub.h"
#include "files.h"
#include "first_start_progress.h"
#include "foreign_qt.h"
#include "launch_environment.h"
#include "portable_runtime.h"
#include "system_fallbacks.h"
#include "text.h"
#include "viewer_file.h"
#include "viewer_watch.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <unistd.h>

#ifndef MFD_EXEC
#define MFD_EXEC 0x0010U // Linux 6.3: asks for an executable memfd where the default forbids one
#endif

extern char** environ;

namespace paginor {
namespace {

// Whether the kernel refuses to run programs from memory, by the error of memfd_create or fexecve.
bool RefusedToRun(int error) {
    return error == EACCES || error == EPERM;
}

// The viewer's image in a file of memory only, so that nothing is written to disk and
// nothing is left behind however the viewer ends; an invalid descriptor where the kernel
// refuses executable memory files.
Descriptor ViewerInMemory(const std::string& book, const BookStub& stub) {
    const Descriptor source = OpenRegularFile(book);
    Descriptor image(::memfd_create("viewer", MFD_CLOEXEC | MFD_EXEC));
    if (image.get() < 0 && errno == EINVAL)
        image = Descriptor(::memfd_create("viewer", MFD_CLOEXEC));
    if (image.get() < 0 && RefusedToRun(errno))
        return image;
    if (image.get() < 0)
        throw FileErrorFromErrno("Cannot start the viewer of", book);
    off_t offset = static_cast<off_t>(stub.ViewerOffset());
    for (uint64_t left = stub.viewerSize; left > 0;) {
        const ssize_t n = ::sendfile(image.get(), source.get(), &offset, left);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            if (n == 0)
                throw FileError("Cannot start the viewer of " + book +
                                ": the viewer it carries is cut short");
            throw FileErrorFromErrno("Cannot read file", book);
        }
        left -= static_cast<uint64_t>(n);
    }
    return image;
}

// A portable book's viewer runs from the runtime it carries, unpacked once for this user.
HeldRuntime RuntimeOf(const std::string& book, const BookStub& stub) {
    FirstStartProgress progress(FilePart(book));
    HeldRuntime runtime = PrepareRuntime(book, stub.RuntimeOffset(), stub.runtimeSize,
                                         [&progress](double fraction) { progress.Show(fraction); });
    ShutOutForeignQt();
    UseFallbacksWhereTheSystemLacks(runtime.folder);
    return runtime;
}

} // namespace

void StartViewer(const std::string& book, char** argv) {
    const std::optional<BookStub> stub = ReadBookStub(book);
    if (!stub || (stub->viewerSize == 0 && stub->runtimeSize == 0))
        throw FileError("Cannot start the viewer of " + book + ": the file carries none");
    ChangeForViewer("PAGINOR_BOOK", book.c_str());
    if (stub->runtimeSize > 0) {
        const HeldRuntime runtime = RuntimeOf(book, *stub);
        std::exit(RunViewerWatched(book, runtime.folder + "/bin/browser", argv, runtime));
    }
    if (const Descriptor image = ViewerInMemory(book, *stub); image.get() >= 0) {
        ::fexecve(image.get(), argv, environ);
        if (!RefusedToRun(errno))
            throw FileErrorFromErrno("Cannot start the viewer of", book);
    }
    const Descriptor file = ViewerFile(book, stub->ViewerOffset(), stub->viewerSize);
    ::fexecve(file.get(), argv, environ);
    throw FileErrorFromErrno("Cannot start the viewer of", book);
}

} // namespace paginor
