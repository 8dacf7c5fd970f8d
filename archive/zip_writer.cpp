#include "zip_writer.h"

#include "book_marker.h"
#include "files.h"
#include "zip_format.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <fcntl.h>
#include <libdeflate.h>
#include <limits>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <zlib.h>

namespace paginor {

namespace {

constexpr size_t kBlock = 1 << 16;
// The written part of the archive is handed to the disk in steps of this size.
constexpr uint64_t kHandOver = 4 << 20;
// libdeflate deflates only whole buffers, held by each deflater; a larger file is streamed
// through zlib, so that memory does not grow with the largest file.
constexpr uint64_t kWholeFileLimit = 4 << 20;
constexpr size_t kStreamBlock = 1 << 18;
// What may wait to be written: enough that while one core deflates a file of megabytes (a
// search index) the others go on through the pages after it, and a bound on the deflated bytes
// held, which the deflaters keep to (but for the job written next).
constexpr size_t kMaxJobs = 1024;
constexpr uint64_t kHeldBytes = 8 << 20;
constexpr size_t kWakeRun = 8;
constexpr size_t kWriteRun = 64;
// libdeflate's level 7 deflates a page of ordinary size as small as zlib's level 9, in half the
// time of its own level 9; a larger file (a search index, a long table of contents) repeats
// itself over longer stretches and pays for level 8. Python's documentation gives an archive
// of 12.86 MB against zip -9's 12.92 MB (level 9 throughout: 12.77 MB); levels 10 to 12 are
// many times slower. A page of a few kilobytes gives little to choose from: level 4 deflates
// it within 2% of level 7 in half the time (20,000 such pages: 10.77 MB against 10.61 MB, where
// zip -9 makes 13.46 MB of the archive).
constexpr int kSmallPageLevel = 4;
constexpr int kPageLevel = 7;
constexpr int kLargeFileLevel = 8;
constexpr uint64_t kSmallPage = 8 << 10;
constexpr uint64_t kLargeFile = 1 << 20;

bool IsAscii(const std::string& text) {
    for (unsigned char c : text)
        if (c >= 0x80)
            return false;
    return true;
}

// Only well-formed UTF-8 may carry the UTF-8 flag; other bytes are stored unflagged as they are.
bool IsUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const size_t length = c < 0x80           ? 1
                              : (c >> 5) == 0x6  ? 2
                              : (c >> 4) == 0xe  ? 3
                              : (c >> 3) == 0x1e ? 4
                                                 : 0;
        if (length == 0 || i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2)
                return false;
        i += length;
    }
    return true;
}

// SOURCE_DATE_EPOCH, the reproducible-builds convention: no entry is dated later.
time_t Clamped(time_t when) {
    const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
    if (!epoch || !*epoch || std::strspn(epoch, "0123456789") != std::strlen(epoch))
        return when;
    errno = 0;
    const unsigned long long limit = std::strtoull(epoch, nullptr, 10);
    if (errno == 0 && limit < static_cast<unsigned long long>(when))
        return static_cast<time_t>(limit);
    return when;
}

