/*
 * Finds, one call at a time, the next page in a book's folder that holds a text. StartPageSearch
 * lists the folder once into the parallel vectors searchFiles and entryNames, which share indexes.
 * NextPageWithText resumes from searchIndex, tests each page file with FindSignature and keeps its
 * place between calls.
 */
#include "page_search.h"

#include "signatures.h"
#include "text.h"

#include <dirent.h>
#include <memory>

namespace paginor {

namespace {

constexpr size_t kLongestPattern = 254;

// Every entry of the folder but "." and "..", hidden ones included, in the order listed.
std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    // An empty folder name means the working folder. If the folder cannot be opened, the list is
    // empty and every search finds nothing.
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.empty() ? "." : folder.c_str()),
                                                  ::closedir);
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    return names;
}

} // namespace

PageSearch StartPageSearch(const std::string& serverRoot, const std::string& currentDocument) {
    PageSearch search;
    search.searchFolder = serverRoot;
    if (!search.searchFolder.empty() && search.searchFolder.back() != '/')
        search.searchFolder += '/';
    // Both this name and the entry names are upper case, so the page on display is skipped
    // whatever its letter case.
    search.skipName = UpperAscii(FilePart(currentDocument));
    for (const std::string& name : FolderEntries(search.searchFolder)) {
        const std::string upper = UpperAscii(name);
        const bool page = Contains(upper, ".HTM") || Contains(upper, ".TXT");
        // A non-page still takes a slot, as an empty text, so that an index means the same entry
        // in both vectors.
        search.searchFiles.push_back(page ? upper : std::string());
        search.entryNames.push_back(name);
    }
    return search;
}

std::optional<std::string> NextPageWithText(PageSearch& search, const std::string& text) {
    const std::string pattern = text.substr(0, kLongestPattern);
    const auto count = static_cast<int32_t>(search.searchFiles.size());
    // Starting from -1 with three entries, the loop examines entries 0, 1 and 2. An empty folder
    // gives a count of 0, so the loop never runs.
    while (search.searchIndex < count - 1) {
        const size_t i = static_cast<size_t>(++search.searchIndex);
        const std::string& entry = search.searchFiles[i];
        if (entry.empty() || entry == search.skipName)
            continue;
        if (FindSignature(search.searchFolder + search.entryNames[i], pattern, 1) >= 0)
            return search.entryNames[i];
    }
    // The next call starts again from the first entry.
    search.searchIndex = -1;
    return std::nullopt;
}

} // namespace paginor
