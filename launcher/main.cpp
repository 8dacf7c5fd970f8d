// The program at the front of every e-book. It lists the book by itself, so that a listing never
// waits for the viewer's libraries to load, and hands every other use to the viewer.
#include "files.h"
#include "list_command.h"
#include "start_viewer.h"
#include "text.h"

#include <cstring>
#include <iostream>

int main(int argc, char** argv) {
    const std::string book = paginor::RunningProgramFile();
    if (argc > 1 && std::strcmp(argv[1], "--list") == 0)
        return paginor::ListCommand(book, std::cout);
    try {
        if (book.empty())
            throw paginor::FileError(
                "Cannot find the book's own file: /proc/self/exe is unreadable");
        paginor::StartViewer(book, argv);
    } catch (const paginor::FileError& e) {
        std::cerr << paginor::FilePart(argc > 0 ? argv[0] : book) << ": " << e.what() << "\n";
    }
    return 1;
}
