#include "work_folder.h"

#include "files.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace paginor {

namespace {

constexpr char kPrefix[] = "paginor-compile-";

std::string TemporaryFolder() {
    std::string dir = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir.empty() ? "/tmp" : dir;
}

// When the process started, in clock ticks after boot (field 22 of /proc/<pid>/stat).
std::optional<unsigned long long> StartTime(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return std::nullopt;
    const size_t nameEnd = line.rfind(')'); // the program's name may hold spaces and ')'
    if (nameEnd == std::string::npos)
        return std::nullopt;
    std::istringstream fields(line.substr(nameEnd + 1));
    std::string field;
    for (int number = 3; fields >> field; ++number)
        if (number == 22)
            return std::strtoull(field.c_str(), nullptr, 10);
    return std::nullopt;
}

bool StillRuns(pid_t pid, unsigned long long startTime) {
    if (const std::optional<unsigned long long> now = StartTime(pid))
        return *now == startTime;
    return ::kill(pid, 0) == 0 || errno == EPERM; // no /proc to ask
}

// "<pid>.<start time>-XXXXXX" after the prefix; false for any other name.
bool OwnerOf(const std::string& name, pid_t& pid, unsigned long long& startTime) {
    if (name.compare(0, sizeof kPrefix - 1, kPrefix) != 0)
        return false;
    std::istringstream rest(name.substr(sizeof kPrefix - 1));
    char dot = 0;
    char dash = 0;
    long long number = 0;
    if (!(rest >> number >> dot >> startTime >> dash) || dot != '.' || dash != '-' || number <= 0)
        return false;
    pid = static_cast<pid_t>(number);
    return true;
}

void RemoveStaleFolders(const std::string& base) {
    DIR* dir = ::opendir(base.c_str());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        pid_t pid = 0;
        unsigned long long startTime = 0;
        struct stat info {};
        if (!OwnerOf(name, pid, startTime) || StillRuns(pid, startTime))
            continue;
        const std::string path = base + "/" + name;
        if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
            info.st_uid != ::geteuid())
            continue;
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    ::closedir(dir);
}

} // namespace

std::string WorkFolderPrefix(pid_t pid) {
    return kPrefix + std::to_string(pid) + "." + std::to_string(StartTime(pid).value_or(0)) + "-";
}

WorkFolder::WorkFolder() {
    const std::string base = TemporaryFolder();
    RemoveStaleFolders(base);
    std::string pattern = base + "/" + WorkFolderPrefix(::getpid()) + "XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        throw FileErrorFromErrno("Cannot create directory", pattern);
    path_ = pattern + "/";
}

WorkFolder::~WorkFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

} // namespace paginor
