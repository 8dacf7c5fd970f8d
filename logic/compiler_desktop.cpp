#include "compiler_desktop.h"

#include "files.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QUrl>

namespace paginor {

bool OpenFileManager(const std::string& folder) {
    const QString shown = !folder.empty() && DirectoryExists(folder)
                              ? QString::fromStdString(folder)
                              : QDir::homePath();
    return QDesktopServices::openUrl(QUrl::fromLocalFile(shown));
}

std::string HelpBookPath(const std::string& programFolder) {
    const std::string beside = programFolder + "/folivant";
    const std::string installed =
        programFolder + "/" + PAGINOR_INSTALLED_PROGRAM_TO_PRIVATE + "/folivant";
    return !FileExists(beside) && FileExists(installed) ? installed : beside;
}

std::string HelpBookPath() {
    // On Linux Qt takes the program's own path from /proc/self/exe.
    return HelpBookPath(QCoreApplication::applicationDirPath().toStdString());
}

bool StartProgram(const std::string& path) {
    return QProcess::startDetached(QString::fromStdString(path), {});
}

} // namespace paginor
