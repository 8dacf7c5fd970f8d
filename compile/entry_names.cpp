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

// Without the trailing slashes; "/" stays.
std::string_view WithoutTrailingSlashes(std::string_view path) {
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    return path;
}

std::string FullPath(const std::string& path) {
    return std::string(WithoutTrailingSlashes(
        IsPlainFullPath(path) ? path : fs::absolute(path).lexically_normal().string()));
}

} // namespace

EntryNaming::EntryNaming(const std::string& compileFolder) {
    if (compileFolder.empty())
        return;
    const std::string folder = FullPath(compileFolder);
    inside_ = folder == "/" ? folder : folder + "/";
    const std::string name = fs::path(folder).filename().string();
    prefix_ = name.empty() ? "" : name + "/";
}

std::string EntryNaming::operator()(const SourceFile& file) const {
    if (!file.archiveName.empty())
        return file.archiveName;
    if (file.name.find('/') == std::string::npos)
        return file.name; // a button picture, looked for in the current folder
    if (!inside_.empty()) {
        // The gathering's paths are full already: most names need no copy.
        std::string made;
        if (!IsPlainFullPath(file.name))
            made = FullPath(file.name);
        const std::string_view full = WithoutTrailingSlashes(made.empty() ? file.name : made);
        if (full.size() > inside_.size() && full.compare(0, inside_.size(), inside_) == 0) {
            std::string name = prefix_;
            name += full.substr(inside_.size());
            return name;
        }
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
