// Enciphered pages in the archive, and what older compiles left in the author's folders. The
// compile enciphers each HTML page as the archive reads it: the author's files are never
// written. Older compiles enciphered the pages in their own folders for the time the archive
// was written; stopped between their two passes, they left a page enciphered beside its plain
// "$_" backup, or only the backup.
#pragma once

#include "compile_report.h"
#include "source_files.h"
#include "zip_writer.h"

#include <memory>
#include <string>
#include <vector>

namespace paginor {

// An entry whose file-name part holds ".htm" in any letter case.
bool IsHtmlPageEntry(const std::string& entry);

// "$_" + the file-name part, in the entry's own folder: where older compiles kept the page
// while its enciphered copy had its name.
std::string BackupName(const std::string& entry);

// Puts back the pages of the list that an interrupted older compile left: a page left only as
// its backup comes back under its own name, and an enciphered page beside its backup is
// replaced by the backup. A plain page keeps a backup beside it untouched: neither copy is
// lost. No backup stays in the list: an entry that named one names its page instead, without
// facts. An entry with facts came from a listing of its folder whose files the list holds too:
// its backup is looked for among them. FileError when a page cannot be put back.
void RepairInterruptedPass(std::vector<SourceFile>& files);

// What the archive stores for the HTML page `page` when the pages are enciphered: the
// enciphered page; or the page as it is: a frameset page (the viewer reads those unfiltered), a
// page enciphered before the compile, or a page that enciphering would damage (these two are
// reported once the page is in the archive). An enciphered page is counted in the summary.
std::unique_ptr<EntryFilter> PageCipherFilter(const std::string& page, CompileReport& report);

} // namespace paginor
