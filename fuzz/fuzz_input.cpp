/*
 * Gives the fuzz targets one private scratch folder per process, made with mkdtemp under TMPDIR or
 * /tmp. Inputs are written there as files, and the folder is removed at exit. A promise that fails
 * ends the process with abort.
 */
#include "fuzz_input.h"

#include "files.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdlib.h>

namespace paginor::fuzz {

namespace {

// Never destroyed: the clean-up at exit still needs it.
const std::string& ScratchDir() {
    static const std::string* dir = [] {
        const char* tmp = std::getenv("TMPDIR");
        // An empty TMPDIR counts as unset.
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/paginor-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            std::perror(pattern.c_str());
            std::abort();
        }
        // Registered only once the folder exists. At exit, ScratchDir returns the pointer already
        // made.
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(ScratchDir(), ignored);
        });
        // The trailing '/' lets ScratchPath append a name directly.
        return new std::string(pattern + "/");
    }();
    return *dir;
}

} // namespace

std::string ScratchPath(const std::string& name) {
    return ScratchDir() + name;
}

std::string InputFile(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = ScratchPath(name);
    ReplaceFileAtomically(path, std::string(reinterpret_cast<const char*>(data), size));
    return path;
}

void Expect(bool holds, const char* promise) {
    if (holds)
        return;
    std::fprintf(stderr, "Broken promise: %s\n", promise);
    std::abort();
}

} // namespace paginor::fuzz
