/*
 * Builds a runtime pack from a folder tree. FolderPackSources walks the folder in sorted name
 * order, listing each folder before what it holds, and marks files the owner may execute as
 * programs. WriteRuntimePack reads every source into one list in memory and takes each frame's
 * SHA-256 before any filtering. It then runs x86-64 ELF files through the branch filter and
 * upper-cases their kinds, compresses the frames on every core, and writes the header, table and
 * frames to a FileReplacement, committed only once every write has succeeded.
 */
#include "runtime_pack_writer.h"

#include "branch_filter.h"
#include "descriptor.h"
#include "files.h"
#include "sha256.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <zstd.h>

namespace paginor {

namespace {

// Recurses depth first, pushing a folder's record before what it holds, which the unpacker
// requires. Sorting fixes the order, and so the sums and the digest, whatever order the directory
// lists its names in.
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
        // lstat, so a symbolic link is seen as one and refused below rather than followed.
        if (::lstat(full.c_str(), &info) != 0)
            throw FileErrorFromErrno("Cannot read", full);
        if (S_ISDIR(info.st_mode)) {
            sources.push_back({RuntimeEntry::Kind::Folder, path, ""});
            AddFolder(root, path, sources);
        } else if (S_ISREG(info.st_mode)) {
            // The owner's execute bit alone decides between Program and File.
            sources.push_back(
                {(info.st_mode & S_IXUSR) ? RuntimeEntry::Kind::Program : RuntimeEntry::Kind::File,
                 path, full});
        } else {
            throw FileError("Cannot pack " + full + ": it is neither a folder nor a regular file");
        }
    }
}

// An x86-64 ELF file: a program or library, whose code the branch filter serves.
bool IsX86Code(const std::string& bytes) {
    return bytes.size() >= 20 &&
           bytes.compare(0, 5,
                         "\x7f"
                         "ELF\x02") == 0 &&
           bytes[18] == 62 && bytes[19] == 0;
}

// Appends the low `size` bytes, lowest first: value 0x0102 with size 2 appends 02 01.
void PutLittleEndian(std::string& bytes, uint64_t value, int size) {
    for (int i = 0; i < size; ++i, value >>= 8)
        bytes += static_cast<char>(value & 0xff);
}

// Compresses the list frame by frame, on every core; returns the frames' compressed bytes.
std::vector<std::string> CompressFrames(const std::string& list, int level,
                                        const std::string& packFile) {
    // Cuts the list every kRuntimeFrameBytes (16 MiB): a 20 MiB list gives two frames, of 16 MiB
    // and 4 MiB.
    const size_t count = (list.size() + kRuntimeFrameBytes - 1) / kRuntimeFrameBytes;
    std::vector<std::string> frames(count);
    // Workers take frame indices from this counter, so each frame is compressed exactly once, in
    // whatever order the workers get to it.
    std::atomic<size_t> next{0};
    std::string fault;
    std::mutex faultMutex;
    const auto work = [&] {
        ZSTD_CCtx* context = ZSTD_createCCtx();
        // A worker without a context records the fault and leaves; the others go on, and the fault
        // is thrown once all have joined.
        if (!context) {
            const std::lock_guard<std::mutex> lock(faultMutex);
            fault = "no memory for the compressor";
            return;
        }
        for (size_t i; (i = next++) < count;) {
            const size_t start = i * kRuntimeFrameBytes;
            const size_t length = std::min<size_t>(kRuntimeFrameBytes, list.size() - start);
            std::string& frame = frames[i];
            frame.resize(ZSTD_compressBound(length));
            // Reset and set for every frame, so each is a separate zstd frame with the content
            // size and check sum the unpacker demands.
            ZSTD_CCtx_reset(context, ZSTD_reset_session_and_parameters);
            ZSTD_CCtx_setParameter(context, ZSTD_c_compressionLevel, level);
            ZSTD_CCtx_setParameter(context, ZSTD_c_contentSizeFlag, 1);
            ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, 1);
            // A frame's end may repeat its start: the window spans it (level 19 takes 8 MiB).
            ZSTD_CCtx_setParameter(context, ZSTD_c_windowLog, kRuntimeFrameLog);
            const size_t made =
                ZSTD_compress2(context, frame.data(), frame.size(), list.data() + start, length);
            if (ZSTD_isError(made)) {
                const std::lock_guard<std::mutex> lock(faultMutex);
                fault = ZSTD_getErrorName(made);
                // Only this worker stops; the others finish their frames, and one recorded fault
                // is reported.
                break;
            }
            frame.resize(made);
        }
        ZSTD_freeCCtx(context);
    };
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i)
        workers.emplace_back(work);
    for (std::thread& worker : workers)
        worker.join();
    if (!fault.empty())
        throw FileError("Cannot write file " + packFile + ": the compressor failed (" + fault +
                        ")");
    return frames;
}

} // namespace

