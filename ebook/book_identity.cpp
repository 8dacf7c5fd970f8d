#include "book_identity.h"

#include "archive_directory.h"
#include "files.h"
#include "sha256.h"
#include "text.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>

namespace paginor {

std::string BookDigest(const std::string& bookFile) {
    struct stat info {};
    const Descriptor file = OpenRegularFile(bookFile, &info);
    const ArchiveDirectory directory =
        ReadArchiveDirectory(file.get(), static_cast<uint64_t>(info.st_size), 0);
    if (directory.state != ArchiveDirectory::State::Read || directory.entries.empty())
        return {};
    Sha256Digest hash;
    for (const DirectoryEntry& entry : directory.entries) {
        const std::string record = entry.name + '\0' + std::to_string(entry.size) + '\0' +
                                   std::to_string(entry.crc) + '\0';
        hash.Add(record.data(), record.size());
    }
    return HexText(hash.Finish().substr(0, 16));
}

std::string BookIdentity(const std::string& bookFile, std::string* digest) {
    const std::string found = BookDigest(bookFile);
    if (digest)
        *digest = found;
    if (!found.empty())
        return "book:" + found;
    char real[PATH_MAX];
    return std::string("file:") + (::realpath(bookFile.c_str(), real) ? real : bookFile);
}

} // namespace paginor
