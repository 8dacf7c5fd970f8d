/*
 * Walks the local headers of the ZIP archive appended to a book strictly forward, checks each
 * against the central directory, and decodes entry data into a caller's receiver through
 * libdeflate or zlib. The constructor finds the archive by its signature, reads the directory and
 * orders its entries by offset. Next reads one header and its name, matches it against the
 * directory, and leaves position_ at the data with remaining_ holding the compressed size. Decode
 * runs Check, then copies or inflates through an Output that counts and CRCs every byte, and Skip
 * moves past whatever is left unread. Reopened and GoTo let another walk decode entries already
 * met, in any order.
 */
#include "archive_reader.h"

#include "book_stub.h"
#include "signatures.h"
#include "text.h"
#include "zip_format.h"

#include <algorithm>
#include <climits>
#include <fcntl.h>
#include <libdeflate.h>
#include <memory>
#include <numeric>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace paginor {

namespace {

// Chunk size for stored copies and for streamed inflate's input and output.
constexpr size_t kBlock = 1 << 16;
// Headers are read a block at a time: in a book of small pages it holds the next ones too.
constexpr size_t kHeaderBlock = 1 << 12;
// Entries up to this size, packed and unpacked, are decoded whole; memory stays bounded by it.
constexpr uint32_t kWholeEntryLimit = 8 << 20;

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A name longer than this cannot be a file name on the system.
constexpr size_t kLongestComponent = NAME_MAX;
// What the system allows a whole path, less room for the extraction folder's own path.
constexpr size_t kLongestPath = PATH_MAX - 256;

// Deleter, so that the decompressor held in a unique_ptr is freed by libdeflate.
struct DecompressorFree {
    void operator()(libdeflate_decompressor* decompressor) const {
        libdeflate_free_decompressor(decompressor);
    }
};

} // namespace

std::string EntryProblemText(EntryProblem problem) {
    switch (problem) {
    case EntryProblem::None:
        return "";
    case EntryProblem::EmptyName:
        return "its name is empty";
    case EntryProblem::UnsafeName:
        return "its name leads outside the extraction folder";
    case EntryProblem::NameTooLong:
        return "its name is longer than the system allows";
    case EntryProblem::Encrypted:
        return "it is encrypted";
    case EntryProblem::UnknownMethod:
        return "its compression method is not supported";
    case EntryProblem::SizesAfterData:
        return "its sizes are not in its header";
    case EntryProblem::NotAsInDirectory:
        return "its header does not agree with the archive's directory";
    case EntryProblem::CutShort:
        return "the e-book file ends inside it";
    case EntryProblem::BadData:
        return "its compressed data is damaged";
    case EntryProblem::DataAfterStream:
        return "its compressed data ends before its compressed size";
    case EntryProblem::WrongSize:
        return "its size differs from the size in its header";
    case EntryProblem::BadCrc:
        return "its data does not match its CRC-32 checksum";
    case EntryProblem::OutputFailed:
        return "it could not be written";
    case EntryProblem::NotReached:
        return "it is in the archive's directory, but its header cannot be found";
    }
    return "";
}

// Decode marks the walk done on these three and ListArchive stops after them; every other problem
// lets the walk move on to the next header.
bool EndsWalk(EntryProblem problem) {
    return problem == EntryProblem::EmptyName || problem == EntryProblem::SizesAfterData ||
           problem == EntryProblem::CutShort;
}

std::string DirectoryProblemText(DirectoryProblem problem) {
    switch (problem) {
    case DirectoryProblem::None:
        return "";
    case DirectoryProblem::Missing:
        return "its directory is missing";
    case DirectoryProblem::Damaged:
        return "its directory is damaged";
    case DirectoryProblem::EntriesAstray:
        return "its entries do not end where its directory begins";
    }
    return "";
}

