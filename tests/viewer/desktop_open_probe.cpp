// desktop_open_probe URL: sets a variable of its own, as the viewer does for WebEngine, then
// hands URL to the desktop as the viewer does.
#include "desktop.h"

#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--set-by-the-viewer", 1);
    paginor::QtDesktop().Open(QUrl(QString::fromUtf8(argv[1])));
    return 0;
}
