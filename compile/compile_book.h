// The compile: the author's settings and source files become one e-book, the viewer stub copied
// out of the compiler's own file followed by the archive of the book. The window and the command
// line both run it; they differ only in how they talk to the author.
#pragma once

#include "compiler_settings.h"
#include "dialogs.h"
#include "source_files.h"

#include <functional>
#include <string>
#include <vector>

namespace paginor {

// The files a compile reads and writes besides the book's own.
struct CompilePaths {
    std::string settingsFile; // FOLIVANT.INI; empty: the settings are not saved there
    std::string compilerFile; // the program that carries the viewer after its own image
    std::string runtimeFile;  // the packed runtime a portable book carries
};

// Told what the compile is doing and how far it has got (0 to 1); false stops it.
using CompileProgress = std::function<bool(const std::string& step, double fraction)>;

enum class CompileEnd {
    Written,      // the e-book is written
    Refused,      // no target name, or one that may not be written over
    MissingFiles, // the author chose not to go on without the missing files
    Cancelled,    // the progress said stop
};

// Saves the settings into paths.settingsFile, checks the target, gathers the source files into
// `files` afresh (entries an earlier compile gathered go; those the author dropped or listed
// stay), asks about missing ones, archives the files (each HTML page enciphered on its way into
// the archive when settings.encrypt says so) and the book's configuration, writes the e-book
// and says so. `files` ends as the list should show it: once the archive is written, every
// entry once (letter case ignored); before that, with what was gathered added. The target and
// what older compiles left in the folders are never gathered. A required but blank password is
// replaced in `settings` by the default one, as saving does.
//
// The author's files are only read. The book holds them under names relative to it, in a fixed
// order and dated by their own times, so that the same files and settings give the same bytes.
//
// `listDone`, when given, is told as soon as `files` holds each entry once, so that a window
// shows the list behind the messages that follow.
//
// Every work file lies in a private work folder, removed whatever ends the compile; the target
// appears only once complete. Errors (FileError, SettingsValueError) are raised after that.
CompileEnd CompileBook(CompilerSettings& settings, std::vector<SourceFile>& files,
                       const CompilePaths& paths, Dialogs& dialogs, const CompileProgress& progress,
                       const std::function<void()>& listDone = {});

} // namespace paginor
