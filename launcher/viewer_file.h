// Where the kernel refuses to run a program from memory (vm.memfd_noexec=2, systemd's
// MemoryDenyWriteExecute and the like), an ordinary book's viewer runs from a file: written
// once into a private folder it may run from, named by the digest of its image, and checked on
// every use.
#pragma once

#include "descriptor.h"

#include <string>

namespace paginor {

// The viewer `image` (`size` bytes at `offset` in `book`) in a file of this user's, opened for
// fexecve: in $XDG_RUNTIME_DIR/paginor, else in the cache folder, whichever is not mounted
// noexec. A file there that differs from the image in any byte, or that others may change, is
// written anew. FileError naming the folders and the reasons when neither serves.
Descriptor ViewerFile(const std::string& book, uint64_t offset, uint64_t size);

} // namespace paginor
