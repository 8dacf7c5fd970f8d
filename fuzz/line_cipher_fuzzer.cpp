// The line cipher, and enciphered values in settings files: a value the cipher calls storable
// comes back intact through both readers, the compiler's settings store and the viewer's.
#include "fuzz_input.h"
#include "line_cipher.h"
#include "profile_file.h"
#include "settings_store.h"

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace paginor;
    const std::string plain(reinterpret_cast<const char*>(data), size);
    const std::string enciphered = EncipherLine(plain);
    fuzz::Expect(DecipherLine(enciphered) == plain, "deciphering undoes enciphering");
    if (!EncipheredValueProblem(plain).empty())
        return 0;

    const std::string file = fuzz::ScratchPath("values.ini");
    ::unlink(file.c_str());
    IniOpen(file);
    IniWriteString("Security", "Password", enciphered);
    IniClose();
    IniOpen(file);
    const std::string stored = IniReadString("Security", "Password", "");
    IniClose();
    fuzz::Expect(stored == enciphered, "the settings store reads a storable value back intact");
    fuzz::Expect(ProfileFile(file).ReadString("Security", "Password", "") == enciphered,
                 "the viewer's reader reads a storable value back intact");
    return 0;
}
