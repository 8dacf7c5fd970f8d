// Root ignores file modes, so a check that a read-only file stays read-only runs as the user
// nobody when the tests run as root (as CI does), and as the tests' own user otherwise.
#pragma once

#include <functional>
#include <string>

namespace paginor::test {

// True when read-only checks can run: the tests do not run as root, or root can become nobody.
bool ModesCanBeChecked();

// What to put in front of a command line so that it runs where file modes count ("" unless
// the tests run as root).
std::string WhereModesCount();

// Runs `check` where file modes count (in a child process as nobody when the tests run as
// root) and returns what it returned; "<crashed>" when it did not end normally.
std::string RunWhereModesCount(const std::function<std::string()>& check);

// A fresh folder that the user of WhereModesCount may use and write: the tests' own scratch
// folders are closed to other users. Removed with everything in it afterwards.
class OpenScratchDir {
public:
    OpenScratchDir();
    ~OpenScratchDir();
    OpenScratchDir(const OpenScratchDir&) = delete;
    OpenScratchDir& operator=(const OpenScratchDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    // Makes the folder (and any above it inside this one) and hands it to that user.
    std::string Folder(const std::string& name) const;

private:
    std::string path_;
};

} // namespace paginor::test
