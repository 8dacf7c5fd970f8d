#include "book_identity.h"

#include "archive_reader.h"

#include <sha2.h>

namespace paginor {

std::string BookDigest(const std::string& archiveFile) {
    ArchiveWalk walk(archiveFile);
    if (walk.start() != ArchiveWalk::Start::Found)
        return {};
    SHA2_CTX hash;
    SHA256Init(&hash);
    while (walk.Next()) {
        const ArchiveEntry& entry = walk.entry();
        const std::string record = entry.name + '\0' + std::to_string(entry.size) + '\0' +
                                   std::to_string(entry.crc) + '\0';
        SHA256Update(&hash, reinterpret_cast<const uint8_t*>(record.data()), record.size());
        if (walk.Skip() != EntryProblem::None)
            break;
    }
    unsigned char sum[SHA256_DIGEST_LENGTH];
    SHA256Final(sum, &hash);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string digest;
    for (size_t i = 0; i < 16; ++i) {
        digest += kHex[sum[i] >> 4];
        digest += kHex[sum[i] & 15];
    }
    return digest;
}

} // namespace paginor
