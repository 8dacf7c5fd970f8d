/*
 * Keeps the recent-files list as a text file of names, one per line. Reading drops empty lines and
 * repeats; remembering reads the list, moves the name to the front, trims the list and rewrites
 * the whole file in one replacement.
 */
#include "recent_files.h"

#include "files.h"

#include <algorithm>
#include <sstream>

namespace paginor {

namespace {

constexpr uint64_t kMaxListBytes = 64 * 1024;

} // namespace

std::vector<std::string> ReadRecentFiles(const std::string& listFile) {
    std::vector<std::string> files;
    if (!FileExists(listFile))
        return files;
    std::istringstream lines(ReadFileBytes(listFile, kMaxListBytes));
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && std::find(files.begin(), files.end(), line) == files.end())
            files.push_back(line);
    return files;
}

void RememberRecentFile(const std::string& listFile, const std::string& file, size_t kept) {
    if (file.empty() || file.find('\n') != std::string::npos)
        return; // a list of lines cannot hold it
    std::vector<std::string> files = ReadRecentFiles(listFile);
    // Any earlier entry is removed first, so the name appears only once, at the front.
    files.erase(std::remove(files.begin(), files.end(), file), files.end());
    files.insert(files.begin(), file);
    // With `kept` 0 the list file is rewritten empty.
    files.resize(std::min(files.size(), kept));
    std::string text;
    for (const std::string& name : files)
        text += name + "\n";
    ReplaceFileAtomically(listFile, text);
}

} // namespace paginor
