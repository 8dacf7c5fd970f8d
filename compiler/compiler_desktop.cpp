#include "compiler_desktop.h"

#include "files.h"

#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QUrl>
#include <filesystem>

namespace paginor {

bool OpenFileManager(const std::string& folder) {
    const QString shown = !folder.empty() && DirectoryExists(folder)
                              ? QString::fromStdString(folder)
                              : QDir::homePath();
    return QDesktopServices::openUrl(QUrl::fromLocalFile(shown));
}

namespace {

// Beside the program in the build tree, in Paginor's private folder once installed; where
// neither holds it, the path beside it.
std::string CompanionFile(const std::string& programFolder, const std::string& name) {
    const std::string beside = programFolder + "/" + name;
    const std::string installed =
        programFolder + "/" + PAGINOR_INSTALLED_PROGRAM_TO_PRIVATE + "/" + name;
    return !FileExists(beside) && FileExists(installed) ? installed : beside;
}

// Read without Qt: the command line asks before any application object exists.
std::string RunningProgramFolder() {
    return std::filesystem::path(RunningProgramFile()).parent_path().string();
}

} // namespace

std::string HelpBookPath(const std::string& programFolder) {
    return CompanionFile(programFolder, "folivant");
}

std::string HelpBookPath() {
    return HelpBookPath(RunningProgramFolder());
}

std::string PortableRuntimePath() {
    return CompanionFile(RunningProgramFolder(), "portable-runtime");
}

bool StartProgram(const std::string& path) {
    return QProcess::startDetached(QString::fromStdString(path), {});
}

} // namespace paginor
