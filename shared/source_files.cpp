#include "source_files.h"

#include "files.h"
#include "text.h"

#include <algorithm>
#include <filesystem>

namespace paginor {

namespace {

namespace fs = std::filesystem;

// `dir` ends in '/'. Files of a folder come before those of its subfolders, each group in
// name order, so that two scans of one tree list the same.
void AddFolder(const std::string& dir, bool recurse, std::vector<SourceFile>& found) {
    std::vector<std::string> files;
    std::vector<std::string> folders;
    std::error_code error;
    for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
        std::error_code ignored;
        const std::string name = it->path().filename().string();
        if (it->is_regular_file(ignored)) // a link to a file counts as the file
            files.push_back(name);
        else if (recurse && it->is_directory(ignored) && !it->is_symlink(ignored))
            folders.push_back(name);
    }
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
    for (const std::string& name : files)
        found.push_back({dir + name, "", true});
    for (const std::string& name : folders)
        AddFolder(dir + name + "/", recurse, found);
}

} // namespace

std::vector<SourceFile> GatherFiles(const CompilerSettings& settings) {
    std::vector<SourceFile> found;
    const std::string& dir = settings.sourceDir;
    if (!dir.empty() && DirectoryExists(dir))
        AddFolder(dir.back() == '/' ? dir : dir + "/", settings.recurse, found);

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