// The time in the format's date and time (2-second steps, from 1980), counted in UTC so that
// the time zone of the build never changes the bytes.
void DosTime(time_t when, uint16_t& time, uint16_t& date) {
    when = Clamped(when);
    std::tm local{};
    ::gmtime_r(&when, &local);
    if (local.tm_year < 80) {
        time = 0;
        date = (1 << 5) | 1; // 1 January 1980
        return;
    }
    time = static_cast<uint16_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
    date =
        static_cast<uint16_t>((local.tm_year - 80) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
}

struct DeflateEnd {
    void operator()(z_stream* stream) const { deflateEnd(stream); }
};

struct CompressorFree {
    void operator()(libdeflate_compressor* compressor) const {
        libdeflate_free_compressor(compressor);
    }
};

// One deflater's compressor for each level it uses.
class Compressors {
public:
    Compressors()
        : small_(libdeflate_alloc_compressor(kSmallPageLevel)),
          page_(libdeflate_alloc_compressor(kPageLevel)),
          large_(libdeflate_alloc_compressor(kLargeFileLevel)) {}

    bool Allocated() const { return small_ && page_ && large_; }

    // The compressor for bytes of that size.
    libdeflate_compressor* For(size_t size) const {
        return size <= kSmallPage ? small_.get() : size <= kLargeFile ? page_.get() : large_.get();
    }

private:
    using Compressor = std::unique_ptr<libdeflate_compressor, CompressorFree>;
    const Compressor small_;
    const Compressor page_;
    const Compressor large_;
};

// Bytes a deflater reuses from one file to the next. It grows without filling what it adds, and
// without copying what it held but where asked to: each use writes it anew.
class Scratch {
public:
    char* data() { return reinterpret_cast<char*>(bytes_.get()); }
    unsigned char* bytes() { return bytes_.get(); }
    size_t capacity() const { return capacity_; }

    // At least `size` bytes, the first `keep` of them as they were.
    void Reserve(size_t size, size_t keep = 0) {
        if (size <= capacity_)
            return;
        std::unique_ptr<unsigned char[]> grown(new unsigned char[size]);
        std::copy_n(bytes_.get(), keep, grown.get());
        bytes_ = std::move(grown);
        capacity_ = size;
    }

    void Release() {
        bytes_.reset();
        capacity_ = 0;
    }

private:
    std::unique_ptr<unsigned char[]> bytes_;
    size_t capacity_ = 0;
};

std::string FolderOf(const std::string& file) {
    const size_t slash = file.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
}

Descriptor CreatedFile(const std::string& file) {
    Descriptor fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (fd.get() < 0)
        throw FileErrorFromErrno("Cannot create file", file);
    return fd;
}

// A file without a name in `folder`, gone once closed.
Descriptor UnnamedFile(const std::string& folder) {
    Descriptor fd(::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (fd.get() < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        std::string name = folder + "/.paginor-XXXXXX"; // a file system without unnamed files
        fd = Descriptor(::mkostemp(name.data(), O_CLOEXEC));
        if (fd.get() >= 0)
            ::unlink(name.c_str());
    }
    if (fd.get() < 0)
        throw FileErrorFromErrno("Cannot create file", folder + "/.paginor-XXXXXX");
    return fd;
}

} // namespace

// A file or bytes to be deflated by one of the Deflaters. The file is opened and looked at
// there too: each costs the adding thread, which writes the archive, as much as a small page's
// deflating. `entry` gets its date and CRC-32 there.
struct ZipWriter::Job {
    Entry entry;
    std::string path;
    std::shared_ptr<const Descriptor> folder; // the file's folder, when the path names one
    size_t namePart = 0;                      // where the path's last part starts
    bool isFile = false;
    bool gone = false;     // no such file
    uint64_t sequence = 0; // in the order of adding
    Descriptor in;
    std::string bytes; // what is deflated when there is no file to read
    std::unique_ptr<EntryFilter> filter;
    EntryReader reader;
    uint64_t statSize = 0;
    uint64_t size = 0; // what the entry holds, before deflating
    uint64_t compressedSize = 0;
    std::vector<unsigned char> data; // deflated, when deflated whole
    Descriptor streamed;             // deflated, when streamed
    std::exception_ptr error;
    std::atomic<bool> done{false};
};

// One thread per core, each taking the oldest job not yet taken.
class ZipWriter::Deflaters {
public:
    explicit Deflaters(std::string folder) : folder_(std::move(folder)) {
        const unsigned count = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < count; ++i)
            threads_.emplace_back([this] { Work(); });
    }
    ~Deflaters() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& thread : threads_)
            thread.join();
    }

    // Sleeping deflaters are woken for a run of jobs rather than for each: waking one costs
    // more than deflating a small page.
    void Add(std::shared_ptr<Job> job) {
        bool wake = false;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            queue_.push_back(std::move(job));
            wake = sleeping_ > 0 && queue_.size() >= kWakeRun;
        }
        if (wake)
            wake_.notify_all();
    }

    // Returns once `first`, the oldest job not yet written, is deflated, and with it a run of
    // the jobs after it, or as many bytes as may be held, or all there is: waking this thread
    // for each job would cost more than deflating a small page. Only the deflater that makes
    // the run wakes it.
    void AwaitRun(const Job& first) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (RunReady(first))
            return;
        if (sleeping_ > 0)
            wake_.notify_all(); // for a run shorter than kWakeRun, or held up by the bound
        awaited_ = &first;
        finishedSinceAwait_ = 0;
        done_.wait(lock, [&] { return awaited_ == nullptr; });
    }

    // Counts the job, deflated, as written: its deflated bytes are no longer held.
    void Written(const Job& job) {
        std::unique_lock<std::mutex> lock(mutex_);
        const bool wake = heldBytes_ >= kHeldBytes && sleeping_ > 0 && !queue_.empty();
        heldBytes_ -= job.data.size();
        ++written_;
        lock.unlock();
        if (wake)
            wake_.notify_all();
    }

