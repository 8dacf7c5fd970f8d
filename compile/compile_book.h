// The compile: the author's settings and source files become one e-book, the viewer stub copied
// out of the compiler's own file followed by the archive of the book. The window and the command
// line both run it; they differ only in how they talk to the author.
#pragma once

#include "compile_report.h"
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
    std::string runtimeFile;  // the packed runtime a portable book carries (with MIDI music:
                              // runtimeFile + "-midi")
};

// Told what the compile is doing and how far it has got (0 to 1); false stops it.
using CompileProgress = std::function<bool(const std::string& step, double fraction)>;

enum class CompileEnd {
    Written,       // the e-book is written
    Refused,       // no target name, one that may not be written over, or no files
    MissingFiles,  // the author chose not to go on without the missing files
    Cancelled,     // the progress said stop
    ProblemsFound, // the checks asked for found problems, and the e-book is not written
};

// What the checks of a compile stop it for, before the e-book is written.
struct CompileChecks {
    bool links = true;              // check the references of the book's pages and style sheets
    bool strict = false;            // any problem of the report stops the compile
    bool startPageRequired = false; // a start page name that picks no file stops it
};

// Saves the settings into paths.settingsFile, checks the target and the compile folder (one
// that is not there, or a book without files of its own, is refused), gathers the source files
// into `files` afresh (entries an earlier compile gathered go; those the author dropped or
// listed stay), asks once about missing ones, checks the start page, archives the files (each
// HTML page enciphered on its way into the archive when settings.encrypt says so, and its links
// read as the archive reads it) and the book's configuration, checks the links and writes the
// e-book. What it finds wrong goes into
// `report`, with the summary of what it made; the caller shows it. `files` ends as the list
// should show it: once the archive is written, every entry once (letter case ignored); before
// that, with what was gathered added. The target and what older compiles left in the folders
// are never gathered. A required but blank password is replaced in `settings` by the default
// one, as saving does.
//
// The author's files are only read. The book holds them under names relative to it, in a fixed
// order and dated by their own times, so that the same files and settings give the same bytes.
//
// Two files whose names would land on one place when the book is opened (names alike but for
// the letter case of their folders, or a file named as another's folder) stop the compile with
// a FileError naming both: the viewer could unpack only one of them.
//
// Every work file lies in a private work folder, removed whatever ends the compile; the target
// appears only once complete. Errors (FileError, SettingsValueError) are raised after that.
CompileEnd CompileBook(CompilerSettings& settings, std::vector<SourceFile>& files,
                       const CompilePaths& paths, Dialogs& dialogs, const CompileProgress& progress,
                       CompileReport& report, const CompileChecks& checks = {});

} // namespace paginor
