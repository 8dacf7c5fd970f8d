// Folders of one process's own under a shared folder such as $TMPDIR, locked (flock) for as long
// as the process runs, so that what a process killed or crashed left behind can be told from
// what a running one uses, and removed by the next. A folder is made under a name such folders
// never take and given its own once locked: no one ever finds it unlocked while its process runs.
#pragma once

#include <string>

namespace paginor {

// Makes a folder `base`/`prefix`XXXXXX (mode 0700; the X letters and digits at random) and locks
// it until the process ends; returns its path without a trailing '/'. FileError when it cannot
// be made.
std::string MakeLockedFolder(const std::string& base, const std::string& prefix);

// Removes, with everything in them, this user's folders of MakeLockedFolder(base, prefix) (and
// those it was making) whose lock no running process holds.
void RemoveAbandonedFolders(const std::string& base, const std::string& prefix);

} // namespace paginor
