/*
 * Puts a book's viewer image into a file that can be run, for systems that refuse to run programs
 * from memory. ViewerFile reads the image out of the book, then tries the runtime folder and after
 * it the cache folder. WrittenIn names the file by the image's digest, reuses it when Checked
 * finds it intact, and otherwise writes it through FileReplacement and checks it again. Each
 * folder's reason for failing is collected, so the final error names every folder that was tried.
 */
#include "viewer_file.h"

#include "files.h"
#include "portable_runtime.h"
#include "sha256.h"
#include "system_dirs.h"
#include "text.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace paginor {
namespace {

// The file at `path` when it holds exactly `image` and only this user may change it.
Descriptor Checked(const std::string& path, const std::string& image) {
    // O_NOFOLLOW refuses a symbolic link at `path`. The owner must be this user and the permission
    // bits exactly 0700, so a file that others may rewrite is never returned. Size is compared
    // before any byte is read. The descriptor returned is the very one whose bytes were compared.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_uid != ::getuid() || (info.st_mode & 07777) != 0700 ||
        static_cast<uint64_t>(info.st_size) != image.size())
        return Descriptor();
    std::string bytes(image.size(), '\0');
    if (ReadUpTo(fd.get(), bytes.data(), bytes.size()) != static_cast<long>(bytes.size()) ||
        bytes != image)
        return Descriptor();
    return fd;
}

Descriptor WrittenIn(const std::string& folder, const std::string& image) {
    // The first 32 hex digits of the digest; a different image gets a different name, so an
    // existing file of another viewer is not rewritten.
    const std::string path =
        folder + "/viewer-" + HexText(Sha256(image.data(), image.size())).substr(0, 32);
    if (Descriptor fd = Checked(path, image); fd.get() >= 0)
        return fd;
    FileReplacement file(path);
    if (!WriteAll(file.fd(), image.data(), image.size()))
        throw FileErrorFromErrno("Cannot write file", path);
    file.Commit(0700);
    // Checks the committed file once more, and throws if it is not byte for byte the image.
    Descriptor fd = Checked(path, image);
    if (fd.get() < 0)
        throw FileError("Cannot use file " + path + ": it changed as it was written");
    return fd;
}

} // namespace

Descriptor ViewerFile(const std::string& book, uint64_t offset, uint64_t size) {
    std::string image(size, '\0');
    const Descriptor source = OpenRegularFile(book);
    // A book shorter than offset + size yields fewer bytes, and is rejected as cut short.
    if (ReadUpToAt(source.get(), image.data(), image.size(), offset) != static_cast<long>(size))
        throw FileError("Cannot start the viewer of " + book +
                        ": the viewer it carries is cut short");
    std::string reasons;
    // The runtime folder is tried first. A FileError from finding the folder or from writing into
    // it is noted, and the next folder is tried.
    for (const auto& folderOf : {RuntimeDirectory, PaginorCacheFolder}) {
        try {
            const std::string folder = folderOf();
            if (!MayRunProgramsIn(folder)) {
                reasons += "; " + folder + " is on a file system that runs no programs (noexec)";
                continue;
            }
            return WrittenIn(folder, image);
        } catch (const FileError& error) {
            reasons += std::string("; ") + error.what();
        }
    }
    throw FileError("Cannot start the viewer of " + book +
                    ": the system runs no programs from memory" + reasons);
}

} // namespace paginor
