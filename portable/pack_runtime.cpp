// pack_runtime FOLDER PACK_FILE LEVEL: packs the gathered runtime of portable e-books at zstd's
// compression LEVEL (1..22).
#include "files.h"
#include "runtime_pack_writer.h"

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: pack_runtime FOLDER PACK_FILE LEVEL\n";
        return 2;
    }
    try {
        paginor::WriteRuntimePack(paginor::FolderPackSources(argv[1]), argv[2], std::stoi(argv[3]));
    } catch (const paginor::FileError& error) {
        std::cerr << "pack_runtime: " << error.what() << "\n";
        return 1;
    } catch (const std::logic_error&) {
        std::cerr << "pack_runtime: LEVEL is no number\n";
        return 2;
    }
    return 0;
}
