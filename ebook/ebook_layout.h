// The e-book file: the stub (book_stub.h) followed by the book's archive, whose first entry is
// the marker file. The compiler file carries the stub after its own image, so the e-book's stub
// starts at the second program header found in it.
#pragma once

#include "book_marker.h"
#include "files.h"

#include <string>

namespace paginor {

// Begins the e-book in `target` with the stub, from the second StubSignature of `compilerFile`
// to its end; the book's archive follows from where the descriptor then stands, and
// CommitEbook ends it. A portable book (`runtimeFile` names a packed runtime) carries that
// runtime behind the stub's launcher in place of the viewer. FileError naming the file when the
// compiler file holds no stub (nothing is written then) or a file cannot be read or written.
void BeginEbook(const std::string& compilerFile, FileReplacement& target,
                const std::string& runtimeFile = "");

// Puts the e-book under its name (mode 0755, replacing any file of that name).
void CommitEbook(FileReplacement& target);

// Writes the whole e-book: BeginEbook, the whole of `archiveFile`, CommitEbook. FileError as
// theirs, or when the archive cannot be read (nothing is written then).
void WriteEbook(const std::string& compilerFile, const std::string& archiveFile,
                FileReplacement& target, const std::string& runtimeFile = "");

} // namespace paginor
