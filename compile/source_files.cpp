#include "source_files.h"

#include "files.h"
#include "text.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <iterator>
#include <memory>
#include <sys/stat.h>

namespace paginor {

namespace {

struct FolderClose {
    void operator()(DIR* folder) const { ::closedir(folder); }
};

FileFacts FactsOf(const struct stat& st) {
    return {st.st_dev, st.st_ino, static_cast<uint64_t>(st.st_size), st.st_mtime};
}

// `dir` ends in '/'. Files of a folder come before those of its subfolders, each group in
// name order, so that two scans of one tree list the same. Each file is looked at by its name
// within the open folder: a look along its whole path costs more than the rest of its gathering.
void AddFolder(const std::string& dir, bool recurse, std::vector<SourceFile>& found,
               std::vector<std::string>* special = nullptr) {
    const std::unique_ptr<DIR, FolderClose> folder(::opendir(dir.c_str()));
    if (!folder)
        return;
    const int fd = ::dirfd(folder.get());
    std::vector<SourceFile> files;
    std::vector<std::string> folders;
    while (const dirent* entry = ::readdir(folder.get())) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        unsigned char type = entry->d_type;
        struct stat st {};
        if (type == DT_UNKNOWN) { // a file system that does not tell
            if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            type = IFTODT(st.st_mode);
        }
        if (type == DT_DIR) { // never a link
            if (recurse)
                folders.push_back(name);
            continue;
        }
        // A link to a file counts as the file.
        if ((type == DT_REG || type == DT_LNK) && ::fstatat(fd, name.c_str(), &st, 0) == 0) {
            if (S_ISREG(st.st_mode)) {
                files.push_back({dir + name, "", true, FactsOf(st)});
                continue;
            }
            type = S_ISDIR(st.st_mode) ? DT_DIR : DT_UNKNOWN;
        }
        // Pipes, sockets and devices are never read: one could hold the compile up for good.
        if (special && type != DT_DIR && type != DT_LNK)
            special->push_back(dir + name);
    }
    const auto byName = [](const SourceFile& a, const SourceFile& b) {
        return a.name < b.name;
    };
    std::sort(files.begin(), files.end(), byName);
    std::sort(folders.begin(), folders.end());
    found.insert(found.end(), std::make_move_iterator(files.begin()),
                 std::make_move_iterator(files.end()));
    for (const std::string& name : folders)
        AddFolder(dir + name + "/", recurse, found, special);
}

} // namespace

std::optional<FileFacts> LookAtFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return FactsOf(st);
}

std::string LowerExtension(const std::string& name) {
    const std::string part = FilePart(name);
    const size_t dot = part.rfind('.');
    return dot == std::string::npos ? std::string() : LowerAscii(part.substr(dot));
}

bool IsPageName(const std::string& name) {
    const std::string extension = LowerExtension(name);
    return extension == ".htm" || extension == ".html";
}

std::vector<std::string> FolderPages(const std::string& folder, bool recurse) {
    std::vector<SourceFile> found;
    if (folder.empty() || !DirectoryExists(folder))
        return {};
    const std::string top = folder.back() == '/' ? folder : folder + "/";
    AddFolder(top, recurse, found);
    std::vector<std::string> pages;
    for (const SourceFile& file : found)
        if (IsPageName(file.name))
            pages.push_back(file.name.substr(top.size()));
    return pages;
}

std::vector<SourceFile> GatherFiles(const CompilerSettings& settings,
                                    std::vector<std::string>* specialFiles) {
    std::vector<SourceFile> found;
    const std::string& dir = settings.sourceDir;
    if (!dir.empty() && DirectoryExists(dir))
        AddFolder(dir.back() == '/' ? dir : dir + "/", settings.recurse, found, specialFiles);

    for (const auto* pictures : {&settings.focusPictures, &settings.noFocusPictures})
        for (const std::string& picture : *pictures) {
            const std::string bare = FilePart(StripQuotes(picture));
            if (!TrimBlanks(bare).empty())
                found.push_back({bare, "", true});
        }

    for (const std::string* file : {&settings.logoFile, &settings.clickSoundFile}) {
        const std::string name = StripQuotes(*file);
        if (!TrimBlanks(name).empty())
            found.push_back({name, FilePart(name), true});
    }
    return found;
}

} // namespace paginor
