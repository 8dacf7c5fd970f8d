// The compiler's settings file (FOLIVANT.INI) through the settings store: read whatever a file
// holds, save the settings into that same file among whatever lines it has, and read them back.
#include "compiler_settings.h"
#include "files.h"
#include "fuzz_input.h"

#include <unistd.h>

namespace {

// The settings as a fresh file holds them, so that two values compare key by key. (Saved into
// a file of odd lines, equal settings need not give equal bytes: a value that looks like a
// section header moves where later saves put that section's keys.)
std::string Saved(paginor::CompilerSettings settings) {
    const std::string fresh = paginor::fuzz::ScratchPath("fresh.ini");
    ::unlink(fresh.c_str());
    paginor::SaveSettings(fresh, settings);
    return paginor::ReadFileBytes(fresh);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace paginor;
    const std::string file = fuzz::InputFile("FOLIVANT.INI", data, size);
    CompilerSettings settings = LoadSettings(file);
    try {
        SaveSettings(file, settings);
    } catch (const SettingsValueError&) {
        return 0; // refused before anything was written
    }
    fuzz::Expect(Saved(LoadSettings(file)) == Saved(settings),
                 "settings saved into a settings file read back as they were saved");
    return 0;
}
