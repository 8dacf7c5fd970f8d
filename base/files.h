// File access shared by both programs. Failures raise FileError, whose text names the file
// and the reason.
#pragma once

#include "descriptor.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace paginor {

class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "<what> <path>: <reason of errno>"
FileError FileErrorFromErrno(const std::string& what, const std::string& path);

// Opens a file for reading without waiting on a named pipe or a device. FileError "Cannot open
// file <path>: <reason>" when it cannot be opened or is not a regular file (a pipe or a device
// could block a read for good or never end). `info`, when given, receives the file's status.
Descriptor OpenRegularFile(const std::string& path, struct stat* info = nullptr);

// The whole of a regular file (see OpenRegularFile); FileError "Cannot open file ..." when it
// cannot be read, and "Cannot read file ..." when it holds more than `maxBytes`.
std::string ReadFileBytes(const std::string& path, size_t maxBytes = SIZE_MAX);
// The same into `bytes`, whose room is kept: a reader of many files allocates once.
void ReadFileBytesInto(const std::string& path, std::string& bytes, size_t maxBytes = SIZE_MAX);

// Whether a file is on disk before it takes its name. A file that lives only as long as the
// program that writes it (a page's work file, the logo shown beside it) is lost in a crash
// anyway, and need not wait for the disk.
enum class Durability { Flushed, Passing };

// A file written unnamed in the folder of its own name and put under that name only once
// complete, so that a crash or a full disk never leaves half a file under its name, and a
// process killed on the way leaves nothing in the folder. An existing file that may not be
// written (one the user made read-only), and anything that is no regular file (a folder, a
// pipe, a device, a socket), are refused, not renamed over. Dropped without Commit, it leaves
// nothing behind. FileError "Cannot create file <path>: <reason>".
class FileReplacement {
public:
    explicit FileReplacement(const std::string& path);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    int fd() const { return fd_.get(); }
    const std::string& path() const { return path_; }
    // Gives the file its mode, flushes it to disk unless it is passing, and puts it under its
    // own name.
    void Commit(mode_t mode, Durability durability = Durability::Flushed);

private:
    bool NameTemporarily();

    std::string path_;
    std::string temp_; // the temporary name; empty while the file is unnamed
    Descriptor fd_;
    bool committed_ = false;
};

// Replaces the file with the bytes through a temporary file beside it and a rename, so that a
// crash or a full disk never leaves half a file. An existing file keeps its permissions.
// FileError "Cannot create file ..." on failure; the old file is then untouched.
void ReplaceFileAtomically(const std::string& path, const std::string& bytes,
                           Durability durability = Durability::Flushed);

bool FileExists(const std::string& path);

// What `path` names when it is there but is no regular file, links followed: "a folder", "a
// named pipe", "a device", "a socket"; nothing for a regular file or a path where nothing is.
// Looks without opening: opening a pipe waits for a writer, and a device may act on it.
std::optional<std::string> SpecialFileKind(const std::string& path);

// An existing regular file (or a link to one): no folder, pipe, socket or device.
bool IsRegularFile(const std::string& path);

// The bytes an unprivileged user may still write on the folder's file system; nothing when
// the system does not tell.
std::optional<uint64_t> FreeSpace(const std::string& folder);

// The running program's own file, as /proc/self/exe names it; empty when it cannot be read.
std::string RunningProgramFile();

// True when the directory could be made current: it exists and may be searched.
// One trailing separator is ignored.
bool DirectoryExists(const std::string& dir);

} // namespace paginor
