#include "system_fallbacks.h"

#include "files.h"

#include <cstdlib>
#include <dirent.h>
#include <memory>

namespace paginor {
namespace {

// Where Debian and other distributions keep their 64-bit libraries.
constexpr const char* kSystemFolders[] = {"/usr/lib/x86_64-linux-gnu",
                                          "/lib/x86_64-linux-gnu",
                                          "/usr/lib64",
                                          "/lib64",
                                          "/usr/lib",
                                          "/lib"};

constexpr char kSystemFontConfiguration[] = "/etc/fonts/fonts.conf";

bool SystemHas(const std::string& library) {
    for (const char* folder : kSystemFolders)
        if (FileExists(std::string(folder) + "/" + library))
            return true;
    return false;
}

// The runtime's copies of the system's libraries, where one of them is missing.
void UseFallbackLibraries(const std::string& runtimeFolder) {
    const std::string fallback = runtimeFolder + "/lib/fallback";
    const std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(fallback.c_str()), ::closedir);
    if (!folder)
        return;
    bool missing = false;
    while (const dirent* item = ::readdir(folder.get()))
        if (item->d_name[0] != '.' && !SystemHas(item->d_name)) {
            missing = true;
            break;
        }
    if (!missing)
        return;
    const char* old = std::getenv("LD_LIBRARY_PATH");
    const std::string path = old && *old ? fallback + ":" + old : fallback;
    ::setenv("LD_LIBRARY_PATH", path.c_str(), 1);
}

} // namespace

void UseFallbacksWhereTheSystemLacks(const std::string& runtimeFolder) {
    UseFallbackLibraries(runtimeFolder);
    if (!FileExists(kSystemFontConfiguration) && !std::getenv("FONTCONFIG_FILE"))
        ::setenv("FONTCONFIG_FILE", (runtimeFolder + "/share/fonts/fonts.conf").c_str(), 1);
}

} // namespace paginor
