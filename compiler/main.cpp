#include "compile_command.h"
#include "compiler_desktop.h"
#include "compiler_window.h"
#include "focus_frame_style.h"
#include "heap_pages.h"
#include "qt_dialogs.h"
#include "window_system.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // "--settings FILE" opens the window on that book's settings instead of FOLIVANT.INI.
    std::string settingsFile;
    if (argc == 3 && (std::string(argv[1]) == "--settings")) {
        settingsFile = std::filesystem::absolute(argv[2]).lexically_normal().string();
    } else if (argc == 2 && std::string(argv[1]).rfind("--settings=", 0) == 0) {
        settingsFile =
            std::filesystem::absolute(std::string(argv[1]).substr(11)).lexically_normal().string();
    } else if (argc > 1) {
        // Handled before Qt starts, so that none of them needs a display.
        const std::string first = argv[1];
        if (first == "compile") {
            // A compile fills its heap at once and is soon over.
            paginor::ReserveLargeHeapPages();
            return paginor::CompileCommand(std::vector<std::string>(argv + 2, argv + argc),
                                           "/proc/self/exe", paginor::PortableRuntimePath(),
                                           std::cin, std::cout, std::cerr);
        }
        if (first == "--version") {
            std::puts("bindwork (Paginor) " PAGINOR_VERSION);
            return 0;
        }
        const bool help = first == "--help" || first == "-h";
        if (!help)
            std::fprintf(stderr, "bindwork: unknown argument \"%s\"\n\n", argv[1]);
        std::fputs(paginor::BindworkUsage().c_str(), help ? stdout : stderr);
        return help ? 0 : 2;
    }
    if (!paginor::WindowSystemAvailable()) {
        std::fputs("bindwork: there is no display for the compiler's window (DISPLAY is not "
                   "set).\n\"bindwork compile\" writes e-books without a window; \"bindwork "
                   "--help\" tells how.\n",
                   stderr);
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setStyle(new paginor::FocusFrameStyle);
    QApplication::setApplicationName("Paginor");
    // Desktops find the menu entry, and with it the icon, by this name.
    QGuiApplication::setDesktopFileName("org.paginor.Paginor");
    paginor::QtDialogs dialogs;
    try {
        paginor::CompilerWindow window(dialogs, settingsFile);
        dialogs.SetParent(&window);
        window.show();
        return app.exec();
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, "Paginor", e.what());
        return 1;
    }
}
