/*
 * Reads and unpacks the runtime pack that runtime_pack.h lays out. ReadRuntimePackHeader reads the
 * fixed header and the frame table. It checks that the frames exactly fill the pack and that the
 * table reproduces the stored digest. UnpackRuntimePack then opens a FrameStream over those
 * frames: worker threads decompress frames up to kFramesAhead beyond the reader, while the calling
 * thread reads the list record by record. For each record it checks the path, makes the folder or
 * file under the given folder descriptor, and reverses the branch filter for upper-case kinds. The
 * stream refers to the header's frame table, so the header must outlive it.
 */
#include "runtime_pack.h"

#include "branch_filter.h"
#include "descriptor.h"
#include "files.h"
#include "sha256.h"
#include "text.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <zstd.h>

namespace paginor {

namespace {

// The buffer each file's bytes pass through on their way to disk, the filter's held-back bytes
// included: 1 MiB.
constexpr size_t kBlock = 1 << 20;
// Longest path a record may name; its 16-bit length field could name up to 65535 bytes.
constexpr size_t kMaxPath = 4096;
// Far above what a runtime needs (a few hundred frames), far below what would hurt a machine.
constexpr uint64_t kMaxFrames = 1 << 16;
// Frames decompressed ahead of the writer: bounds the memory to a few frames.
constexpr size_t kFramesAhead = 4;

// Builds the value from the last byte down, so bytes[0] ends lowest: 01 00 00 00 00 00 00 00 gives
// 1.
uint64_t LittleEndian64(const unsigned char* bytes) {
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = value << 8 | bytes[i];
    return value;
}

// Used by both the stream and the unpacker, so every fault found while unpacking names the book
// file before its reason.
FileError PackError(const std::string& bookFile, const std::string& reason) {
    return FileError("Cannot unpack the runtime in " + bookFile + ": " + reason);
}

// The list the frames hold, read in order while worker threads decompress and check the
// frames ahead of it.
class FrameStream {
public:
    // Opens the book on its own descriptor and starts one to four workers, which begin claiming
    // frames at once; the max guards against hardware_concurrency reporting 0.
    FrameStream(const std::string& bookFile, uint64_t offset, const RuntimePackHeader& header)
        : bookFile_(bookFile), fd_(OpenRegularFile(bookFile)), offset_(offset),
          frames_(header.frames) {
        const unsigned cores = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
        for (unsigned i = 0; i < cores; ++i)
            workers_.emplace_back([this] { Work(); });
    }
    // Sets stopping_ under the lock, then wakes every waiter so idle workers leave their wait; a
    // worker mid-frame finishes that frame before it is joined. This also runs when Read throws,
    // so no worker outlives the stream.
    ~FrameStream() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        for (std::thread& worker : workers_)
            worker.join();
    }
    // Not copyable: every worker holds `this`.
    FrameStream(const FrameStream&) = delete;
    FrameStream& operator=(const FrameStream&) = delete;

    // Exactly `size` bytes of the list.
    void Read(void* into, size_t size) {
        auto* out = static_cast<char*>(into);
        // Copies from the current frame and takes the next one whenever it is used up, so one read
        // may span frames: 10 bytes with 4 left in this frame takes those 4, then 6 from the next.
        while (size > 0) {
            if (position_ == current_.size() && !NextFrame())
                throw PackError(bookFile_, "the list of files ends too early");
            const size_t part = std::min(size, current_.size() - position_);
            std::memcpy(out, current_.data() + position_, part);
            out += part;
            position_ += part;
            size -= part;
        }
    }

    // The list has ended: so must the frames.
    void Finish() {
        // Stopping inside a frame or before the last one means bytes follow the 'e' record, and
        // these are refused rather than ignored.
        if (position_ < current_.size() || next_ < frames_.size())
            throw PackError(bookFile_, "there are bytes after the end of the list of files");
    }

private:
    bool NextFrame() {
        // Only the reader thread changes next_, so it may be tested before locking.
        if (next_ >= frames_.size())
            return false;
        std::unique_lock<std::mutex> lock(mutex_);
        // Waits until a worker has stored this frame or any worker has failed; a fault found in a
        // later frame is thrown even when this frame is ready.
        changed_.wait(lock, [&] { return ready_.count(next_) > 0 || !fault_.empty(); });
        if (!fault_.empty())
            throw PackError(bookFile_, fault_);
        // The spent frame's string goes to spare_, so a worker can reuse its storage.
        spare_.push_back(std::move(current_));
        current_ = std::move(ready_[next_]);
        ready_.erase(next_);
        ++next_;
        position_ = 0;
        lock.unlock();
        // Advancing next_ lets one more frame be claimed within kFramesAhead, so the workers are
        // woken.
        changed_.notify_all();
        return true;
    }

