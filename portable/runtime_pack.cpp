#include "runtime_pack.h"

#include "descriptor.h"
#include "files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <lzma.h>
#include <set>
#include <sha2.h>
#include <sys/stat.h>
#include <unistd.h>

namespace paginor {

namespace {

constexpr size_t kBlock = 1 << 20;
constexpr size_t kMaxPath = 4096;
// Far above what any preset needs (xz -9 wants 65 MiB), far below what would hurt a machine.
constexpr uint64_t kDecoderMemoryLimit = 512ull << 20;

uint64_t LittleEndian64(const unsigned char* bytes) {
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = value << 8 | bytes[i];
    return value;
}

std::string Hex(const unsigned char* bytes, size_t size) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (size_t i = 0; i < size; ++i) {
        hex += kDigits[bytes[i] >> 4];
        hex += kDigits[bytes[i] & 15];
    }
    return hex;
}

FileError PackError(const std::string& bookFile, const std::string& reason) {
    return FileError("Cannot unpack the runtime in " + bookFile + ": " + reason);
}

// The xz stream of a pack, decompressed on demand while its compressed bytes are hashed.
class PackStream {
public:
    PackStream(const std::string& bookFile, uint64_t offset, const RuntimePackHeader& header)
        : bookFile_(bookFile), fd_(OpenRegularFile(bookFile)), next_(offset),
          left_(header.streamBytes), input_(kBlock) {
        SHA256Init(&hash_);
        if (lzma_stream_decoder(&stream_, kDecoderMemoryLimit, 0) != LZMA_OK)
            throw PackError(bookFile_, "no memory for the decompressor");
    }
    ~PackStream() { lzma_end(&stream_); }
    PackStream(const PackStream&) = delete;
    PackStream& operator=(const PackStream&) = delete;

    // Exactly `size` bytes of the list.
    void Read(void* into, size_t size) {
        stream_.next_out = static_cast<uint8_t*>(into);
        stream_.avail_out = size;
        while (stream_.avail_out > 0 && !ended_)
            ended_ = Step();
        if (stream_.avail_out > 0)
            throw PackError(bookFile_, "the list of files ends too early");
    }

    // The list has ended: the stream must end with it, and its digest must be the header's.
    void Finish(const std::string& digest) {
        uint8_t extra = 0;
        while (!ended_) {
            stream_.next_out = &extra;
            stream_.avail_out = 1;
            ended_ = Step();
            if (stream_.avail_out == 0)
                throw PackError(bookFile_, "there are bytes after the end of the list of files");
        }
        if (stream_.avail_in > 0 || left_ > 0)
            throw PackError(bookFile_, "there are bytes after the end of the compressed data");
        unsigned char sum[SHA256_DIGEST_LENGTH];
        SHA256Final(sum, &hash_);
        if (Hex(sum, sizeof sum) != digest)
            throw PackError(bookFile_, "its check sum does not match");
    }

private:
    // One round of the decompressor; true once the stream has ended.
    bool Step() {
        if (stream_.avail_in == 0 && left_ > 0) {
            const size_t want = static_cast<size_t>(std::min<uint64_t>(left_, input_.size()));
            const long got = ReadUpToAt(fd_.get(), input_.data(), want, next_);
            if (got < 0)
                throw FileErrorFromErrno("Cannot read file", bookFile_);
            if (static_cast<size_t>(got) < want)
                throw PackError(bookFile_, "the book file is cut short");
            SHA256Update(&hash_, input_.data(), want);
            next_ += want;
            left_ -= want;
            stream_.next_in = input_.data();
            stream_.avail_in = want;
        }
        const lzma_ret result =
            lzma_code(&stream_, stream_.avail_in == 0 && left_ == 0 ? LZMA_FINISH : LZMA_RUN);
        switch (result) {
        case LZMA_OK:
            return false;
        case LZMA_STREAM_END:
            return true;
        case LZMA_MEM_ERROR:
            throw PackError(bookFile_, "no memory for the decompressor");
        case LZMA_MEMLIMIT_ERROR:
            throw PackError(bookFile_, "it needs too much memory to decompress");
        case LZMA_BUF_ERROR:
            throw PackError(bookFile_, "its compressed data is cut short");
        default:
            throw PackError(bookFile_, "its compressed data is damaged");
        }
    }