private:
    // What a deflater keeps from one job to the next.
    struct Buffers {
        Scratch input;
        std::string changed;
        Scratch output;

        // What a large file needed is given back, so that memory does not stay at the most
        // that two deflaters ever held at once.
        void Trim() {
            if (input.capacity() > kLargeFile)
                input.Release();
            if (changed.capacity() > kLargeFile)
                std::string().swap(changed);
            if (output.capacity() > kLargeFile)
                output.Release();
        }
    };

    // Under the lock.
    bool RunReady(const Job& first) const {
        return first.done && (finishedSinceAwait_ >= kWriteRun || heldBytes_ >= kHeldBytes ||
                              (queue_.empty() && deflating_ == 0));
    }

    void Work() {
        const Compressors compressors;
        Buffers buffers;
        std::shared_ptr<Job> finished;
        for (;;) {
            std::shared_ptr<Job> job;
            bool wakeAdder = false;
            {
                // One hold of the lock tells the job finished and takes the next.
                std::unique_lock<std::mutex> lock(mutex_);
                if (finished) {
                    heldBytes_ += finished->data.size();
                    finished->done = true;
                    finished = nullptr;
                    --deflating_;
                    ++finishedSinceAwait_;
                    if (awaited_ && RunReady(*awaited_)) {
                        awaited_ = nullptr;
                        wakeAdder = true;
                    }
                }
                if (wakeAdder) {
                    lock.unlock();
                    done_.notify_one();
                    lock.lock();
                }
                ++sleeping_;
                // The job written next is taken whatever is held: the adding thread waits for it.
                wake_.wait(lock, [&] {
                    return stopping_ || (!queue_.empty() && (heldBytes_ < kHeldBytes ||
                                                             queue_.front()->sequence == written_));
                });
                --sleeping_;
                if (stopping_)
                    return;
                job = std::move(queue_.front());
                queue_.pop_front();
                ++deflating_;
            }
            try {
                if (!compressors.Allocated())
                    throw FileError("Cannot compress " + job->path + ": out of memory");
                if (job->isFile && !OpenFile(*job))
                    job->gone = true;
                else if (job->in.get() >= 0 && job->statSize > kWholeFileLimit)
                    Stream(*job, buffers);
                else
                    Deflate(*job, compressors, buffers);
            } catch (...) {
                job->error = std::current_exception();
            }
            job->in = Descriptor();
            buffers.Trim();
            finished = std::move(job);
        }
    }

    // Opens the job's file and looks at it; false when there is none (or a folder) by its name.
    // O_NONBLOCK keeps a pipe from holding the archive up; only what was found to be a regular
    // file is read.
    static bool OpenFile(Job& job) {
        constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        job.in = Descriptor(
            job.folder ? ::openat(job.folder->get(), job.path.c_str() + job.namePart, kFlags)
                       : ::open(job.path.c_str(), kFlags));
        if (job.in.get() < 0 && (errno == ENOENT || errno == ENOTDIR))
            return false;
        struct stat st {};
        if (job.in.get() < 0 || ::fstat(job.in.get(), &st) != 0)
            throw FileErrorFromErrno("Cannot open file", job.path);
        if (S_ISDIR(st.st_mode))
            return false;
        if (!S_ISREG(st.st_mode))
            throw FileError("Cannot open file " + job.path + ": it is not a regular file");
        job.statSize = static_cast<uint64_t>(st.st_size);
        CheckEntryLimit(job.statSize, job.path);
        DosTime(st.st_mtime, job.entry.time, job.entry.date);
        return true;
    }

    // Reads the job's file to its end, also when it grew since it was looked at, into the
    // start of `input`, and returns its size. A read that stops short with the size looked at
    // in ends it: the file held no more when it was read.
    static size_t ReadWhole(Job& job, Scratch& input) {
        input.Reserve(job.statSize + 1);
        size_t size = 0;
        for (;;) {
            const ssize_t n = ::read(job.in.get(), input.data() + size, input.capacity() - size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                throw FileErrorFromErrno("Cannot read file", job.path);
            size += static_cast<size_t>(n);
            if (n == 0 || (size >= job.statSize && size < input.capacity()))
                break;
            if (size == input.capacity())
                input.Reserve(input.capacity() * 2, size);
        }
        return size;
    }

    static void Deflate(Job& job, const Compressors& compressors, Buffers& buffers) {
        std::string_view content = job.bytes;
        if (job.in.get() >= 0) {
            // Read first: the reading may move the buffer that data() points into.
            const size_t size = ReadWhole(job, buffers.input);
            content = std::string_view(buffers.input.data(), size);
            if (job.reader)
                job.reader(content);
        }
        if (job.filter) {
            job.filter->Look(content);
            if (job.filter->Changes()) {
                buffers.changed.clear();
                job.filter->Change(content, buffers.changed);
                job.filter->Finish(buffers.changed);
                content = buffers.changed;
            }
        }
        libdeflate_compressor* compressor = compressors.For(content.size());
        Scratch& output = buffers.output;
        output.Reserve(libdeflate_deflate_compress_bound(compressor, content.size()));
        const size_t deflated = libdeflate_deflate_compress(
            compressor, content.data(), content.size(), output.bytes(), output.capacity());
        if (deflated == 0)
            throw FileError("Cannot compress " + job.path + ": out of memory");
        job.data.assign(output.bytes(), output.bytes() + deflated);
        job.size = content.size();
        job.compressedSize = deflated;
        job.entry.crc = libdeflate_crc32(0, content.data(), content.size());
        job.bytes = std::string();
    }

    // A file too large to hold: read a piece at a time, twice when a filter looks at it first.
    void Stream(Job& job, Buffers& buffers) {
        const int in = job.in.get();
        buffers.input.Reserve(kStreamBlock);
        std::string_view piece;
        const auto readPiece = [&] {
            const long n = ReadUpTo(in, buffers.input.data(), kStreamBlock);
            if (n < 0)
                throw FileErrorFromErrno("Cannot read file", job.path);
            piece = std::string_view(buffers.input.data(), static_cast<size_t>(n));
            return piece.size() == kStreamBlock;
        };
        bool changes = false;
        if (job.filter) {
            for (bool more = true; more;) {
                more = readPiece();
                job.filter->Look(piece);
            }
            changes = job.filter->Changes();
            if (::lseek(in, 0, SEEK_SET) != 0)
                throw FileErrorFromErrno("Cannot read file", job.path);
        }

        job.streamed = UnnamedFile(folder_);
        z_stream stream{};
        if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8,
                         Z_DEFAULT_STRATEGY) != Z_OK)
            throw FileError("Cannot compress " + job.path + ": out of memory");
        const std::unique_ptr<z_stream, DeflateEnd> end(&stream);
        Scratch& output = buffers.output;
        output.Reserve(kStreamBlock);
        uLong crc = crc32(0, nullptr, 0);
        for (bool more = true; more;) {
            more = readPiece();
            std::string_view content = piece;
            if (changes) {
                buffers.changed.clear();
                job.filter->Change(piece, buffers.changed);
                if (!more)
                    job.filter->Finish(buffers.changed);
                content = buffers.changed;
            }
            for (std::string_view rest = content; !rest.empty() || !more;) {
                // zlib counts in 32 bits.
                const std::string_view part = rest.substr(0, kStreamBlock);
                rest.remove_prefix(part.size());
                crc = crc32(crc, reinterpret_cast<const Bytef*>(part.data()),
                            static_cast<uInt>(part.size()));
                job.size += part.size();
                const int flush = rest.empty() && !more ? Z_FINISH : Z_NO_FLUSH;
                stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(part.data()));
                stream.avail_in = static_cast<uInt>(part.size());
                do {
                    stream.next_out = output.bytes();
                    stream.avail_out = static_cast<uInt>(kStreamBlock);
                    deflate(&stream, flush);
                    const size_t produced = kStreamBlock - stream.avail_out;
                    if (!WriteAll(job.streamed.get(), output.bytes(), produced))
                        throw FileErrorFromErrno("Cannot write file", folder_);
                    job.compressedSize += produced;
                } while (stream.avail_out == 0);
                if (flush == Z_FINISH)
                    break;
            }
        }
        job.entry.crc = static_cast<uint32_t>(crc);
    }

    const std::string folder_; // where streamed entries wait for their turn
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<std::shared_ptr<Job>> queue_;
    const Job* awaited_ = nullptr;  // the first of the run the adding thread waits for
    size_t finishedSinceAwait_ = 0; // jobs deflated since it began to wait
    unsigned sleeping_ = 0;         // deflaters waiting for jobs
    unsigned deflating_ = 0;        // jobs taken, not yet deflated
    uint64_t heldBytes_ = 0;        // deflated, not yet written
    uint64_t written_ = 0;          // jobs taken by the adding thread
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

