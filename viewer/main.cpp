// The viewer. Every e-book is this program with the book appended to it.
#include "app_identity.h"
#include "book_scheme.h"
#include "engine_setup.h"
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
#include <iostream>
#include <optional>
#include <string>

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

// The book is read from the program's own file.
constexpr char kOwnFile[] = "/proc/self/exe";

std::optional<std::string> Parameter(int argc, char** argv, int index) {
    if (index < argc)
        return std::string(argv[index]);
    return std::nullopt;
}

int ShowBook(int argc, char** argv, paginor::QuitOnSignals& quitOnSignals) {
    paginor::QtDialogs dialogs;
    paginor::SingleInstance instance(
        paginor::ApplicationIdentity(QCoreApplication::applicationFilePath().toStdString()));
    paginor::ViewerWindow window(dialogs, {kOwnFile, Parameter(argc, argv, 1), &instance});
    if (window.BookRefused())
        return 1;
    if (window.QuitRequested() || quitOnSignals.Received())
        return 0;
    // Page passwords are asked over the window.
    dialogs.SetParent(&window);
    // Shown by the window's Search command.
    paginor::SearchWindow search(window, dialogs);
    window.show();
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv) {
    const std::string name = paginor::FilePart(argc > 0 ? argv[0] : "browser");
    const std::string first = Parameter(argc, argv, 1).value_or("");
    if (first == "--list")
        return paginor::ListCommand(kOwnFile, std::cout);
    if (first == "--help") {
        std::cout << Usage(name);
        return 0;
    }
    const bool exportPdf = first == "--export-pdf";
    if (exportPdf && argc < 3) {
        std::cerr << Usage(name);
        return 2;
    }
    if (!exportPdf && !paginor::WindowSystemAvailable()) {
        std::cerr << name << ": there is no display to show the book on (DISPLAY is not set).\n"
                  << name << " --export-pdf OUT.pdf writes its start page to a PDF without one.\n";
        return 1;
    }
    paginor::PrepareWebEngine(exportPdf);
    paginor::RegisterBookScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // Every window of the book, the search window and the boxes too.
    QApplication::setWindowIcon(QIcon(":/paginor.png"));
    paginor::QuitOnSignals quitOnSignals;
    const int code = exportPdf ? paginor::ExportPdf(kOwnFile, argv[2], Parameter(argc, argv, 3),
                                                    std::cin, std::cerr)
                               : ShowBook(argc, argv, quitOnSignals);
    // The window is gone and its files with it.
    quitOnSignals.EndLikeTheSignal();
    return code;
}