    void Work() {
        // Each worker owns one decompression context and one buffer of compressed bytes, reused
        // for every frame it claims.
        ZSTD_DCtx* context = ZSTD_createDCtx();
        std::string packed;
        for (;;) {
            size_t index = 0;
            std::string content;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                // Frames are claimed in index order, but only while claimed_ < next_ +
                // kFramesAhead: with next_ at 2, frames up to 5 may be claimed, and frame 6 waits
                // until the reader takes frame 2.
                changed_.wait(lock, [&] {
                    return stopping_ || !fault_.empty() || claimed_ >= frames_.size() ||
                           claimed_ < next_ + kFramesAhead;
                });
                // A worker leaves once stopped, after any fault, or when every frame is claimed,
                // so spare workers exit before the reader is done.
                if (stopping_ || !fault_.empty() || claimed_ >= frames_.size())
                    break;
                index = claimed_++;
                // A frame's room used again saves the kernel's zeroing and the faults of fresh
                // pages, which cost as much as the decompression.
                if (!spare_.empty()) {
                    content = std::move(spare_.back());
                    spare_.pop_back();
                }
            }
            // Decompression runs outside the lock, so the workers proceed side by side.
            const std::string fault = Decompress(context, frames_[index], packed, content);
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                // Only the first fault is kept. The frame's slot is filled either way, and the
                // reader checks the fault before using it.
                if (!fault.empty() && fault_.empty())
                    fault_ = fault;
                ready_[index] = std::move(content);
            }
            changed_.notify_all();
        }
        ZSTD_freeDCtx(context);
    }

    // Why the frame cannot be used; empty when `content` holds it, checked.
    std::string Decompress(ZSTD_DCtx* context, const RuntimeFrame& frame, std::string& packed,
                           std::string& content) {
        // A failed ZSTD_createDCtx shows up here, on the first frame this worker claims.
        if (!context)
            return "no memory for the decompressor";
        packed.resize(frame.packedBytes);
        const long got =
            ReadUpToAt(fd_.get(), packed.data(), packed.size(), offset_ + frame.offset);
        if (got < 0)
            return std::string("cannot read the book file: ") + std::strerror(errno);
        if (static_cast<size_t>(got) < packed.size())
            return "the book file is cut short";
        // One frame with its content's size and check sum (the third bit of the byte after the
        // magic number), which zstd checks as it decompresses.
        if (packed.size() < 5 ||
            ZSTD_getFrameContentSize(packed.data(), packed.size()) != frame.contentBytes ||
            (packed[4] & 0x04) == 0 ||
            ZSTD_findFrameCompressedSize(packed.data(), packed.size()) != packed.size())
            return "its compressed data is damaged";
        // The frame must yield exactly the contentBytes its table entry states, so output that is
        // short or long fails just below.
        content.resize(frame.contentBytes);
        const size_t made = ZSTD_decompressDCtx(context, content.data(), content.size(),
                                                packed.data(), packed.size());
        if (ZSTD_isError(made) || made != frame.contentBytes)
            return "its compressed data is damaged";
        return "";
    }

    std::string bookFile_;
    Descriptor fd_;
    uint64_t offset_;
    // The header's frame table, held by reference.
    const std::vector<RuntimeFrame>& frames_;
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // Decompressed frames waiting for the reader, keyed by index; workers may finish them out of
    // order.
    std::map<size_t, std::string> ready_;
    std::vector<std::string> spare_; // rooms of frames written out
    // The first fault any worker met; once it is set, workers stop claiming and the reader throws
    // it.
    std::string fault_;
    size_t claimed_ = 0; // frames handed to a worker
    size_t next_ = 0;    // the frame the reader takes next
    bool stopping_ = false;
    // Both start empty, so the first Read pulls frame 0.
    std::string current_;
    size_t position_ = 0;
};

