/*
 * Finds the ZIP end record at the very end of the file, checks it against the file and against
 * where the walk begins, then reads and parses the central directory that the record names.
 * ReadArchiveDirectory reads one tail of at most a record plus the longest comment, and
 * FindEndRecord searches that tail backward. ParseEntries accepts the directory bytes only when
 * they hold exactly the record's count of headers and nothing more. The state stays Missing until
 * a record is found, is Damaged from then on, and becomes Read only when every check passes.
 */
#include "archive_directory.h"

#include "descriptor.h"
#include "zip_format.h"

#include <algorithm>
#include <optional>

namespace paginor {

namespace {

using State = ArchiveDirectory::State;

// The comment length is a 16-bit field, so this plus one record covers an end record with any
// comment.
constexpr size_t kLongestComment = 0xffff;
// Far above what any book's directory needs (65535 entries with names of 258 bytes take 20
// MiB), and it keeps a forged size from taking the memory of a whole file.
constexpr uint64_t kLargestDirectory = 64ull << 20;

std::string ReadAt(int fd, uint64_t offset, size_t size) {
    std::string bytes(size, '\0');
    const long n = ReadUpToAt(fd, bytes.data(), size, offset);
    bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return bytes;
}

const unsigned char* Bytes(const std::string& text, size_t at) {
    return reinterpret_cast<const unsigned char*>(text.data()) + at;
}

// The end record's offset in `tail`: the last signature whose record and comment end exactly
// where the file ends.
std::optional<size_t> FindEndRecord(const std::string& tail) {
    if (tail.size() < zip::kEndRecordSize)
        return std::nullopt;
    // Runs from the last place a whole record fits down to 0, so the record nearest the end wins.
    // A signature inside a comment counts only when its own length field also reaches the end of
    // the file.
    for (size_t at = tail.size() - zip::kEndRecordSize + 1; at-- > 0;) {
        if (zip::Get32(Bytes(tail, at)) == zip::kEndRecordSignature &&
            at + zip::kEndRecordSize + zip::Get16(Bytes(tail, at + zip::kEndCommentLength)) ==
                tail.size())
            return at;
    }
    return std::nullopt;
}

// The entries of the directory bytes, or nothing when they are not exactly `count` headers.
std::optional<std::vector<DirectoryEntry>> ParseEntries(const std::string& bytes, size_t count) {
    std::vector<DirectoryEntry> entries;
    entries.reserve(count);
    size_t at = 0;
    for (size_t i = 0; i < count; ++i) {
        // `at` never passes bytes.size(), so the subtraction cannot wrap. A short or foreign
        // header means the count and the bytes disagree.
        if (bytes.size() - at < zip::kCentralHeaderSize ||
            zip::Get32(Bytes(bytes, at)) != zip::kCentralHeaderSignature)
            return std::nullopt;
        const unsigned char* header = Bytes(bytes, at);
        DirectoryEntry entry;
        entry.method = zip::Get16(header + zip::kCentralMethod);
        entry.crc = zip::Get32(header + zip::kCentralCrc);
        entry.compressedSize = zip::Get32(header + zip::kCentralCompressedSize);
        entry.size = zip::Get32(header + zip::kCentralSize);
        const size_t nameLength = zip::Get16(header + zip::kCentralNameLength);
        // Three 16-bit lengths, at most 196605 bytes, so the sum cannot overflow.
        const size_t rest = nameLength + zip::Get16(header + zip::kCentralExtraLength) +
                            zip::Get16(header + zip::kCentralCommentLength);
        entry.offset = zip::Get32(header + zip::kCentralOffset);
        at += zip::kCentralHeaderSize;
        if (bytes.size() - at < rest)
            return std::nullopt;
        entry.name = bytes.substr(at, nameLength);
        // find gives npos when there is no zero byte, and the min then keeps the whole name.
        entry.name.resize(std::min(entry.name.size(), entry.name.find('\0')));
        at += rest;
        entries.push_back(std::move(entry));
    }
    if (at != bytes.size())
        return std::nullopt;
    return entries;
}

} // namespace

ArchiveDirectory ReadArchiveDirectory(int fd, uint64_t fileSize, uint64_t archiveStart) {
    ArchiveDirectory directory;
    if (fileSize < archiveStart)
        return directory;
    // The tail never reaches before archiveStart, so a signature in the book's own bytes cannot be
    // taken for the record.
    const uint64_t tailSize =
        std::min<uint64_t>(fileSize - archiveStart, zip::kEndRecordSize + kLongestComment);
    const std::string tail = ReadAt(fd, fileSize - tailSize, tailSize);
    if (tail.size() != tailSize)
        return directory;
    const std::optional<size_t> found = FindEndRecord(tail);
    if (!found)
        return directory;

    directory.state = State::Damaged;
    const unsigned char* record = Bytes(tail, *found);
    const uint64_t recordOffset = fileSize - tailSize + *found;
    const uint16_t count = zip::Get16(record + zip::kEndEntries);
    const uint32_t size = zip::Get32(record + zip::kEndDirectorySize);
    // `offset` counts from `base`, which is derived below. With the record at 5000, size 400 and
    // offset 600, the directory starts at 4600 and base is 4000, where an entry with offset 0 has
    // its local header.
    const uint32_t offset = zip::Get32(record + zip::kEndDirectoryOffset);
    // One disk only, and no room taken by a ZIP64 record: the compiler writes neither.
    if (zip::Get16(record + zip::kEndDisk) != 0 ||
        zip::Get16(record + zip::kEndDirectoryDisk) != 0 ||
        zip::Get16(record + zip::kEndDiskEntries) != count || size > recordOffset ||
        size > kLargestDirectory)
        return directory;
    // The directory is taken to end where the record begins. The size checks above keep this
    // subtraction from wrapping.
    directory.start = recordOffset - size;
    if (directory.start < archiveStart || offset > directory.start)
        return directory;
    directory.base = directory.start - offset;
    const std::string bytes = ReadAt(fd, directory.start, size);
    if (bytes.size() != size)
        return directory;
    std::optional<std::vector<DirectoryEntry>> entries = ParseEntries(bytes, count);
    if (!entries)
        return directory;
    directory.entries = std::move(*entries);
    directory.state = State::Read;
    return directory;
}

} // namespace paginor