    std::string bookFile_;
    Descriptor fd_;
    uint64_t next_;
    uint64_t left_;
    std::vector<uint8_t> input_;
    lzma_stream stream_ = LZMA_STREAM_INIT;
    bool ended_ = false;
    SHA2_CTX hash_;
};

// Why the path may not be unpacked; empty when it may.
std::string PathFault(const std::string& path, const std::set<std::string>& folders,
                      const std::string& reservedName) {
    if (path.empty() || path.size() > kMaxPath)
        return "a path is empty or too long";
    if (std::any_of(path.begin(), path.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }))
        return "a path holds a control character";
    if (path == reservedName)
        return "the path " + path + " is reserved";
    for (size_t start = 0;;) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string name = path.substr(start, end - start);
        if (name.empty() || name == "." || name == "..")
            return "the path " + path + " is not a plain path inside the runtime's folder";
        if (end == path.size())
            break;
        start = end + 1;
    }
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos && folders.count(path.substr(0, slash)) == 0)
        return "the path " + path + " lies in no folder listed before it";
    return "";
}

template <typename Number> Number ReadNumber(PackStream& stream) {
    unsigned char bytes[sizeof(Number)];
    stream.Read(bytes, sizeof bytes);
    Number value = 0;
    for (size_t i = sizeof bytes; i-- > 0;)
        value = static_cast<Number>(value << 8 | bytes[i]);
    return value;
}

} // namespace

RuntimePackHeader ReadRuntimePackHeader(const std::string& bookFile, uint64_t offset,
                                        uint64_t size) {
    const auto fault = [&](const std::string& reason) {
        return FileError("Cannot read the runtime in " + bookFile + ": " + reason);
    };
    struct stat info {};
    const Descriptor fd = OpenRegularFile(bookFile, &info);
    if (offset > static_cast<uint64_t>(info.st_size) ||
        size > static_cast<uint64_t>(info.st_size) - offset)
        throw fault("the book file is cut short");
    unsigned char bytes[kRuntimePackHeaderSize];
    if (size < sizeof bytes)
        throw fault("it is too short");
    const long got = ReadUpToAt(fd.get(), bytes, sizeof bytes, offset);
    if (got < 0)
        throw FileErrorFromErrno("Cannot read file", bookFile);
    if (static_cast<size_t>(got) < sizeof bytes)
        throw fault("the book file is cut short");
    if (std::memcmp(bytes, kRuntimePackMagic, sizeof kRuntimePackMagic) != 0)
        throw fault("it is no packed runtime");
    RuntimePackHeader header;
    header.digest = Hex(bytes + 8, 32);
    header.contentBytes = LittleEndian64(bytes + 40);
    header.streamBytes = LittleEndian64(bytes + 48);
    if (header.streamBytes != size - sizeof bytes)
        throw fault("its length does not match the book's layout");
    return header;
}

std::vector<RuntimeEntry> UnpackRuntimePack(const std::string& bookFile, uint64_t offset,
                                            const RuntimePackHeader& header, int dirFd,
                                            const std::string& reservedName,
                                            const std::function<void(double)>& progress) {
    PackStream stream(bookFile, offset + kRuntimePackHeaderSize, header);
    std::vector<RuntimeEntry> entries;
    std::set<std::string> folders;
    std::vector<char> block(kBlock);
    uint64_t written = 0;
    for (;;) {
        char kind = 0;
        stream.Read(&kind, 1);
        if (kind == 'e')
            break;
        if (kind != 'd' && kind != 'f' && kind != 'x')
            throw PackError(bookFile, "the list of files holds an unknown kind of entry");
        std::string path(ReadNumber<uint16_t>(stream), '\0');
        stream.Read(path.data(), path.size());
        const std::string fault = PathFault(path, folders, reservedName);
        if (!fault.empty())
            throw PackError(bookFile, fault);
        const auto makeError = [&] {
            return PackError(bookFile, "cannot make " + path + ": " + std::strerror(errno));
        };
        if (kind == 'd') {
            if (::mkdirat(dirFd, path.c_str(), 0755) != 0)
                throw makeError();
            folders.insert(path);
            entries.push_back({RuntimeEntry::Kind::Folder, path, 0});
            continue;
        }
        const uint64_t size = ReadNumber<uint64_t>(stream);
        Descriptor out(::openat(dirFd, path.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                kind == 'x' ? 0755 : 0644));
        if (out.get() < 0)
            throw makeError();
        for (uint64_t left = size; left > 0;) {
            const size_t part = static_cast<size_t>(std::min<uint64_t>(left, block.size()));
            stream.Read(block.data(), part);
            if (!WriteAll(out.get(), block.data(), part))
                throw makeError();
            left -= part;
            written += part;
            if (progress && header.contentBytes > 0)
                progress(std::min(1.0, static_cast<double>(written) / header.contentBytes));
        }
        if (!out.Close())
            throw makeError();
        entries.push_back({static_cast<RuntimeEntry::Kind>(kind), path, size});
    }
    stream.Finish(header.digest);
    return entries;
}

} // namespace paginor
