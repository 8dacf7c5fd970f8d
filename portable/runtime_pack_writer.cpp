#include "runtime_pack_writer.h"

#include "descriptor.h"
#include "files.h"

#include <algorithm>
#include <filesystem>
#include <lzma.h>
#include <sha2.h>
#include <sys/stat.h>
#include <unistd.h>

namespace paginor {

namespace {

constexpr size_t kBlock = 1 << 20;

void AddFolder(const std::string& root, const std::string& relative,
               std::vector<PackSource>& sources) {
    const std::string folder = relative.empty() ? root : root + "/" + relative;
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error))
        names.push_back(it->path().filename().string());
    if (error)
        throw FileError("Cannot read folder " + folder + ": " + error.message());
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = relative.empty() ? name : relative + "/" + name;
        const std::string full = root + "/" + path;
        struct stat info {};
        if (::lstat(full.c_str(), &info) != 0)
            throw FileErrorFromErrno("Cannot read", full);
        if (S_ISDIR(info.st_mode)) {
            sources.push_back({RuntimeEntry::Kind::Folder, path, ""});
            AddFolder(root, path, sources);
        } else if (S_ISREG(info.st_mode)) {
            sources.push_back(
                {(info.st_mode & S_IXUSR) ? RuntimeEntry::Kind::Program : RuntimeEntry::Kind::File,
                 path, full});
        } else {
            throw FileError("Cannot pack " + full + ": it is neither a folder nor a regular file");
        }
    }
}

void PutLittleEndian(std::string& bytes, uint64_t value, int size) {
    for (int i = 0; i < size; ++i, value >>= 8)
        bytes += static_cast<char>(value & 0xff);
}

// The xz encoder writing into the pack file and hashing what it writes.
class PackEncoder {
public:
    PackEncoder(int fd, const std::string& packFile, uint32_t preset)
        : fd_(fd), packFile_(packFile), output_(kBlock) {
        SHA256Init(&hash_);
        lzma_options_lzma lzma{};
        if (lzma_lzma_preset(&lzma, preset))
            throw FileError("Cannot write file " + packFile + ": no such xz preset");
        lzma_filter filters[] = {
            {LZMA_FILTER_X86, nullptr}, {LZMA_FILTER_LZMA2, &lzma}, {LZMA_VLI_UNKNOWN, nullptr}};
        if (lzma_stream_encoder(&stream_, filters, LZMA_CHECK_CRC64) != LZMA_OK)
            throw FileError("Cannot write file " + packFile + ": cannot start the compressor");
    }
    ~PackEncoder() { lzma_end(&stream_); }
    PackEncoder(const PackEncoder&) = delete;
    PackEncoder& operator=(const PackEncoder&) = delete;

    void Put(const void* bytes, size_t size) {
        stream_.next_in = static_cast<const uint8_t*>(bytes);
        stream_.avail_in = size;
        while (stream_.avail_in > 0)
            Step(LZMA_RUN);
    }

    // Ends the stream; returns its SHA-256 and its length.
    std::pair<std::string, uint64_t> Finish() {
        while (!Step(LZMA_FINISH)) {
        }
        std::string sum(SHA256_DIGEST_LENGTH, '\0');
        SHA256Final(reinterpret_cast<uint8_t*>(sum.data()), &hash_);
        return {sum, stream_.total_out};
    }

private:
    bool Step(lzma_action action) {
        stream_.next_out = output_.data();
        stream_.avail_out = output_.size();
        const lzma_ret result = lzma_code(&stream_, action);
        if (result != LZMA_OK && result != LZMA_STREAM_END)
            throw FileError("Cannot write file " + packFile_ + ": the compressor failed (" +
                            std::to_string(result) + ")");
        const size_t produced = output_.size() - stream_.avail_out;
        SHA256Update(&hash_, output_.data(), produced);
        if (!WriteAll(fd_, output_.data(), produced))
            throw FileErrorFromErrno("Cannot write file", packFile_);
        return result == LZMA_STREAM_END;
    }

    int fd_;
    std::string packFile_;
    std::vector<uint8_t> output_;
    lzma_stream stream_ = LZMA_STREAM_INIT;
    SHA2_CTX hash_;
};

} // namespace

std::vector<PackSource> FolderPackSources(const std::string& folder) {
    std::vector<PackSource> sources;
    AddFolder(folder, "", sources);
    return sources;
}

void WriteRuntimePack(const std::vector<PackSource>& sources, const std::string& packFile,
                      uint32_t preset) {
    uint64_t contentBytes = 0;
    std::vector<uint64_t> sizes;
    for (const PackSource& source : sources) {
        struct stat info {};
        if (source.kind != RuntimeEntry::Kind::Folder)
            OpenRegularFile(source.sourceFile, &info);
        sizes.push_back(static_cast<uint64_t>(info.st_size));
        contentBytes += sizes.back();
    }
    FileReplacement file(packFile);
    if (::lseek(file.fd(), static_cast<off_t>(kRuntimePackHeaderSize), SEEK_SET) < 0)
        throw FileErrorFromErrno("Cannot write file", packFile);
    PackEncoder encoder(file.fd(), packFile, preset);
    std::vector<char> block(kBlock);
    for (size_t i = 0; i < sources.size(); ++i) {
        const PackSource& source = sources[i];
        std::string record(1, static_cast<char>(source.kind));
        PutLittleEndian(record, source.path.size(), 2);
        record += source.path;
        if (source.kind != RuntimeEntry::Kind::Folder)
            PutLittleEndian(record, sizes[i], 8);
        encoder.Put(record.data(), record.size());
        if (source.kind == RuntimeEntry::Kind::Folder)
            continue;
        const Descriptor in = OpenRegularFile(source.sourceFile);
        uint64_t left = sizes[i];
        for (long got = 1; left > 0 && got > 0; left -= static_cast<uint64_t>(got)) {
            got = ReadUpTo(in.get(), block.data(),
                           static_cast<size_t>(std::min<uint64_t>(left, block.size())));
            if (got < 0)
                throw FileErrorFromErrno("Cannot read file", source.sourceFile);
            encoder.Put(block.data(), static_cast<size_t>(got));
        }
        if (left > 0)
            throw FileError("Cannot read file " + source.sourceFile + ": it shrank while packed");
    }
    encoder.Put("e", 1);
    const auto [digest, streamBytes] = encoder.Finish();
    std::string header(kRuntimePackMagic, sizeof kRuntimePackMagic);
    header += digest;
    PutLittleEndian(header, contentBytes, 8);
    PutLittleEndian(header, streamBytes, 8);
    if (::pwrite(file.fd(), header.data(), header.size(), 0) != static_cast<ssize_t>(header.size()))
        throw FileErrorFromErrno("Cannot write file", packFile);
    file.Commit(0644);
}

} // namespace paginor