// Why the path may not be unpacked; empty when it may.
std::string PathFault(const std::string& path, const std::set<std::string>& folders,
                      const std::string& reservedName) {
    if (path.empty() || path.size() > kMaxPath)
        return "a path is empty or too long";
    if (std::any_of(path.begin(), path.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }))
        return "a path holds a control character";
    // Only the whole path is compared, so the reserved name is refused just at the top of the
    // folder.
    if (path == reservedName)
        return "the path " + path + " is reserved";
    // Splits at each '/' and refuses empty, "." and ".." names. So "a//b", "/a", "a/" and "a/../b"
    // all fail, and no path can climb out of the folder by its names.
    for (size_t start = 0;;) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string name = path.substr(start, end - start);
        if (name.empty() || name == "." || name == "..")
            return "the path " + path + " is not a plain path inside the runtime's folder";
        if (end == path.size())
            break;
        start = end + 1;
    }
    // The parent must be a folder made earlier in this list: "lib/x.so" needs a 'd' record for
    // "lib" before it, while a top-level name needs none.
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos && folders.count(path.substr(0, slash)) == 0)
        return "the path " + path + " lies in no folder listed before it";
    return "";
}

// Little-endian, built from the last byte down; the cast keeps uint16_t from widening through
// integer promotion.
template <typename Number> Number ReadNumber(FrameStream& stream) {
    unsigned char bytes[sizeof(Number)];
    stream.Read(bytes, sizeof bytes);
    Number value = 0;
    for (size_t i = sizeof bytes; i-- > 0;)
        value = static_cast<Number>(value << 8 | bytes[i]);
    return value;
}

} // namespace

// For each frame, hashes its contentBytes as 8 little-endian bytes, then its 32-byte sum, and
// returns the SHA-256 as hex. Offsets and packedBytes are left out, so recompressing the same
// content keeps the digest.
std::string RuntimeContentDigest(const std::vector<RuntimeFrame>& frames) {
    std::string table;
    for (const RuntimeFrame& frame : frames) {
        for (int i = 0; i < 8; ++i)
            table += static_cast<char>(frame.contentBytes >> (8 * i) & 0xff);
        table += frame.sum;
    }
    return HexText(Sha256(table.data(), table.size()));
}

RuntimePackHeader ReadRuntimePackHeader(const std::string& bookFile, uint64_t offset,
                                        uint64_t size) {
    const auto fault = [&](const std::string& reason) {
        return FileError("Cannot read the runtime in " + bookFile + ": " + reason);
    };
    struct stat info {};
    const Descriptor fd = OpenRegularFile(bookFile, &info);
    // The second test subtracts instead of adding, so offset + size cannot overflow.
    if (offset > static_cast<uint64_t>(info.st_size) ||
        size > static_cast<uint64_t>(info.st_size) - offset)
        throw fault("the book file is cut short");
    unsigned char bytes[kRuntimePackHeaderSize];
    if (size < sizeof bytes)
        throw fault("it is too short");
    const auto readAt = [&](void* into, size_t length, uint64_t at) {
        const long got = ReadUpToAt(fd.get(), into, length, at);
        if (got < 0)
            throw FileErrorFromErrno("Cannot read file", bookFile);
        if (static_cast<size_t>(got) < length)
            throw fault("the book file is cut short");
    };
    readAt(bytes, sizeof bytes, offset);
    if (std::memcmp(bytes, kRuntimePackMagic, sizeof kRuntimePackMagic) != 0)
        throw fault("it is no packed runtime");
    RuntimePackHeader header;
    // Bytes 8 to 39 hold the stored digest, 40 to 47 the content bytes and 48 to 55 the frame
    // count, matching kRuntimePackHeaderSize.
    const std::string digest = HexText(std::string(reinterpret_cast<char*>(bytes) + 8, 32));
    header.contentBytes = LittleEndian64(bytes + 40);
    const uint64_t count = LittleEndian64(bytes + 48);
    // The count bound is tested first, so count * kRuntimeFrameEntrySize (at most 65536 * 48)
    // cannot overflow; the table must also fit in what follows the header.
    if (count > kMaxFrames || count * kRuntimeFrameEntrySize > size - sizeof bytes)
        throw fault("its length does not match the book's layout");
    std::string table(count * kRuntimeFrameEntrySize, '\0');
    readAt(table.data(), table.size(), offset + sizeof bytes);
    // The frames follow the table back to back, so each offset is a running sum: with the 56-byte
    // header and two frames, the table takes 96 bytes and the first frame starts at 152.
    uint64_t next = sizeof bytes + table.size();
    for (uint64_t i = 0; i < count; ++i) {
        const auto* entry =
            reinterpret_cast<const unsigned char*>(table.data()) + i * kRuntimeFrameEntrySize;
        RuntimeFrame frame{next, LittleEndian64(entry), LittleEndian64(entry + 8),
                           std::string(reinterpret_cast<const char*>(entry) + 16, 32)};
        // next never exceeds size here, so size - next cannot wrap; capping contentBytes bounds
        // the memory each frame takes when decompressed.
        if (frame.packedBytes > size - next || frame.contentBytes > kRuntimeFrameBytes)
            throw fault("its length does not match the book's layout");
        next += frame.packedBytes;
        header.frames.push_back(std::move(frame));
    }
    // The frames must end exactly where the pack does.
    if (next != size)
        throw fault("its length does not match the book's layout");
    // The stored digest counts only if the table reproduces it; what the frames hold is checked
    // later, by zstd, as they decompress.
    header.digest = RuntimeContentDigest(header.frames);
    if (header.digest != digest)
        throw fault("its check sum does not match");
    return header;
}

