#include "book_entries.h"

#include "archive_reader.h"
#include "files.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

namespace paginor::test {

std::vector<BookEntry> ReadBookEntries(const std::string& ebook) {
    std::vector<BookEntry> entries;
    ArchiveWalk walk(ebook);
    EXPECT_EQ(walk.start(), ArchiveWalk::Start::Found) << ebook;
    while (walk.Next()) {
        BookEntry entry{walk.entry().name, ""};
        const EntryProblem problem = walk.Decode([&](const unsigned char* data, size_t size) {
            entry.bytes.append(reinterpret_cast<const char*>(data), size);
            return true;
        });
        EXPECT_EQ(problem, EntryProblem::None) << entry.name;
        entries.push_back(std::move(entry));
    }
    EXPECT_FALSE(walk.cutShort()) << ebook;
    return entries;
}

std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::map<std::string, std::string> FolderTree(const std::string& folder) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            tree[std::filesystem::relative(entry.path(), folder).string()] =
                ReadFileBytes(entry.path());
    return tree;
}

} // namespace paginor::test
