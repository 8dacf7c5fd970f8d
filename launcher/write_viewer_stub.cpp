// Build step: the stub that the compiler carries and every ordinary e-book begins with, the
// launcher, the header and the viewer.
#include "book_stub.h"
#include "files.h"

#include <iostream>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "Usage: write_viewer_stub LAUNCHER VIEWER OUT\n";
        return 2;
    }
    try {
        const std::string launcher = paginor::ReadFileBytes(argv[1]);
        const std::string viewer = paginor::ReadFileBytes(argv[2]);
        const std::string stub = paginor::ViewerStub(launcher, viewer);
        // A program: the installed viewer and the tests start it as it is.
        paginor::FileReplacement out(argv[3]);
        if (!paginor::WriteAll(out.fd(), stub.data(), stub.size()))
            throw paginor::FileErrorFromErrno("Cannot write file", argv[3]);
        out.Commit(0755);
    } catch (const paginor::FileError& e) {
        std::cerr << "write_viewer_stub: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