std::vector<RuntimeEntry> UnpackRuntimePack(const std::string& bookFile, uint64_t offset,
                                            const RuntimePackHeader& header, int dirFd,
                                            const std::string& reservedName,
                                            const std::function<void(double)>& progress) {
    // Building the stream starts decompression; the stream and its workers end when this function
    // returns or throws.
    FrameStream stream(bookFile, offset, header);
    std::vector<RuntimeEntry> entries;
    std::set<std::string> folders;
    std::vector<char> block(kBlock);
    uint64_t written = 0;
    for (;;) {
        char kind = 0;
        stream.Read(&kind, 1);
        // 'e' ends the list, and Finish below then refuses anything after it.
        if (kind == 'e')
            break;
        // Upper case: the same kind, its bytes through the branch filter.
        const bool code = kind == 'F' || kind == 'X';
        if (code)
            kind = static_cast<char>(std::tolower(kind));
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
            // mkdirat fails on a name that already exists, so a duplicate folder record stops the
            // unpack.
            if (::mkdirat(dirFd, path.c_str(), 0755) != 0)
                throw makeError();
            folders.insert(path);
            entries.push_back({RuntimeEntry::Kind::Folder, path, 0});
            continue;
        }
        const uint64_t size = ReadNumber<uint64_t>(stream);
        // O_EXCL and O_NOFOLLOW refuse an existing name or a symbolic link, so a repeated path can
        // neither overwrite nor redirect a file; 'x' entries get mode 0755.
        Descriptor out(::openat(dirFd, path.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                kind == 'x' ? 0755 : 0644));
        if (out.get() < 0)
            throw makeError();
        // A fresh decoder for each file, as the writer uses a fresh encoder for each file.
        BranchFilter filter(BranchFilter::Direction::Decode);
        size_t kept = 0; // bytes the filter gave back, at the block's front
        for (uint64_t left = size; left > 0;) {
            // Reads no more than the room behind the kept bytes, so the block never overflows.
            const size_t part = static_cast<size_t>(std::min<uint64_t>(left, block.size() - kept));
            stream.Read(block.data() + kept, part);
            left -= part;
            const size_t ready = kept + part;
            // The filter returns how many bytes it finished; the rest are moved to the front and
            // go through again with the next read. The last piece is passed with left == 0, which
            // tells the filter the file ends there.
            const size_t done = code ? filter.Filter(reinterpret_cast<unsigned char*>(block.data()),
                                                     ready, left == 0)
                                     : ready;
            if (!WriteAll(out.get(), block.data(), done))
                throw makeError();
            kept = ready - done;
            std::memmove(block.data(), block.data() + done, kept);
            written += done;
            // Progress counts bytes written against the header's contentBytes. min caps it at 1
            // when the header states too few, and a total of 0 gives no calls.
            if (progress && header.contentBytes > 0)
                progress(std::min(1.0, static_cast<double>(written) / header.contentBytes));
        }
        // Its writing to the disk starts now, beside the rest, not all in the sync at the end.
        ::sync_file_range(out.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
        // A failed Close fails the unpack just as a failed write does.
        if (!out.Close())
            throw makeError();
        // The kind here is 'f' or 'x', the values of File and Program, and size is the size the
        // record stated.
        entries.push_back({static_cast<RuntimeEntry::Kind>(kind), path, size});
    }
    stream.Finish();
    return entries;
}

} // namespace paginor