std::vector<PackSource> FolderPackSources(const std::string& folder) {
    std::vector<PackSource> sources;
    AddFolder(folder, "", sources);
    return sources;
}

void WriteRuntimePack(const std::vector<PackSource>& sources, const std::string& packFile,
                      int level) {
    // The list whole in memory (the runtime's size), so that its frames compress side by side.
    std::string list;
    uint64_t contentBytes = 0;
    struct Code {
        size_t kindAt, bytesAt, size;
    };
    std::vector<Code> code; // the x86 files in the list
    for (const PackSource& source : sources) {
        // kindAt marks the kind byte, so it can be upper-cased after the sums are taken.
        const size_t kindAt = list.size();
        list += static_cast<char>(source.kind);
        PutLittleEndian(list, source.path.size(), 2);
        list += source.path;
        if (source.kind == RuntimeEntry::Kind::Folder)
            continue;
        const std::string bytes = ReadFileBytes(source.sourceFile);
        PutLittleEndian(list, bytes.size(), 8);
        // bytesAt is the file's first content byte, just after its size; only files that IsX86Code
        // accepts are filtered.
        if (IsX86Code(bytes))
            code.push_back({kindAt, list.size(), bytes.size()});
        list += bytes;
        contentBytes += bytes.size();
    }
    list += 'e';
    // The sums are those of the list unfiltered: the digest names the content, however packed.
    std::string table;
    std::vector<RuntimeFrame> sums;
    // Cut exactly as CompressFrames cuts, so the sums line up with the frames.
    const size_t count = (list.size() + kRuntimeFrameBytes - 1) / kRuntimeFrameBytes;
    for (size_t i = 0; i < count; ++i) {
        const size_t start = i * kRuntimeFrameBytes;
        const size_t length = std::min<size_t>(kRuntimeFrameBytes, list.size() - start);
        // Offset and packedBytes stay 0: RuntimeContentDigest reads only contentBytes and sum.
        sums.push_back({0, 0, length, Sha256(list.data() + start, length)});
    }
    for (const Code& file : code) {
        // Filtering after hashing changes the compressed bytes but not the digest.
        list[file.kindAt] = static_cast<char>(std::toupper(list[file.kindAt]));
        // Encodes in place with a fresh filter for each file, passing true since the whole file is
        // at hand.
        BranchFilter(BranchFilter::Direction::Encode)
            .Filter(reinterpret_cast<unsigned char*>(list.data() + file.bytesAt), file.size, true);
    }
    const std::vector<std::string> frames = CompressFrames(list, level, packFile);
    for (size_t i = 0; i < frames.size(); ++i) {
        PutLittleEndian(table, frames[i].size(), 8);
        PutLittleEndian(table, sums[i].contentBytes, 8);
        table += sums[i].sum;
    }
    std::string header(kRuntimePackMagic, sizeof kRuntimePackMagic);
    const std::string digest = RuntimeContentDigest(sums);
    // Turns the 64 hex digits back into the 32 raw bytes that the header stores.
    for (size_t i = 0; i < digest.size(); i += 2)
        header += static_cast<char>(std::stoi(digest.substr(i, 2), nullptr, 16));
    PutLittleEndian(header, contentBytes, 8);
    PutLittleEndian(header, frames.size(), 8);
    FileReplacement file(packFile);
    // `written` turns false at the first failed write and skips every write after it; Commit runs
    // only if all succeeded.
    bool written = WriteAll(file.fd(), header.data(), header.size()) &&
                   WriteAll(file.fd(), table.data(), table.size());
    for (const std::string& frame : frames)
        written = written && WriteAll(file.fd(), frame.data(), frame.size());
    if (!written)
        throw FileErrorFromErrno("Cannot write file", packFile);
    file.Commit(0644);
}

} // namespace paginor
