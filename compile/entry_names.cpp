#include "entry_names.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

namespace paginor {

namespace {

namespace fs = std::filesystem;

// Absolute, without an empty, "." or ".." part but for a slash at the end: as the gathering
// makes the paths of a compile folder given in full.
bool IsPlainFullPath(std::string_view path) {
    if (path.empty() || path[0] != '/')
        return false;
    for (size_t start = 1; start < path.size();) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        if ((part.empty() && end < path.size()) || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

std::string FullPath(const std::string& path) {
    std::string full =
        IsPlainFullPath(path) ? path : fs::absolute(path).lexically_normal().string();
    while (full.size() > 1 && full.back() == '/')
        full.pop_back();
    return full;
}

} // namespace

EntryNaming::EntryNaming(const std::string& compileFolder) {
    if (compileFolder.empty())
        return;
    folder_ = FullPath(compileFolder);
    name_ = fs::path(folder_).filename().string();
}

std::string EntryNaming::operator()(const SourceFile& file) const {
    if (!file.archiveName.empty())
        return file.archiveName;
    if (file.name.find('/') == std::string::npos)
        return file.name; // a button picture, looked for in the current folder
    if (!folder_.empty()) {
        const std::string full = FullPath(file.name);
        const std::string inside = folder_ == "/" ? folder_ : folder_ + "/";
        if (full.size() > inside.size() && full.compare(0, inside.size(), inside) == 0)
            return (name_.empty() ? "" : name_ + "/") + full.substr(inside.size());
    }
    return fs::path(file.name).filename().string();
}

bool EntryComesBefore(const std::string& a, const std::string& b) {
    size_t start = 0;
    for (;;) {
        const size_t endA = a.find('/', start);
        const size_t endB = b.find('/', start);
        const bool folderA = endA != std::string::npos;
        const bool folderB = endB != std::string::npos;
        if (folderA != folderB)
            return folderB; // a file of this level comes first
        const std::string_view partA = std::string_view(a).substr(start, endA - start);
        const std::string_view partB = std::string_view(b).substr(start, endB - start);
        if (partA != partB || !folderA)
            return partA < partB;
        start = endA + 1;
    }
}

} // namespace paginor
