// An e-book's page written to a PDF file without a window, for authors who script their
// builds and for tests.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

namespace paginor {

// Starts the book as the window would (extraction, configuration, password read from `in`,
// start page or `file`), prints the page to `pdfFile` and cleans up, having unpacked only what
// the page loads (and the book's settings): a large book exports as fast as a small one, and
// damage elsewhere in it goes unnoticed, as --list tells it. 0 on success; otherwise
// the reason is on `err`: printing not allowed (by the book or by a page on display, as the
// Print button refuses it), a wrong password, a missing page, a page cut at its own password,
// a failed print.
int ExportPdf(const std::string& archiveFile, const std::string& pdfFile,
              const std::optional<std::string>& file, std::istream& in, std::ostream& err);

} // namespace paginor
