// The viewer. Every e-book is this program with the book appended to it.
#include "book_read_ahead.h"
#include "book_scheme.h"
#include "engine_setup.h"
#include "files.h"
#include "list_command.h"
#include "pdf_export.h"
#include "qt_dialogs.h"
#include "quit_on_signals.h"
#include "search_window.h"
#include "single_instance.h"
#include "text.h"
#include "viewer_window.h"
#include "window_system.h"

#include <QApplication>
#include <QIcon>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <sys/prctl.h>

namespace {

// Every e-book is this program under a name of its own.
std::string Usage(const std::string& name) {
    return "Usage: " + name + " [FILE]\n       " + name + " --export-pdf OUT.pdf [FILE]\n       " +
           name +
           " --list\n"
           "Shows the e-book appended to this program: its start page, or FILE.\n"
           "  --export-pdf OUT.pdf  writes the start page (or FILE) to OUT.pdf without a window\n"
           "                        and ends; a book's password is read from standard input.\n"
           "  --list                lists the entries of the appended archive, their sizes and\n"
           "                        whether each checks out.\n"
           "  --help                shows this text.\n";
}

// The book's file, which its launcher names in PAGINOR_BOOK (this program then runs from memory,
// or from a portable book's runtime); the program's own file when it was started by itself.
// The name goes no further than this process, and the process goes by the book's name.
std::string TakeBookFile() {
    std::string book;
    if (const char* named = std::getenv("PAGINOR_BOOK"); named && *named) {
        book = named;
        ::unsetenv("PAGINOR_BOOK");
    } else {
        book = paginor::RunningProgramFile();
    }
    ::prctl(PR_SET_NAME, paginor::FilePart(book).substr(0, 15).c_str());
    return book;
}

std::optional<std::string> Parameter(int argc, char** argv, int index) {
    if (index < argc)
        return std::string(argv[index]);
    return std::nullopt;
}

int ShowBook(const std::string& book, int argc, char** argv, paginor::BookReadAhead& readAhead,
             paginor::QuitOnSignals& quitOnSignals) {
    paginor::QtDialogs dialogs;
    std::string identity = book;
    std::string digest;
    try {
        identity = readAhead.Identity(digest);
    } catch (const paginor::FileError& error) {
        // The start-up says itself what is wrong with the book.
    }
    paginor::SingleInstance instance(identity);
    paginor::ViewerStart start{book, Parameter(argc, argv, 1), &instance};
    start.keepPlace = true;
    start.bookDigest = digest;
    start.headers = [&readAhead] {
        return readAhead.TakeHeaders();
    };
    paginor::ViewerWindow window(dialogs, std::move(start));
    if (window.BookRefused())
        return 1;
    if (window.QuitRequested() || quitOnSignals.Received())
        return 0;
    // Page passwords are asked over the window.
    dialogs.SetParent(&window);
    // Shown from the find bar.
    paginor::SearchWindow search(window, dialogs);
    window.show();
    return QApplication::exec();
}

} // namespace

// An option, rather than a file: a file whose name begins with '-' is given as ./-name.
bool IsOption(const std::string& argument) {
    return argument.size() > 1 && argument.front() == '-';
}

int main(int argc, char** argv) {
    const std::string name = paginor::FilePart(argc > 0 ? argv[0] : "browser");
    const std::string first = Parameter(argc, argv, 1).value_or("");
    const std::string book = TakeBookFile();
    if (first == "--help") {
        std::cout << Usage(name);
        return 0;
    }
    if (first == "--list")
        return paginor::ListCommand(book, std::cout);
    const bool exportPdf = first == "--export-pdf";
    if (exportPdf && argc < 3) {
        std::cerr << Usage(name);
        return 2;
    }
    if (!exportPdf && IsOption(first)) {
        std::cerr << name << ": unknown option " << paginor::EscapeControls(first) << "\n"
                  << Usage(name);
        return 2;
    }
    if (!exportPdf && !paginor::WindowSystemAvailable()) {
        std::cerr << name << ": there is no display to show the book on (DISPLAY is not set).\n"
                  << name << " --export-pdf OUT.pdf writes its start page to a PDF without one.\n";
        return 1;
    }
    // The book's file is read while Qt starts, which takes the main thread for a while.
    std::optional<paginor::BookReadAhead> readAhead;
    if (!exportPdf)
        readAhead.emplace(book);
    paginor::PrepareWebEngine(exportPdf);
    paginor::RegisterBookScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // Every window of the book, the search window and the boxes too.
    QApplication::setWindowIcon(QIcon(":/paginor.png"));
    paginor::QuitOnSignals quitOnSignals;
    const int code =
        exportPdf ? paginor::ExportPdf(book, argv[2], Parameter(argc, argv, 3), std::cin, std::cerr)
                  : ShowBook(book, argc, argv, *readAhead, quitOnSignals);
    // The window is gone and its files with it.
    quitOnSignals.EndLikeTheSignal();
    return code;
}
