// The runtime a portable e-book carries (see runtime_pack.h), unpacked once per user into
// $XDG_CACHE_HOME/paginor/runtime-<digest> (default ~/.cache/paginor) and shared by every book
// that carries the same runtime.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace paginor {

// The digest of the pack that takes `size` bytes at `offset` in `bookFile`, 64 lowercase hex
// digits, read from its header alone. FileError as ReadRuntimePackHeader.
std::string RuntimeDigest(const std::string& bookFile, uint64_t offset, uint64_t size);

// The folder of this user's copy of the runtime, checked, with no trailing separator.
//
// The check runs on every call and reads no file's contents: the folder is the user's own with
// mode 0700, its stamp (written last) names the digest, and everything the stamp lists is there
// with its kind and size, owned by the user and writable by no one else. A folder that fails it
// is removed and the runtime unpacked again: into a private folder beside it, renamed into place
// once complete, under a lock (flock on runtime-<digest>.lock) so that books started together
// unpack once, the later ones waiting for the first. Unpacks that died on the way are cleared.
// `progress` gets fractions from 0 to 1 while unpacking, and is not called otherwise.
//
// FileError, naming the file or folder and the reason, when the pack is damaged or unsafe, or
// the cache folder cannot be used; a failed unpack leaves nothing behind.
std::string PrepareRuntime(const std::string& bookFile, uint64_t offset, uint64_t size,
                           const std::function<void(double fraction)>& progress);

} // namespace paginor
