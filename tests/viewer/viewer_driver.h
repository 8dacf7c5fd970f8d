// Driving the viewer window headless: waiting for its page display, asking the page and
// clicking in it.
#pragma once

#include "desktop.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

class QWebEngineView;

namespace paginor {
class ViewerWindow;
}

namespace paginor::test {

// Stands in for the desktop: what would have been opened, as the desktop would get it.
struct RecordingDesktop : Desktop {
    std::vector<std::string> opened;
    void Open(const QUrl& url) override {
        opened.push_back(url.toString(QUrl::FullyEncoded).toStdString());
    }
};

// Long enough for Chromium to start and load a page on a slow machine.
inline constexpr int kLoadMilliseconds = 60000;

QWebEngineView* PageView(ViewerWindow& form);

// Waits for the next page load to end; true when it succeeded.
bool WaitForLoad(ViewerWindow& form);

// The script's result as text, run in the top document of the display, in the page's own
// world.
std::string RunJavaScript(ViewerWindow& form, const QString& script);

// Keeps the event loop running until `done` holds; false when the time ran out.
bool WaitUntil(const std::function<bool()>& done, int milliseconds = kLoadMilliseconds);

// Clicks the element the script expression names (in the top document or in a frame) with the
// mouse, as a reader would.
void ClickElement(ViewerWindow& form, const QString& element);

// The names in a folder, hidden ones included.
QStringList FilesIn(const std::string& dir);

} // namespace paginor::test
