// Loaded into the runtime's viewer before libxkbcommon. Chromium builds its keyboard context
// without libxkbcommon's default folders and adds /usr/share/X11/xkb by name, so XKB_CONFIG_ROOT
// alone does not reach it; where the system has no such folder, Chromium stops the viewer
// ("Keymap file failed to load"). Here a folder that does not exist gives way to XKB_CONFIG_ROOT,
// which the launcher points at the runtime's layouts on such a system.
#include <cstdlib>
#include <dlfcn.h>
#include <sys/stat.h>

struct xkb_context;

extern "C" __attribute__((visibility("default"))) int
xkb_context_include_path_append(xkb_context* context, const char* path) {
    using Append = int (*)(xkb_context*, const char*);
    static const auto append =
        reinterpret_cast<Append>(::dlsym(RTLD_NEXT, "xkb_context_include_path_append"));
    if (!append)
        return 0;
    const char* root = std::getenv("XKB_CONFIG_ROOT");
    struct stat info {};
    if (root && *root && ::stat(path, &info) != 0)
        path = root;
    return append(context, path);
}
