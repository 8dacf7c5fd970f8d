#include "case_lookup.h"

#include "text.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>
#include <vector>

namespace paginor {

namespace {

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool Exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

std::vector<std::string> NamesIn(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* listing = ::opendir(dir.c_str())) {
        while (const dirent* entry = ::readdir(listing))
            names.emplace_back(entry->d_name);
        ::closedir(listing);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

std::optional<std::string> FindFileIgnoringCase(const std::string& path) {
    if (path.empty())
        return std::nullopt;
    if (IsRegularFile(path))
        return path;

    const bool absolute = path.front() == '/';
    std::string found = absolute ? "/" : "";
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string component = path.substr(start, end - start);
        start = end + 1;
        if (component.empty())
            continue;
        const std::string dir = found.empty() ? "." : found;
        std::string next = found + component;
        if (!Exists(next)) {
            const std::vector<std::string> names = NamesIn(dir);
            const auto match = std::find_if(names.begin(), names.end(), [&](const std::string& n) {
                return EqualIgnoringAsciiCase(n, component);
            });
            if (match == names.end())
                return std::nullopt;
            next = found + *match;
        }
        found = end < path.size() ? next + "/" : next;
    }
    if (IsRegularFile(found))
        return found;
    return std::nullopt;
}

} // namespace paginor
