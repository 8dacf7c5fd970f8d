#include "book_identity.h"

#include "archive_directory.h"
#include "files.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

namespace paginor {

namespace {

// FNV-1a: the identity only tells books apart, it guards nothing.
class Digest {
public:
    void Add(const std::string& bytes) {
        for (const char byte : bytes) {
            value_ ^= static_cast<unsigned char>(byte);
            value_ *= 0x100000001b3ULL;
        }
    }
    void Add(uint64_t number) { Add(std::to_string(number) + ' '); }
    std::string Hex() const {
        char text[17];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value_));
        return text;
    }

private:
    uint64_t value_ = 0xcbf29ce484222325ULL;
};

} // namespace

std::string BookIdentity(const std::string& bookFile) {
    struct stat info {};
    const Descriptor file = OpenRegularFile(bookFile, &info);
    const ArchiveDirectory directory =
        ReadArchiveDirectory(file.get(), static_cast<uint64_t>(info.st_size), 0);
    if (directory.state != ArchiveDirectory::State::Read || directory.entries.empty()) {
        char real[PATH_MAX];
        return std::string("file:") + (::realpath(bookFile.c_str(), real) ? real : bookFile);
    }
    Digest digest;
    for (const DirectoryEntry& entry : directory.entries) {
        digest.Add(entry.name + '\0');
        digest.Add(entry.crc);
        digest.Add(entry.size);
    }
    return "book:" + digest.Hex();
}

} // namespace paginor
