#include "locked_folder.h"

#include "descriptor.h"
#include "files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace paginor {

namespace {

// Where a folder is made before it is locked; its name is then taken by the finished folder.
constexpr char kUnlocked[] = "-new-";
constexpr size_t kRandomLetters = 6;

Descriptor OpenFolder(const std::string& path) {
    return Descriptor(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// `prefix` followed by exactly the random letters a folder's name ends in.
bool NamedLike(const std::string& name, const std::string& prefix) {
    return name.size() == prefix.size() + kRandomLetters &&
           name.compare(0, prefix.size(), prefix) == 0 &&
           std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [](unsigned char c) { return std::isalnum(c) != 0; });
}

} // namespace

std::string MakeLockedFolder(const std::string& base, const std::string& prefix) {
    for (;;) {
        std::string unlocked = base + "/" + prefix + kUnlocked + "XXXXXX";
        if (::mkdtemp(unlocked.data()) == nullptr)
            throw FileErrorFromErrno("Cannot create directory", unlocked);
        // Held for the rest of the run: the lock ends with the process, however it ends.
        Descriptor folder = OpenFolder(unlocked);
        const std::string path =
            base + "/" + prefix + unlocked.substr(unlocked.size() - kRandomLetters);
        // Another start may have taken the new folder for one left behind, and removed it: then
        // it is made again.
        if (folder.get() >= 0 && ::flock(folder.get(), LOCK_EX | LOCK_NB) == 0 &&
            ::renameat2(AT_FDCWD, unlocked.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) ==
                0) {
            folder.release();
            return path;
        }
        const int error = errno;
        ::rmdir(unlocked.c_str());
        if (error != ENOENT && error != EEXIST && error != EWOULDBLOCK) {
            errno = error;
            throw FileErrorFromErrno("Cannot create directory", path);
        }
    }
}

void RemoveAbandonedFolders(const std::string& base, const std::string& prefix) {
    DIR* dir = ::opendir(base.c_str());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (!NamedLike(name, prefix) && !NamedLike(name, prefix + kUnlocked))
            continue;
        const std::string path = base + "/" + name;
        const Descriptor folder = OpenFolder(path);
        struct stat info {};
        // Held while the folder goes, so that no start takes it meanwhile.
        if (folder.get() < 0 || ::fstat(folder.get(), &info) != 0 || info.st_uid != ::geteuid() ||
            ::flock(folder.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    ::closedir(dir);
}

} // namespace paginor
