// The runtime a portable e-book carries (see runtime_pack.h), unpacked once per user into
// $XDG_CACHE_HOME/paginor/runtime-<digest> (default ~/.cache/paginor) and shared by every book
// that carries the same runtime.
#pragma once

#include "descriptor.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace paginor {

// $XDG_CACHE_HOME/paginor (default ~/.cache/paginor), made when missing; the user's own, and
// no one else may change what it holds. FileError naming it and the reason otherwise.
std::string PaginorCacheFolder();

// Whether programs may run from files in the folder: its file system is not mounted noexec.
bool MayRunProgramsIn(const std::string& folder);

// The digest of the pack that takes `size` bytes at `offset` in `bookFile`, 64 lowercase hex
// digits, read from its header alone. FileError as ReadRuntimePackHeader.
std::string RuntimeDigest(const std::string& bookFile, uint64_t offset, uint64_t size);

// A runtime folder held for as long as the viewer runs from it: a shared lock on the folder
// keeps every start's clean-up away from it.
struct HeldRuntime {
    std::string folder; // no trailing separator
    Descriptor lock;
};

// This user's copy of the runtime, checked, held, and marked as used now; then runtimes no book
// has used for a while are removed (RemoveUnusedRuntimes). It lies in the cache folder, or
// where that is mounted noexec in $XDG_RUNTIME_DIR/paginor.
//
// The check runs on every call: the folder is the user's own with mode 0700, its stamp (written
// last) names the digest, and everything the stamp lists is there with its kind, owned by the
// user and writable by no one else, each file with the inode, size, modification and change
// times it had when it was unpacked (a change in place changes the change time). A folder that
// fails it is put aside (removed once no book runs from it) and the runtime unpacked again: into
// a private folder beside it, renamed into place once complete, under a lock (flock on
// runtime-<digest>.lock) so that books started together unpack once, the later ones waiting for
// the first. Unpacks that died on the way are cleared. `progress` gets fractions from 0 to 1
// while unpacking, and is not called otherwise.
//
// FileError, naming the file or folder and the reason, when the pack is damaged or unsafe, or
// the cache folder cannot be used; a failed unpack leaves nothing behind.
HeldRuntime PrepareRuntime(const std::string& bookFile, uint64_t offset, uint64_t size,
                           const std::function<void(double fraction)>& progress);

// How long a runtime no book has used is kept, and how many of the most recently used are kept
// however recent the others.
constexpr std::chrono::hours kRuntimeUnusedFor{30 * 24};
constexpr size_t kRuntimesKept = 2;

// Removes from the cache folder the runtimes unused since `now - kRuntimeUnusedFor` or beyond
// the `kRuntimesKept` most recently used, and those put aside as damaged; never one a book runs
// from. Faults are passed over: a clean-up never stops a book.
void RemoveUnusedRuntimes(const std::string& cacheFolder,
                          std::chrono::system_clock::time_point now);

} // namespace paginor