ZipWriter::ZipWriter(const std::string& archiveFile, time_t markerTime)
    : ZipWriter(CreatedFile(archiveFile), -1, archiveFile, FolderOf(archiveFile), markerTime) {}

ZipWriter::ZipWriter(int out, std::string outName, const std::string& workFolder, time_t markerTime)
    : ZipWriter(Descriptor(), out, std::move(outName), workFolder, markerTime) {}

ZipWriter::ZipWriter(Descriptor ownOut, int out, std::string outName, const std::string& workFolder,
                     time_t markerTime)
    : archiveFile_(std::move(outName)), ownOut_(std::move(ownOut)),
      out_(out < 0 ? ownOut_.get() : out) {
    deflaters_ = std::make_unique<Deflaters>(workFolder);
    AddBytes(kMarkerFileName, MarkerContent(), markerTime);
}

ZipWriter::~ZipWriter() = default;

void ZipWriter::AddFile(const std::string& path, const std::string& entryName,
                        std::unique_ptr<EntryFilter> filter, EntryReader reader) {
    auto job = std::make_shared<Job>();
    job->entry = NewEntry(entryName, path);
    job->path = path;
    job->isFile = true;
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash != 0) {
        job->folder = Folder(path.substr(0, slash));
        if (job->folder)
            job->namePart = slash + 1;
    }
    job->filter = std::move(filter);
    job->reader = std::move(reader);
    AddJob(std::move(job));
}

