// pack_runtime FOLDER PACK_FILE PRESET: packs the gathered runtime of portable e-books.
// PRESET is xz's 0..9, with "e" after it for the extreme variant.
#include "files.h"
#include "runtime_pack_writer.h"

#include <cstdlib>
#include <iostream>
#include <lzma.h>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: pack_runtime FOLDER PACK_FILE PRESET\n";
        return 2;
    }
    const std::string preset = argv[3];
    uint32_t level = static_cast<uint32_t>(std::atoi(preset.c_str()));
    if (!preset.empty() && preset.back() == 'e')
        level |= LZMA_PRESET_EXTREME;
    try {
        paginor::WriteRuntimePack(paginor::FolderPackSources(argv[1]), argv[2], level);
    } catch (const paginor::FileError& error) {
        std::cerr << "pack_runtime: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
