#include "desktop.h"

#include "launch_environment.h"

#include <QProcess>
#include <QStandardPaths>

namespace paginor {

// xdg-open, as Qt's desktop services would run it, but with the environment the book was started
// with: the library path, fonts and Qt's variables the launcher set for the viewer would break
// the desktop's programs.
void QtDesktop::Open(const QUrl& url) {
    QProcessEnvironment environment;
    for (const std::string& entry : EnvironmentBeforeLaunch(StartEnvironment())) {
        const size_t equals = entry.find('=');
        if (equals != std::string::npos && equals > 0)
            environment.insert(QString::fromStdString(entry.substr(0, equals)),
                               QString::fromStdString(entry.substr(equals + 1)));
    }
    const QString opener = QStandardPaths::findExecutable(
        "xdg-open", environment.value("PATH", "/usr/local/bin:/usr/bin:/bin").split(':'));
    if (opener.isEmpty())
        return;
    QProcess process;
    process.setProgram(opener);
    process.setArguments({QString::fromUtf8(url.toEncoded())});
    process.setProcessEnvironment(environment);
    process.startDetached();
}

} // namespace paginor
