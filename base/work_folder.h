// A compile's private work folder: every work file of one compile lies in one folder of this
// user's own under $TMPDIR, never beside the author's files, and goes with everything in it when
// the compile ends. What a compile that was killed left behind is removed by the next one.
#pragma once

#include <string>
#include <sys/types.h>

namespace paginor {

class WorkFolder {
public:
    // Removes the work folders of this user whose compile no longer runs, then makes a new one
    // (mode 0700) under $TMPDIR (default /tmp). FileError when it cannot be made.
    WorkFolder();
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    // Ends in '/'.
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The name a work folder of the process starts with: "paginor-compile-<pid>.<start time>-",
// so that a later compile can tell whether its compile still runs, even once the process number
// has been given to another process.
std::string WorkFolderPrefix(pid_t pid);

} // namespace paginor