// The files of one folder are opened by their names within it rather than along their whole
// paths. None when the folder cannot be opened: its files are then opened by their paths, which
// tells why.
std::shared_ptr<const Descriptor> ZipWriter::Folder(const std::string& folder) {
    if (folder != folder_) {
        folder_ = folder;
        Descriptor fd(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        folderFd_ = fd.get() < 0 ? nullptr : std::make_shared<const Descriptor>(std::move(fd));
    }
    return folderFd_;
}

void ZipWriter::AddBytes(const std::string& entryName, std::string bytes, time_t time) {
    CheckEntryLimit(bytes.size(), entryName);
    auto job = std::make_shared<Job>();
    job->entry = NewEntry(entryName, entryName);
    DosTime(time, job->entry.time, job->entry.date);
    job->path = entryName;
    job->statSize = bytes.size();
    job->bytes = std::move(bytes);
    AddJob(std::move(job));
}

ZipWriter::Entry ZipWriter::NewEntry(const std::string& entryName,
                                     const std::string& source) const {
    if (entries_.size() + jobs_.size() >= std::numeric_limits<uint16_t>::max())
        throw FileError("Cannot add " + source + " to " + archiveFile_ +
                        ": the archive holds as many files as it can");
    Entry entry{};
    entry.name = entryName;
    for (char& c : entry.name)
        if (c == '\\')
            c = '/';
    if (entry.name.size() > std::numeric_limits<uint16_t>::max())
        throw FileError("Cannot add " + source + " to " + archiveFile_ + ": its name is too long");
    entry.flags = zip::kFlagMaximumCompression;
    if (!IsAscii(entry.name) && IsUtf8(entry.name))
        entry.flags |= zip::kFlagUtf8Name;
    return entry;
}

void ZipWriter::AddJob(std::shared_ptr<Job> job) {
    job->sequence = added_++;
    jobs_.push_back(job);
    deflaters_->Add(std::move(job));
    // What is deflated is written while the deflaters go on; the oldest job is waited for only
    // when too many wait.
    if (jobs_.size() > kMaxJobs)
        deflaters_->AwaitRun(*jobs_.front());
    WriteDeflatedJobs();
}

void ZipWriter::WriteDeflatedJobs() {
    while (!jobs_.empty() && jobs_.front()->done)
        WriteNextJob();
}

void ZipWriter::WriteNextJob() {
    const std::shared_ptr<Job> job = std::move(jobs_.front());
    jobs_.pop_front();
    deflaters_->Written(*job);
    if (job->error)
        std::rethrow_exception(job->error);
    if (job->gone) {
        gone_.push_back(job->path);
        return;
    }
    Entry& entry = job->entry;
    CheckEntryLimit(job->size, job->path);
    CheckEntryLimit(job->compressedSize, job->path);
    CheckLimit(position_);
    entry.offset = static_cast<uint32_t>(position_);
    entry.size = static_cast<uint32_t>(job->size);
    entry.compressedSize = static_cast<uint32_t>(job->compressedSize);
    std::string header;
    zip::Put32(header, zip::kLocalHeaderSignature);
    PutSharedFields(header, entry);
    header += entry.name;
    Emit(header.data(), header.size());
    if (job->streamed.get() < 0) {
        Emit(job->data.data(), job->data.size());
    } else {
        copyBlock_.resize(kStreamBlock);
        if (::lseek(job->streamed.get(), 0, SEEK_SET) != 0)
            throw FileErrorFromErrno("Cannot read the deflated file", job->path);
        for (;;) {
            const long n = ReadUpTo(job->streamed.get(), copyBlock_.data(), copyBlock_.size());
            if (n < 0)
                throw FileErrorFromErrno("Cannot read the deflated file", job->path);
            if (n == 0)
                break;
            Emit(copyBlock_.data(), static_cast<size_t>(n));
        }
    }
    CheckLimit(position_);
    entries_.push_back(std::move(entry));
    if (job->filter)
        job->filter->Written(job->compressedSize);
}

std::vector<std::string> ZipWriter::Finish() {
    while (!jobs_.empty()) {
        deflaters_->AwaitRun(*jobs_.front());
        WriteDeflatedJobs();
    }
    const uint64_t directoryStart = position_;
    for (const Entry& entry : entries_) {
        std::string header;
        zip::Put32(header, zip::kCentralHeaderSignature);
        zip::Put16(header, zip::kVersionMadeBy);
        PutSharedFields(header, entry);
        zip::Put16(header, 0); // comment
        zip::Put16(header, 0); // disk
        zip::Put16(header, 0); // internal attributes
        zip::Put32(header, (S_IFREG | 0644u) << 16);
        zip::Put32(header, entry.offset);
        header += entry.name;
        Emit(header.data(), header.size());
    }
    CheckLimit(position_);
    std::string record;
    zip::Put32(record, zip::kEndRecordSignature);
    zip::Put16(record, 0); // this disk
    zip::Put16(record, 0); // disk of the central directory
    zip::Put16(record, static_cast<uint16_t>(entries_.size()));
    zip::Put16(record, static_cast<uint16_t>(entries_.size()));
    zip::Put32(record, static_cast<uint32_t>(position_ - directoryStart));
    zip::Put32(record, static_cast<uint32_t>(directoryStart));
    zip::Put16(record, 0); // comment
    Emit(record.data(), record.size());
    Flush();
    HandOver(0); // the last part goes while the caller ends its work
    if (ownOut_.get() >= 0 && !ownOut_.Close())
        throw FileErrorFromErrno("Cannot write file", archiveFile_);
    return std::move(gone_);
}

void ZipWriter::PutSharedFields(std::string& header, const Entry& entry) {
    zip::Put16(header, zip::kVersionNeeded);
    zip::Put16(header, entry.flags);
    zip::Put16(header, zip::kMethodDeflated);
    zip::Put16(header, entry.time);
    zip::Put16(header, entry.date);
    zip::Put32(header, entry.crc);
    zip::Put32(header, entry.compressedSize);
    zip::Put32(header, entry.size);
    zip::Put16(header, static_cast<uint16_t>(entry.name.size()));
    zip::Put16(header, 0); // extra field
}

void ZipWriter::Emit(const void* data, size_t size) {
    position_ += size;
    if (size >= kBlock) {
        Flush();
        if (!WriteAll(out_, data, size))
            throw FileErrorFromErrno("Cannot write file", archiveFile_);
        HandOver(kHandOver);
        return;
    }
    pending_.append(static_cast<const char*>(data), size);
    if (pending_.size() >= kBlock)
        Flush();
}

void ZipWriter::Flush() {
    if (!WriteAll(out_, pending_.data(), pending_.size()))
        throw FileErrorFromErrno("Cannot write file", archiveFile_);
    pending_.clear();
    HandOver(kHandOver);
}

void ZipWriter::HandOver(uint64_t step) {
    if (position_ < handedOver_ + step)
        return;
    handedOver_ = position_;
    // Only a hint: the disk gets what is written while the rest is deflated, and whoever flushes
    // the file at its end waits for its last part alone.
    ::sync_file_range(out_, 0, 0, SYNC_FILE_RANGE_WRITE);
}

void ZipWriter::CheckEntryLimit(uint64_t size, const std::string& source) {
    if (size > std::numeric_limits<uint32_t>::max())
        throw FileError("Cannot add " + source +
                        " to the archive: it is larger than the 4 GiB a file in it can hold");
}

void ZipWriter::CheckLimit(uint64_t value) const {
    if (value > std::numeric_limits<uint32_t>::max())
        throw FileError("Cannot write file " + archiveFile_ +
                        ": the archive would pass the 4 GiB its format can hold");
}

} // namespace paginor
