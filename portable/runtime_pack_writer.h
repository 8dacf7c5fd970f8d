// Writes the packed runtime (see runtime_pack.h) when the programs are built.
#pragma once

#include "runtime_pack.h"

#include <cstdint>
#include <string>
#include <vector>

namespace paginor {

// One entry to pack: a folder, or a file whose bytes come from `sourceFile`.
struct PackSource {
    RuntimeEntry::Kind kind;
    std::string path; // as unpacked; written as given, the reader checks it
    std::string sourceFile;
};

// Everything in the folder, names sorted, each folder before what it holds; files executable
// by their owner become programs. FileError for anything but folders and regular files (a
// link would have to be followed by the reader).
std::vector<PackSource> FolderPackSources(const std::string& folder);

// Packs the entries into `packFile` at zstd's compression `level` (1..22), the frames on every
// core. FileError naming the file and the reason; `packFile` is written whole or not at all.
void WriteRuntimePack(const std::vector<PackSource>& sources, const std::string& packFile,
                      int level);

} // namespace paginor
