// Where the programs keep their files on this system.
#pragma once

#include <string>

namespace paginor {

// The per-user settings folder, $XDG_CONFIG_HOME/paginor (default ~/.config/paginor), made
// with mode 0700 when missing; no trailing separator. Holds FOLIVANT.INI and folivant.pwf.
// FileError when it cannot be made.
std::string WindowsDirectory();

// Where WindowsDirectory lies, without making it: for those who only read from it.
std::string SettingsFolder();

// Where the viewer keeps each reader's place in each book: $XDG_STATE_HOME/paginor (default
// ~/.local/state/paginor), made with mode 0700 when missing, with the folders above it; no
// trailing separator. FileError when it cannot be made.
std::string StateDirectory();

// This viewer instance's private extraction folder under $TMPDIR (default /tmp), made with
// mode 0700 on the first call and the same for the whole run; ends in '/'. It keeps two
// e-books apart and shuts out other users of a shared /tmp. It is locked while the viewer runs
// (locked_folder.h): the first call removes those of this user's viewers that ended without
// removing theirs. FileError when it cannot be made.
std::string TempDirectory();

// The file into which the page filter writes each HTML document for the display to read; in
// this instance's private folder, so that two running e-books never share it.
std::string PageWorkFile();

// Where running viewers meet: $XDG_RUNTIME_DIR/paginor, else $TMPDIR (default /tmp) +
// "/paginor-run-" + user id; made with mode 0700. FileError unless it is a folder of this user's
// own that no one else may enter.
std::string RuntimeDirectory();

// Qt and Chromium want the session's runtime folder, $XDG_RUNTIME_DIR. Where the session has
// none, sets it to this user's own folder "/paginor-run-" + user id under $TMPDIR (default
// /tmp), made and checked like RuntimeDirectory's; viewers meet in "paginor" inside it then.
// FileError (and the variable left unset) when that folder cannot be used.
void SetRuntimeDirectoryWhenUnset();

} // namespace paginor