// Backslashes become slashes first. A name holding PAGSET.CFG anywhere, even in a folder part,
// lands at the root under its file part, so x\Pagset.cfg gives Pagset.cfg. Other names keep their
// folder part, but a ':' after the last slash drops what lies before it, so dir/a:b gives dir/b.
EntryPath ExtractionPath(const std::string& name) {
    const EntryPath unsafe{"", EntryProblem::UnsafeName};
    std::string path = name;
    std::replace(path.begin(), path.end(), '\\', '/');
    // As FilePart, but whole: a longer part is refused, not cut.
    const size_t cut = path.find_last_of("/:");
    const std::string filePart = cut == std::string::npos ? path : path.substr(cut + 1);
    std::string landed;
    if (!filePart.empty() && Contains(UpperAscii(path), "PAGSET.CFG")) {
        landed = filePart;
    } else {
        // A drive letter is refused before the cut could hide it: C:a would otherwise land as a.
        if (path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':')
            return unsafe;
        const size_t slash = path.rfind('/');
        landed = (slash == std::string::npos ? "" : path.substr(0, slash + 1)) + filePart;
        // Empty when the name ends in ':' with no slash before it; a leading '/' is absolute.
        if (landed.empty() || landed[0] == '/')
            return unsafe;
    }
    // Splits on '/'. Empty parts, as in a//b or the last part of dir/, pass.
    for (size_t start = 0;;) {
        const size_t end = landed.find('/', start);
        const std::string_view component = std::string_view(landed).substr(
            start, end == std::string::npos ? std::string::npos : end - start);
        if (component == "." || component == "..")
            return unsafe;
        if (component.size() > kLongestComponent)
            return {"", EntryProblem::NameTooLong};
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    if (landed.size() > kLongestPath)
        return {"", EntryProblem::NameTooLong};
    return {landed, EntryProblem::None};
}

// Takes the decoded bytes of one entry to the receiver and checks them against its header.
class ArchiveWalk::Output {
public:
    // Holds references, so it lives only on Decode's stack, within the lifetime of the entry and
    // the receiver.
    Output(const ArchiveEntry& entry, const Receiver& receive) : entry_(entry), receive_(receive) {}

    EntryProblem Put(const unsigned char* data, size_t size) {
        // Empty chunks reach neither the CRC nor the receiver.
        if (size == 0)
            return EntryProblem::None;
        written_ += size;
        // Checked before the receiver. With size 100, 90 written and a chunk of 20, the total of
        // 110 refuses the whole chunk, so no byte past the header's size is handed on.
        if (written_ > entry_.size)
            return EntryProblem::WrongSize;
        crc_ = libdeflate_crc32(crc_, data, size);
        return receive_(data, size) ? EntryProblem::None : EntryProblem::OutputFailed;
    }

    EntryProblem Finish() const {
        // Too few bytes shows here; too many was already caught by Put.
        if (written_ != entry_.size)
            return EntryProblem::WrongSize;
        return crc_ == entry_.crc ? EntryProblem::None : EntryProblem::BadCrc;
    }

private:
    const ArchiveEntry& entry_;
    const Receiver& receive_;
    uint64_t written_ = 0;
    uint32_t crc_ = 0;
};

struct ArchiveWalk::Decoders {
    Decoders() : decompressor(libdeflate_alloc_decompressor()) {
        // Negative window bits select raw Deflate without a zlib wrapper, as ZIP entries hold it.
        // A failure leaves streamReady false, and InflateEntry then reports BadData.
        streamReady = inflateInit2(&stream, -MAX_WBITS) == Z_OK;
    }
    ~Decoders() {
        if (streamReady)
            inflateEnd(&stream);
    }
    Decoders(const Decoders&) = delete;
    Decoders& operator=(const Decoders&) = delete;

    std::unique_ptr<libdeflate_decompressor, DecompressorFree> decompressor;
    z_stream stream{};
    bool streamReady = false;
    std::vector<unsigned char> input;
    std::vector<unsigned char> output;
};

ArchiveWalk::~ArchiveWalk() = default;

ArchiveWalk::Decoders& ArchiveWalk::decoders() {
    // Made on the first decode and kept, so a walk that never decodes allocates none.
    if (!decoders_)
        decoders_ = std::make_unique<Decoders>();
    return *decoders_;
}

ArchiveWalk::ArchiveWalk(const std::string& archiveFile)
    : file_(::open(archiveFile.c_str(), O_RDONLY | O_CLOEXEC)) {
    struct stat st {};
    // A file that cannot be opened or inspected leaves start_ as NoArchive.
    if (file_.get() < 0 || ::fstat(file_.get(), &st) != 0)
        return;
    const int32_t start =
        FindSignature(archiveFile, ArchiveSignature(), 1, ArchiveSearchStart(archiveFile));
    if (start < 0)
        return;
    // A signature found past the size fstat reports gives PositionFailed.
    if (static_cast<uint64_t>(start) > static_cast<uint64_t>(st.st_size)) {
        start_ = Start::PositionFailed;
        return;
    }
    start_ = Start::Found;
    fileSize_ = static_cast<uint64_t>(st.st_size);
    position_ = static_cast<uint64_t>(start);
    directory_ = ReadArchiveDirectory(file_.get(), fileSize_, position_);
    met_.assign(directory_.entries.size(), false);
    byOffset_.resize(directory_.entries.size());
    std::iota(byOffset_.begin(), byOffset_.end(), size_t{0});
    // byOffset_ lists directory indexes by local header offset, and stable_sort keeps listing
    // order among equal offsets: offsets 300, 0, 300 give 1, 0, 2.
    const auto before = [this](size_t a, size_t b) {
        return directory_.entries[a].offset < directory_.entries[b].offset;
    };
    if (!std::is_sorted(byOffset_.begin(), byOffset_.end(), before))
        std::stable_sort(byOffset_.begin(), byOffset_.end(), before);
}

std::optional<uint64_t> ArchiveWalk::DeclaredSize() const {
    if (directory_.state != ArchiveDirectory::State::Read)
        return std::nullopt;
    uint64_t total = 0;
    for (const DirectoryEntry& entry : directory_.entries)
        total += entry.size;
    return total;
}

DirectoryProblem ArchiveWalk::directoryProblem() const {
    switch (directory_.state) {
    case ArchiveDirectory::State::Missing:
        return DirectoryProblem::Missing;
    case ArchiveDirectory::State::Damaged:
        return DirectoryProblem::Damaged;
    case ArchiveDirectory::State::Read:
        break;
    }
    // end_ is set only when the walk stopped at a header of another kind. With a read directory, a
    // walk that was cut short or given up reports None here.
    return end_ && *end_ != directory_.start ? DirectoryProblem::EntriesAstray
                                             : DirectoryProblem::None;
}

std::vector<ArchiveEntry> ArchiveWalk::Unreached() const {
    std::vector<ArchiveEntry> unreached;
    for (size_t i = 0; i < directory_.entries.size(); ++i) {
        if (met_[i])
            continue;
        const DirectoryEntry& listed = directory_.entries[i];
        ArchiveEntry entry;
        entry.method = listed.method;
        entry.crc = listed.crc;
        entry.compressedSize = listed.compressedSize;
        entry.size = listed.size;
        entry.name = listed.name;
        unreached.push_back(std::move(entry));
    }
    return unreached;
}

EntryProblem ArchiveWalk::MatchDirectory(uint64_t offset) {
    if (directory_.state != ArchiveDirectory::State::Read)
        return EntryProblem::None;
    const auto listedAt = [this](size_t next) {
        return directory_.base + directory_.entries[byOffset_[next]].offset;
    };
    // The walk only goes forward, so listed entries before this header are passed for good and
    // stay unmet, to appear in Unreached.
    while (nextListed_ < byOffset_.size() && listedAt(nextListed_) < offset)
        ++nextListed_;
    // This catches a header at an offset the directory does not list. With entries listed at
    // base+0 and base+500, a header met at base+120 matches neither, and the next match waits for
    // base+500.
    if (nextListed_ == byOffset_.size() || listedAt(nextListed_) != offset)
        return EntryProblem::NotAsInDirectory;
    // Each listed entry matches once; a second entry listed at the same offset stays unmet.
    const size_t index = byOffset_[nextListed_++];
    met_[index] = true;
    const DirectoryEntry& listed = directory_.entries[index];
    const bool same = listed.name == entry_.name && listed.method == entry_.method &&
                      listed.crc == entry_.crc && listed.compressedSize == entry_.compressedSize &&
                      listed.size == entry_.size;
    return same ? EntryProblem::None : EntryProblem::NotAsInDirectory;
}

std::unique_ptr<ArchiveWalk> ArchiveWalk::Reopened() const {
    // The private constructor leaves the directory unread, and done_ keeps Next from walking, so
    // the new walk serves only GoTo and Decode.
    std::unique_ptr<ArchiveWalk> walk(new ArchiveWalk());
    // Reads go by their own offsets (pread), so the two walks may share the file's description.
    walk->file_ = Descriptor(::fcntl(file_.get(), F_DUPFD_CLOEXEC, 0));
    walk->start_ = walk->file_.get() < 0 ? Start::NoArchive : start_;
    walk->fileSize_ = fileSize_;
    walk->done_ = true;
    return walk;
}

void ArchiveWalk::GoTo(const ArchiveEntry& entry, uint64_t dataOffset) {
    entry_ = entry;
    // Its header was checked against the directory when the walk met it.
    directoryMatch_ = EntryProblem::None;
    position_ = dataOffset;
    dataOffset_ = dataOffset;
    remaining_ = entry.compressedSize;
    done_ = false;
}

size_t ArchiveWalk::ReadHeaderBytes(void* into, size_t size) {
    // The cached block serves the request only when the whole request lies inside it. Otherwise
    // the block is refilled from position_ with kHeaderBlock bytes, or the request's size if
    // larger. With a block at 1000 holding 4096 bytes, 30 bytes asked at 5080 end at 5110, past
    // 5096, so the block is refilled at 5080.
    if (position_ < headerBlockStart_ ||
        position_ + size > headerBlockStart_ + headerBlock_.size()) {
        headerBlock_.resize(std::max(kHeaderBlock, size));
        const long n = ReadUpToAt(file_.get(), headerBlock_.data(), headerBlock_.size(), position_);
        headerBlock_.resize(n > 0 ? static_cast<size_t>(n) : 0);
        headerBlockStart_ = position_;
    }
    // Near the end of the file the block is short, and fewer bytes than asked tell the caller so.
    const size_t got =
        std::min<uint64_t>(size, headerBlockStart_ + headerBlock_.size() - position_);
    std::copy_n(headerBlock_.data() + (position_ - headerBlockStart_), got,
                static_cast<unsigned char*>(into));
    position_ += got;
    return got;
}

size_t ArchiveWalk::Read(void* into, size_t size) {
    // Bypasses the header block and reads straight at position_; zero means end of file or an
    // error.
    const long n = ReadUpToAt(file_.get(), into, size, position_);
    const size_t got = n > 0 ? static_cast<size_t>(n) : 0;
    position_ += got;
    return got;
}

bool ArchiveWalk::Next() {
    if (start_ != Start::Found || done_)
        return false;
    // Set first, so that every early return leaves the walk finished; only a complete header
    // clears it.
    done_ = true;
    // Passes whatever of the previous entry was left unread; on the first call remaining_ is zero.
    if (Skip() == EntryProblem::CutShort) {
        cutShort_ = true;
        return false;
    }
    const uint64_t headerOffset = position_;
    unsigned char header[zip::kLocalHeaderSize];
    const size_t n = ReadHeaderBytes(header, sizeof header);
    // Fewer than 4 bytes cannot show a signature, and a local signature with a partial header
    // means the file ends inside it. Any other signature ends the walk normally.
    if (n < 4 || (zip::Get32(header) == zip::kLocalHeaderSignature && n < sizeof header)) {
        cutShort_ = true;
        return false;
    }
    if (zip::Get32(header) != zip::kLocalHeaderSignature) {
        end_ = headerOffset;
        return false;
    }

    entry_ = ArchiveEntry{};
    entry_.flags = zip::Get16(header + zip::kLocalFlags);
    entry_.method = zip::Get16(header + zip::kLocalMethod);
    entry_.crc = zip::Get32(header + zip::kLocalCrc);
    entry_.compressedSize = zip::Get32(header + zip::kLocalCompressedSize);
    entry_.size = zip::Get32(header + zip::kLocalSize);
    // The whole name field is read, whatever its length, so that the data starts after it.
    entry_.name.resize(zip::Get16(header + zip::kLocalNameLength));
    if (ReadHeaderBytes(entry_.name.data(), entry_.name.size()) < entry_.name.size()) {
        cutShort_ = true;
        return false;
    }
    entry_.name.resize(std::min(entry_.name.size(), entry_.name.find('\0')));
    // Matched before the extra field is skipped, with the name already cut at its zero byte.
    directoryMatch_ = MatchDirectory(headerOffset);
    remaining_ = zip::Get16(header + zip::kLocalExtraLength);
    if (Skip() == EntryProblem::CutShort) {
        cutShort_ = true;
        return false;
    }
    remaining_ = entry_.compressedSize;
    dataOffset_ = position_;
    done_ = false;
    return true;
}

EntryProblem ArchiveWalk::Check() const {
    // First what ends the walk: without its sizes the entry cannot even be skipped.
    if (entry_.name.empty())
        return EntryProblem::EmptyName;
    if (entry_.flags & zip::kFlagSizesAfterData)
        return EntryProblem::SizesAfterData;
    // Name problems come before the directory's verdict, and both come before encryption and
    // method, which only skip the entry.
    if (const EntryProblem problem = ExtractionPath(entry_.name).problem;
        problem != EntryProblem::None)
        return problem;
    if (directoryMatch_ != EntryProblem::None)
        return directoryMatch_;
    if (entry_.flags & zip::kFlagEncrypted)
        return EntryProblem::Encrypted;
    if (entry_.method != zip::kMethodStored && entry_.method != zip::kMethodDeflated)
        return EntryProblem::UnknownMethod;
    return EntryProblem::None;
}

EntryProblem ArchiveWalk::Decode(const Receiver& receive) {
    EntryProblem problem = Check();
    if (problem == EntryProblem::None) {
        Output output(entry_, receive);
        // Stored entries are copied. Deflated ones are decoded whole when both sizes are at most 8
        // MiB, and streamed otherwise: 5 MiB unpacked from 2 MiB goes whole, while 20 MiB unpacked
        // is streamed.
        problem = entry_.method == zip::kMethodStored ? CopyStoredEntry(output)
                  : entry_.size <= kWholeEntryLimit && remaining_ <= kWholeEntryLimit
                      ? InflateWhole(output)
                      : InflateEntry(output);
    }
    // Skip passes what the decoder left unread, such as the rest of the data after BadData. A
    // target past the file turns any such problem into CutShort.
    if (!EndsWalk(problem) && Skip() == EntryProblem::CutShort)
        problem = EntryProblem::CutShort;
    if (EndsWalk(problem))
        done_ = true;
    return problem;
}

EntryProblem ArchiveWalk::Skip() {
    // Summed in 64 bits. remaining_ is cleared even when the file is too short, and position_ then
    // stays where it is.
    const uint64_t target = position_ + remaining_;
    remaining_ = 0;
    if (target > fileSize_)
        return EntryProblem::CutShort;
    position_ = target;
    return EntryProblem::None;
}

EntryProblem ArchiveWalk::CopyStoredEntry(Output& output) {
    std::vector<unsigned char>& block = decoders().input;
    block.resize(kBlock);
    while (remaining_ > 0) {
        const size_t n = Read(block.data(), std::min<size_t>(remaining_, block.size()));
        if (n == 0)
            return EntryProblem::CutShort;
        remaining_ -= static_cast<uint32_t>(n);
        if (const EntryProblem problem = output.Put(block.data(), n); problem != EntryProblem::None)
            return problem;
    }
    return output.Finish();
}

EntryProblem ArchiveWalk::InflateWhole(Output& output) {
    Decoders& d = decoders();
    if (!d.decompressor)
        return EntryProblem::BadData;
    // All compressed bytes are read in one go; fewer than the header says is CutShort.
    d.input.resize(remaining_);
    const size_t n = Read(d.input.data(), remaining_);
    remaining_ -= static_cast<uint32_t>(n);
    if (remaining_ > 0)
        return EntryProblem::CutShort;
    // Sized exactly to the header's size: a stream producing more fails for lack of space, and one
    // producing fewer reaches Finish as WrongSize.
    d.output.resize(entry_.size);
    size_t consumed = 0;
    size_t produced = 0;
    // Passing consumed and produced lets libdeflate stop short of filling the buffer and report
    // how much of the input the stream took.
    switch (libdeflate_deflate_decompress_ex(d.decompressor.get(), d.input.data(), n,
                                             d.output.data(), d.output.size(), &consumed,
                                             &produced)) {
    case LIBDEFLATE_SUCCESS:
        break;
    case LIBDEFLATE_INSUFFICIENT_SPACE: // more bytes than the header says
        return EntryProblem::WrongSize;
    default:
        return EntryProblem::BadData;
    }
    if (const EntryProblem problem = output.Put(d.output.data(), produced);
        problem != EntryProblem::None)
        return problem;
    // The entry is exactly its stream: bytes after it would be read as nothing.
    if (consumed != n)
        return EntryProblem::DataAfterStream;
    return output.Finish();
}

EntryProblem ArchiveWalk::InflateEntry(Output& output) {
    Decoders& d = decoders();
    if (!d.streamReady || inflateReset(&d.stream) != Z_OK)
        return EntryProblem::BadData;
    z_stream& stream = d.stream;
    std::vector<unsigned char>& input = d.input;
    std::vector<unsigned char>& window = d.output;
    input.resize(kBlock);
    window.resize(kBlock);
    stream.avail_in = 0;
    for (;;) {
        if (stream.avail_in == 0 && remaining_ > 0) {
            const size_t n = Read(input.data(), std::min<size_t>(remaining_, input.size()));
            if (n == 0)
                return EntryProblem::CutShort;
            remaining_ -= static_cast<uint32_t>(n);
            stream.next_in = input.data();
            stream.avail_in = static_cast<uInt>(n);
        }
        // The window is reused on each pass, since Output has taken its bytes before the next
        // inflate.
        stream.next_out = window.data();
        stream.avail_out = static_cast<uInt>(window.size());
        const int result = inflate(&stream, Z_NO_FLUSH);
        // With room for output, no progress means the stream asks for more than the entry
        // holds. The last input may well be taken in while output is still to come.
        if (result != Z_OK && result != Z_STREAM_END)
            return EntryProblem::BadData;
        if (const EntryProblem problem =
                output.Put(window.data(), window.size() - stream.avail_out);
            problem != EntryProblem::None)
            return problem;
        // remaining_ counts bytes not yet read from the file, and avail_in counts those read but
        // not taken by the stream; either one left over is DataAfterStream.
        if (result == Z_STREAM_END) {
            // The entry is exactly its stream: bytes after it would be read as nothing.
            if (stream.avail_in != 0 || remaining_ != 0)
                return EntryProblem::DataAfterStream;
            return output.Finish();
        }
    }
}

} // namespace paginor
