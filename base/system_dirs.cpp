#include "system_dirs.h"

#include "files.h"
#include "locked_folder.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace paginor {

namespace {

constexpr char kExtractionPrefix[] = "paginor-book-";

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Without HOME, the user's entry in /etc/passwd, read by hand: the launcher is linked
// statically, and glibc's getpwuid would then need the building system's own NSS modules.
std::string HomeDirectory() {
    const std::string home = Environment("HOME");
    if (!home.empty())
        return home;
    std::ifstream passwd("/etc/passwd");
    const std::string uid = std::to_string(::getuid());
    for (std::string line; std::getline(passwd, line);) {
        // name:password:uid:gid:comment:home:shell
        std::vector<std::string> fields;
        for (size_t start = 0, end = 0; end != std::string::npos; start = end + 1)
            fields.push_back(line.substr(start, (end = line.find(':', start)) - start));
        if (fields.size() >= 6 && fields[2] == uid)
            return fields[5];
    }
    return "";
}

// With the folders above it that are missing, as the XDG base directories ask.
void MakeDirectory(const std::string& path) {
    for (size_t end = path.find('/', 1); end != std::string::npos; end = path.find('/', end + 1))
        ::mkdir(path.substr(0, end).c_str(), 0700);
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        throw FileErrorFromErrno("Cannot create directory", path);
}

std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string FallbackRuntimeDirectory() {
    std::string dir = WithoutTrailingSlash(Environment("TMPDIR"));
    if (dir.empty())
        dir = "/tmp";
    return dir + "/paginor-run-" + std::to_string(::geteuid());
}

// Made when missing; FileError unless it is a folder of this user's own, which no one else may
// enter once this returns.
std::string PrivateDirectory(const std::string& dir) {
    MakeDirectory(dir);
    struct stat info {};
    if (::lstat(dir.c_str(), &info) != 0)
        throw FileErrorFromErrno("Cannot use directory", dir);
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        throw FileError("Cannot use directory " + dir + ": it is not a folder of this user's own");
    if ((info.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0)
        throw FileErrorFromErrno("Cannot use directory", dir);
    return dir;
}

} // namespace

std::string SettingsFolder() {
    std::string base = WithoutTrailingSlash(Environment("XDG_CONFIG_HOME"));
    if (base.empty())
        base = HomeDirectory() + "/.config";
    return base + "/paginor";
}

std::string WindowsDirectory() {
    const std::string dir = SettingsFolder();
    MakeDirectory(dir);
    return dir;
}

std::string StateDirectory() {
    std::string base = WithoutTrailingSlash(Environment("XDG_STATE_HOME"));
    if (base.empty())
        base = HomeDirectory() + "/.local/state";
    MakeDirectory(base);
    return PrivateDirectory(base + "/paginor");
}

std::string TempDirectory() {
    static const std::string dir = [] {
        std::string base = WithoutTrailingSlash(Environment("TMPDIR"));
        if (base.empty())
            base = "/tmp";
        // What books killed or crashed left goes first: nothing else would ever remove it.
        RemoveAbandonedFolders(base, kExtractionPrefix);
        return MakeLockedFolder(base, kExtractionPrefix) + "/";
    }();
    return dir;
}

std::string RuntimeDirectory() {
    const std::string base = WithoutTrailingSlash(Environment("XDG_RUNTIME_DIR"));
    return PrivateDirectory(base.empty() ? FallbackRuntimeDirectory() : base + "/paginor");
}

void SetRuntimeDirectoryWhenUnset() {
    if (!Environment("XDG_RUNTIME_DIR").empty())
        return;
    ::setenv("XDG_RUNTIME_DIR", PrivateDirectory(FallbackRuntimeDirectory()).c_str(), 1);
}

std::string PageWorkFile() {
    return TempDirectory() + "$.$";
}

} // namespace paginor
