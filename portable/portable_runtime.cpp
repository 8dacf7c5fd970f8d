#include "portable_runtime.h"

#include "descriptor.h"
#include "files.h"
#include "runtime_pack.h"
#include "system_dirs.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace paginor {

namespace {

// Written last into an unpacked runtime: the digest, then what the runtime holds.
constexpr char kStampName[] = ".paginor-runtime";
constexpr char kStampHeading[] = "paginor-runtime ";
constexpr size_t kMaxStampBytes = 64 << 20;
constexpr char kPrefix[] = "runtime-";
constexpr char kPartInfix[] = ".part-";
constexpr char kAsideInfix[] = ".old-";
constexpr char kLockSuffix[] = ".lock";

bool OwnAndClosed(const struct stat& info) {
    return info.st_uid == ::getuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

void MakeFolder(const std::string& path, mode_t mode) {
    if (::mkdir(path.c_str(), mode) != 0 && errno != EEXIST)
        throw FileErrorFromErrno("Cannot make folder", path);
}

} // namespace

bool MayRunProgramsIn(const std::string& folder) {
    struct statvfs info {};
    return ::statvfs(folder.c_str(), &info) == 0 && (info.f_flag & ST_NOEXEC) == 0;
}

std::string PaginorCacheFolder() {
    std::string base;
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    if (cache && cache[0] == '/')
        base = cache;
    else if (home && home[0] == '/')
        base = std::string(home) + "/.cache";
    else
        throw FileError("Cannot find the cache folder: neither XDG_CACHE_HOME nor HOME names one");
    for (size_t slash = base.find('/', 1); slash != std::string::npos;
         slash = base.find('/', slash + 1))
        MakeFolder(base.substr(0, slash), 0700);
    MakeFolder(base, 0700);
    const std::string folder = base + "/paginor";
    MakeFolder(folder, 0700);
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0)
        throw FileErrorFromErrno("Cannot use folder", folder);
    if (!S_ISDIR(info.st_mode))
        throw FileError("Cannot use folder " + folder + ": it is not a folder");
    if (!OwnAndClosed(info))
        throw FileError("Cannot use folder " + folder +
                        ": it belongs to another user or others may write in it");
    return folder;
}

