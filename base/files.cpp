/*
 * Wraps POSIX file calls, raising FileError with the path and the errno text. Reading stats a path
 * first, opens only a regular file, then rechecks the open descriptor. Replacing writes into an
 * unnamed temporary file in the target's folder, or a named one where none is available; Commit
 * gives it the mode, optionally flushes it, names it if needed and renames it over the target, and
 * the destructor deletes a named temporary never committed. The other helpers answer single
 * questions about a path.
 */
#include "files.h"

#include "descriptor.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace paginor {

namespace {

// "a/b" gives "a", "/x" gives "/" and a bare "x" gives ".", so the temporary lands in the target's
// own folder.
std::string DirectoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

// errno must still be the failing call's, so this is built right after that call.
FileError FileErrorFromErrno(const std::string& what, const std::string& path) {
    return FileError(what + " " + path + ": " + std::strerror(errno));
}

Descriptor OpenRegularFile(const std::string& path, struct stat* info) {
    struct stat st {};
    // Looked at before it is opened: opening a device can have effects of its own.
    if (::stat(path.c_str(), &st) != 0)
        throw FileErrorFromErrno("Cannot open file", path);
    Descriptor fd;
    if (S_ISREG(st.st_mode)) {
        fd = Descriptor(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        // The fstat checks what was actually opened, since the path could have changed after the
        // first stat.
        if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0)
            throw FileErrorFromErrno("Cannot open file", path);
    }
    // A path found not to be regular is never opened, so fd stays empty and this throws.
    if (!S_ISREG(st.st_mode))
        throw FileError("Cannot open file " + path + ": it is not a regular file");
    if (info)
        *info = st;
    return fd;
}

std::string ReadFileBytes(const std::string& path, size_t maxBytes) {
    std::string bytes;
    ReadFileBytesInto(path, bytes, maxBytes);
    return bytes;
}

void ReadFileBytesInto(const std::string& path, std::string& bytes, size_t maxBytes) {
    struct stat st {};
    const Descriptor fd = OpenRegularFile(path, &st);
    // Room for the whole file at once, read straight into it; a file that grew meanwhile
    // is read on in blocks.
    const size_t expected = static_cast<size_t>(
        std::min<uint64_t>(static_cast<uint64_t>(std::max<off_t>(st.st_size, 0)),
                           std::min<uint64_t>(maxBytes, 1ULL << 30)));
    // Example: a 100-byte file with a large maxBytes gets a 101-byte buffer; the read fills 100
    // and the next read returns 0 into the spare byte, ending the loop without growing.
    bytes.resize(expected + 1);
    size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            // With maxBytes 10 and a 20-byte file the buffer holds 11, fills, and 11 > 10 throws
            // here.
            if (bytes.size() > maxBytes)
                throw FileError("Cannot read file " + path + ": it holds more than " +
                                std::to_string(maxBytes) + " bytes");
            bytes.resize(bytes.size() + 65536);
        }
        const ssize_t n = ::read(fd.get(), bytes.data() + filled, bytes.size() - filled);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw FileErrorFromErrno("Cannot read file", path);
        if (n == 0)
            break;
        filled += static_cast<size_t>(n);
    }
    // Growth comes in 64 KiB steps, so filled can pass maxBytes without the buffer check seeing
    // it.
    if (filled > maxBytes)
        throw FileError("Cannot read file " + path + ": it holds more than " +
                        std::to_string(maxBytes) + " bytes");
    bytes.resize(filled);
}

FileReplacement::FileReplacement(const std::string& path) : path_(path) {
    // A rename would put the file in place of a device or a pipe that others use.
    if (const std::optional<std::string> kind = SpecialFileKind(path))
        throw FileError("Cannot create file " + path + ": it is " + *kind + ", not a regular file");
    // An existing file must be writable by the effective ids; the rename alone would need only the
    // folder's write permission.
    if (::faccessat(AT_FDCWD, path.c_str(), F_OK, AT_EACCESS) == 0 &&
        ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        throw FileErrorFromErrno("Cannot create file", path_);
    const std::string dir = DirectoryOf(path);
    fd_ = Descriptor(::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    // These errors mean no unnamed file can be made there, so a named temporary takes its place.
    if (fd_.get() < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        temp_ = dir + "/.paginor-XXXXXX"; // a file system without unnamed files
        fd_ = Descriptor(::mkostemp(temp_.data(), O_CLOEXEC));
    }
    if (fd_.get() < 0)
        throw FileErrorFromErrno("Cannot create file", path_);
}

FileReplacement::~FileReplacement() {
    if (!committed_ && !temp_.empty())
        ::unlink(temp_.c_str());
}

bool FileReplacement::NameTemporarily() {
    std::random_device random;
    const std::string viaProc = "/proc/self/fd/" + std::to_string(fd_.get());
    // Up to 100 random 8-character names are tried; a clash moves on, any other link failure gives
    // up.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = DirectoryOf(path_) + "/.paginor-";
        for (int i = 0; i < 8; ++i)
            name += "abcdefghijklmnopqrstuvwxyz0123456789"[random() % 36];
        // The first needs a privilege that most users lack; the second needs /proc.
        if (::linkat(fd_.get(), "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0 ||
            ::linkat(AT_FDCWD, viaProc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            temp_ = name;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

void FileReplacement::Commit(mode_t mode, Durability durability) {
    // Mode and flush apply to the still-open file, a name must exist before rename, and close is
    // checked as it can report lost data; committed_ is set only after rename, so any failure
    // leaves the cleanup to the destructor.
    if (::fchmod(fd_.get(), mode) != 0 ||
        (durability == Durability::Flushed && ::fsync(fd_.get()) != 0) ||
        (temp_.empty() && !NameTemporarily()) || !fd_.Close() ||
        ::rename(temp_.c_str(), path_.c_str()) != 0)
        throw FileErrorFromErrno("Cannot create file", path_);
    committed_ = true;
}

void ReplaceFileAtomically(const std::string& path, const std::string& bytes,
                           Durability durability) {
    FileReplacement file(path);
    if (!WriteAll(file.fd(), bytes.data(), bytes.size()))
        throw FileErrorFromErrno("Cannot create file", path);
    struct stat old {};
    mode_t mode = 0;
    // The old file's permission bits carry over; a new file gets 0666 less the umask, which can
    // only be read by setting it, so it is put straight back.
    if (::stat(path.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    file.Commit(mode, durability);
}

bool FileExists(const std::string& path) {
    struct stat st {};
    // Anything but a folder counts, devices and pipes included.
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::optional<std::string> SpecialFileKind(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode))
        return std::nullopt;
    if (S_ISDIR(st.st_mode))
        return "a folder";
    if (S_ISFIFO(st.st_mode))
        return "a named pipe";
    if (S_ISSOCK(st.st_mode))
        return "a socket";
    return "a device";
}

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<uint64_t> FreeSpace(const std::string& folder) {
    struct statvfs fs {};
    if (::statvfs(folder.c_str(), &fs) != 0)
        return std::nullopt;
    // Blocks available to unprivileged users times the fragment size, in bytes.
    return static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize;
}

bool DirectoryExists(const std::string& dir) {
    std::string path = dir;
    // One trailing separator is dropped except on a one-character path, so "/" stays "/"; the
    // folder must also be searchable.
    if (path.size() > 1 && (path.back() == '/' || path.back() == '\\'))
        path.pop_back();
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

std::string RunningProgramFile() {
    std::error_code error;
    // The error_code form returns an empty path on failure, so an empty string means the file is
    // unknown.
    return std::filesystem::read_symlink("/proc/self/exe", error).string();
}

} // namespace paginor