namespace {

// A file's inode and times as stamped: a change in place keeps the size and the inode, never the
// change time.
std::string FileIdentity(const struct stat& info) {
    return std::to_string(info.st_ino) + " " + std::to_string(info.st_mtim.tv_sec) + "." +
           std::to_string(info.st_mtim.tv_nsec) + " " + std::to_string(info.st_ctim.tv_sec) + "." +
           std::to_string(info.st_ctim.tv_nsec);
}

// Lines "KIND SIZE INODE MTIME CTIME PATH" for files and programs, "d 0 PATH" for folders (whose
// times change as the stamp is written and the folder renamed).
std::string StampText(int dirFd, const std::string& folder, const std::string& digest,
                      const std::vector<RuntimeEntry>& entries) {
    std::string text = kStampHeading + digest + "\n";
    for (const RuntimeEntry& entry : entries) {
        text += static_cast<char>(entry.kind) + (" " + std::to_string(entry.size)) + " ";
        if (entry.kind != RuntimeEntry::Kind::Folder) {
            struct stat info {};
            if (::fstatat(dirFd, entry.path.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
                throw FileErrorFromErrno("Cannot read", folder + "/" + entry.path);
            text += FileIdentity(info) + " ";
        }
        text += entry.path + "\n";
    }
    return text;
}

// One line of the stamp against what the folder holds.
bool EntryIntact(int dirFd, const std::string& line) {
    std::istringstream fields(line);
    char kind = 0;
    uint64_t size = 0;
    std::string ino, modified, changed;
    if (!(fields >> kind >> size))
        return false;
    if (kind != 'd' && !(fields >> ino >> modified >> changed))
        return false;
    if (fields.get() != ' ')
        return false;
    std::string path;
    std::getline(fields, path);
    struct stat info {};
    if (::fstatat(dirFd, path.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !OwnAndClosed(info))
        return false;
    if (kind == 'd')
        return S_ISDIR(info.st_mode);
    if (kind != 'f' && kind != 'x')
        return false;
    return S_ISREG(info.st_mode) && (kind == 'f' || (info.st_mode & S_IXUSR)) &&
           static_cast<uint64_t>(info.st_size) == size &&
           FileIdentity(info) == ino + " " + modified + " " + changed;
}

// The check that runs before every use; it reads the stamp and looks at every entry.
bool RuntimeUsable(const std::string& folder, const std::string& digest) {
    const Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (dir.get() < 0 || ::fstat(dir.get(), &info) != 0 || info.st_uid != ::getuid() ||
        (info.st_mode & 07777) != 0700)
        return false;
    const Descriptor stampFd(::openat(dir.get(), kStampName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (stampFd.get() < 0 || ::fstat(stampFd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        !OwnAndClosed(info) || static_cast<uint64_t>(info.st_size) > kMaxStampBytes)
        return false;
    std::string stamp(static_cast<size_t>(info.st_size), '\0');
    if (ReadUpTo(stampFd.get(), stamp.data(), stamp.size()) != static_cast<long>(stamp.size()))
        return false;
    std::istringstream lines(stamp);
    std::string line;
    if (!std::getline(lines, line) || line != kStampHeading + digest)
        return false;
    while (std::getline(lines, line))
        if (!EntryIntact(dir.get(), line))
            return false;
    return true;
}

void RemoveTree(const std::string& path) {
    std::error_code error;
    std::filesystem::remove_all(path, error);
    if (error)
        throw FileError("Cannot remove folder " + path + ": " + error.message());
}

// The lock file, locked with `operation`. A clean-up may remove the file of a runtime it
// removes: a lock taken on a file no longer under its name is taken again.
Descriptor Lock(const std::string& path, int operation) {
    for (;;) {
        Descriptor fd(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (fd.get() < 0)
            throw FileErrorFromErrno("Cannot open file", path);
        while (::flock(fd.get(), operation) != 0)
            if (errno != EINTR)
                throw FileErrorFromErrno("Cannot lock file", path);
        struct stat held {
        }, named{};
        if (::fstat(fd.get(), &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
            held.st_ino == named.st_ino && held.st_dev == named.st_dev)
            return fd;
    }
}

// The runtime's folder with a shared lock, while it is the folder under that name; an invalid
// descriptor when there is none.
Descriptor HoldFolder(const std::string& folder) {
    Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0)
        return fd;
    while (::flock(fd.get(), LOCK_SH) != 0)
        if (errno != EINTR)
            throw FileErrorFromErrno("Cannot lock folder", folder);
    struct stat held {
    }, named{};
    if (::fstat(fd.get(), &held) != 0 || ::lstat(folder.c_str(), &named) != 0 ||
        held.st_ino != named.st_ino || held.st_dev != named.st_dev)
        return Descriptor();
    return fd;
}

// Removes the folder (and its lock file) unless a book holds it.
void RemoveIfUnused(const std::string& folder, const std::string& lockFile) {
    const Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0 || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    if (lockFile.empty())
        return;
    const Descriptor lock(::open(lockFile.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (lock.get() >= 0 && ::flock(lock.get(), LOCK_EX | LOCK_NB) == 0)
        ::unlink(lockFile.c_str());
}

// Removes the unpack folders left by unpackers that died: those of this digest (whose lock the
// caller holds) and those of others whose lock no one holds.
void RemoveDeadUnpacks(const std::string& cache, const std::string& digest) {
    DIR* dir = ::opendir(cache.c_str());
    if (!dir)
        throw FileErrorFromErrno("Cannot read folder", cache);
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir))
        names.emplace_back(entry->d_name);
    ::closedir(dir);
    for (const std::string& name : names) {
        const size_t infix = name.find(kPartInfix);
        if (name.rfind(kPrefix, 0) != 0 || infix == std::string::npos)
            continue;
        const std::string owner = name.substr(0, infix);
        if (owner == kPrefix + digest) {
            RemoveTree(cache + "/" + name);
            continue;
        }
        const Descriptor lock(
            ::open((cache + "/" + owner + kLockSuffix).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (lock.get() >= 0 && ::flock(lock.get(), LOCK_EX | LOCK_NB) != 0)
            continue;            // its unpacker is at work
        std::error_code ignored; // another's leftovers must not stop this book
        std::filesystem::remove_all(cache + "/" + name, ignored);
    }
}

void WriteStamp(int dirFd, const std::string& folder, const std::string& text) {
    const std::string path = folder + "/" + kStampName;
    Descriptor fd(
        ::openat(dirFd, kStampName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (fd.get() < 0 || !WriteAll(fd.get(), text.data(), text.size()) || !fd.Close())
        throw FileErrorFromErrno("Cannot write file", path);
    // A crash after the rename must not leave a stamped runtime whose files never reached the
    // disk.
    if (::syncfs(dirFd) != 0)
        throw FileErrorFromErrno("Cannot write folder", folder);
}

// The cache folder, or where it is mounted noexec the session's runtime folder (in memory).
std::string RuntimeCacheFolder() {
    const std::string cache = PaginorCacheFolder();
    if (MayRunProgramsIn(cache))
        return cache;
    const std::string session = RuntimeDirectory();
    if (MayRunProgramsIn(session))
        return session;
    throw FileError("Cannot run the viewer from " + cache + " nor from " + session +
                    ": their file systems run no programs (noexec)");
}

std::string Unpack(const std::string& bookFile, uint64_t offset, const RuntimePackHeader& header,
                   const std::string& cache, const std::function<void(double)>& progress) {
    const std::string folder = cache + "/" + kPrefix + header.digest;
    RemoveDeadUnpacks(cache, header.digest);
    // A damaged folder a book may still run from is put aside; the clean-up removes it once
    // no book holds it.
    struct stat info {};
    std::string aside = folder + kAsideInfix + "XXXXXX";
    if (::lstat(folder.c_str(), &info) == 0 && !S_ISDIR(info.st_mode) &&
        ::unlink(folder.c_str()) != 0)
        throw FileErrorFromErrno("Cannot remove", folder);
    if (::lstat(folder.c_str(), &info) == 0 &&
        (!::mkdtemp(aside.data()) || ::rename(folder.c_str(), aside.c_str()) != 0))
        throw FileErrorFromErrno("Cannot move folder aside", folder);
    std::string part = folder + kPartInfix + "XXXXXX";
    if (!::mkdtemp(part.data()))
        throw FileErrorFromErrno("Cannot make folder", part);
    try {
        const Descriptor dir(::open(part.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (dir.get() < 0)
            throw FileErrorFromErrno("Cannot open folder", part);
        if (progress)
            progress(0.0);
        const std::vector<RuntimeEntry> entries =
            UnpackRuntimePack(bookFile, offset, header, dir.get(), kStampName, progress);
        WriteStamp(dir.get(), part, StampText(dir.get(), part, header.digest, entries));
        if (::rename(part.c_str(), folder.c_str()) != 0)
            throw FileErrorFromErrno("Cannot make folder", folder);
    } catch (...) {
        std::error_code ignored; // the first fault is the one to tell
        std::filesystem::remove_all(part, ignored);
        throw;
    }
    if (!RuntimeUsable(folder, header.digest))
        throw FileError("Cannot use folder " + folder +
                        ": it fails its check right after unpacking (does its file system keep "
                        "owners and modes?)");
    return folder;
}

} // namespace

std::string RuntimeDigest(const std::string& bookFile, uint64_t offset, uint64_t size) {
    return ReadRuntimePackHeader(bookFile, offset, size).digest;
}

HeldRuntime PrepareRuntime(const std::string& bookFile, uint64_t offset, uint64_t size,
                           const std::function<void(double fraction)>& progress) {
    const RuntimePackHeader header = ReadRuntimePackHeader(bookFile, offset, size);
    const std::string cache = RuntimeCacheFolder();
    const std::string folder = cache + "/" + kPrefix + header.digest;
    // A clean-up elsewhere may remove the folder between the unpack and the hold: then again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        Descriptor held = HoldFolder(folder);
        if (held.get() >= 0 && RuntimeUsable(folder, header.digest)) {
            ::futimens(held.get(), nullptr); // its last use, for the clean-up
            RemoveUnusedRuntimes(cache, std::chrono::system_clock::now());
            return {folder, std::move(held)};
        }
        held = Descriptor();
        const Descriptor lock = Lock(folder + kLockSuffix, LOCK_EX);
        if (!RuntimeUsable(folder, header.digest)) // another book may have unpacked it meanwhile
            Unpack(bookFile, offset, header, cache, progress);
    }
    throw FileError("Cannot use folder " + folder + ": it keeps vanishing while the book starts");
}

void RemoveUnusedRuntimes(const std::string& cacheFolder,
                          std::chrono::system_clock::time_point now) {
    DIR* dir = ::opendir(cacheFolder.c_str());
    if (!dir)
        return;
    std::vector<std::pair<time_t, std::string>> runtimes; // last use, name
    std::vector<std::string> aside;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        struct stat info {};
        if (name.rfind(kPrefix, 0) != 0 ||
            ::fstatat(::dirfd(dir), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISDIR(info.st_mode))
            continue;
        if (name.find(kAsideInfix) != std::string::npos)
            aside.push_back(name);
        else if (name.find('.') == std::string::npos)
            runtimes.emplace_back(info.st_mtim.tv_sec, name);
    }
    ::closedir(dir);
    std::sort(runtimes.rbegin(), runtimes.rend());
    const time_t oldest = std::chrono::system_clock::to_time_t(now - kRuntimeUnusedFor);
    for (size_t i = 0; i < runtimes.size(); ++i)
        if (i >= kRuntimesKept || runtimes[i].first < oldest)
            RemoveIfUnused(cacheFolder + "/" + runtimes[i].second,
                           cacheFolder + "/" + runtimes[i].second + kLockSuffix);
    for (const std::string& name : aside)
        RemoveIfUnused(cacheFolder + "/" + name, "");
}

} // namespace paginor
