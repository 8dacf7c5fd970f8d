/*
 * Decides which of a runtime's carried library copies the viewer needs, and sets the viewer's
 * environment to match. UseFallbacksWhereTheSystemLacks reads lib/fallback/needs.
 * ParseFallbackNeeds splits that file into the runtime's own list and each copy's list.
 * FallbacksToUse then walks those lists starting from the runtime's needs, keeping only the
 * libraries that LoaderFinds denies. LoaderFinds checks LD_LIBRARY_PATH and the fixed folders with
 * Loadable, and only after that the `ldconfig -p` output, which LdconfigListing gathers at most
 * once per process and LoaderCacheLibraries parses. The font, keyboard and OpenGL settings follow,
 * each skipped where the reader already set the variable.
 */
#include "system_fallbacks.h"

#include "descriptor.h"
#include "files.h"
#include "launch_environment.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <elf.h>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

// Handed to posix_spawn, so ldconfig runs with this process's environment as it stands.
extern char** environ;

namespace paginor {
namespace {

// The loader's own folders after its cache (ld.so --help), and those of distributions that
// keep 64-bit libraries apart.
constexpr const char* kLoaderFolders[] = {"/lib/x86_64-linux-gnu",
                                          "/usr/lib/x86_64-linux-gnu",
                                          "/lib64",
                                          "/usr/lib64",
                                          "/lib",
                                          "/usr/lib"};
// Tried in this order; the first one this process may execute is the one run.
constexpr const char* kLdconfig[] = {"/sbin/ldconfig", "/usr/sbin/ldconfig"};
constexpr char kSystemFontConfiguration[] = "/etc/fonts/fonts.conf";
// Where Chromium looks for keyboard layouts, by this name alone.
constexpr char kSystemKeyboardLayouts[] = "/usr/share/X11/xkb";
// The OpenGL drivers that GLX dispatches to; without one, Qt's X11 platform cannot start GLX.
constexpr const char* kGlxDrivers[] = {"libGLX_mesa.so.0", "libGLX_nvidia.so.0"};

// A library the loader would take for this program: 64-bit x86 ELF (a folder such as /usr/lib
// may hold 32-bit ones).
bool Loadable(const std::string& path) {
    // O_CLOEXEC keeps this descriptor out of any program started later, such as ldconfig.
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    Elf64_Ehdr header{};
    // Each test runs only when the ones before it pass, so the header is read only from a file
    // that opened. A file shorter than the header counts as not loadable. A 32-bit copy in
    // /usr/lib fails on ELFCLASS64 and is passed over.
    return fd.get() >= 0 && ::read(fd.get(), &header, sizeof header) == sizeof header &&
           header.e_ident[EI_MAG0] == ELFMAG0 && header.e_ident[EI_MAG1] == ELFMAG1 &&
           header.e_ident[EI_MAG2] == ELFMAG2 && header.e_ident[EI_MAG3] == ELFMAG3 &&
           header.e_ident[EI_CLASS] == ELFCLASS64 && header.e_machine == EM_X86_64;
}

// Runs the first executable ldconfig with -p, its standard output into a pipe and its errors into
// /dev/null, and returns everything it printed. The result is empty when no ldconfig is
// executable, the pipe cannot be made or the spawn fails.
std::string LdconfigListing() {
    for (const char* ldconfig : kLdconfig) {
        if (::access(ldconfig, X_OK) != 0)
            continue;
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return "";
        Descriptor reading(ends[0]);
        Descriptor writing(ends[1]);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The duplicate made in the child does not carry O_CLOEXEC, so ldconfig keeps the pipe as
        // its standard output even though both pipe ends close on exec.
        posix_spawn_file_actions_adddup2(&actions, writing.get(), STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        char* const argv[] = {const_cast<char*>(ldconfig), const_cast<char*>("-p"), nullptr};
        pid_t child = 0;
        const int failed = ::posix_spawn(&child, ldconfig, &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        // The parent lets go of its own write end here, so that read returns 0 once ldconfig exits
        // instead of waiting on a writer that is still open.
        writing = Descriptor();
        std::string listing;
        char block[65536];
        // Reads until end of file, retrying reads interrupted by signals; any other error stops
        // with what has arrived. The loop is skipped when the spawn failed.
        for (ssize_t n; !failed && (n = ::read(reading.get(), block, sizeof block)) != 0;) {
            if (n > 0)
                listing.append(block, static_cast<size_t>(n));
            else if (errno != EINTR)
                break;
        }
        // Reaps ldconfig so it does not linger as a zombie; EINTR is retried.
        if (!failed)
            while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
            }
        return listing;
    }
    return "";
}

} // namespace

// Each line reads "owner: name ...". A line whose first word does not end in ':' (a blank line,
// say) is skipped. The "*" owner fills the runtime list, and any other owner fills its own entry,
// so "libA.so.1: libB.so.2 libC.so.3" gives carried["libA.so.1"] = {libB.so.2, libC.so.3}.
// Repeated owners append to the same list, and "libD.so.1:" alone still creates an empty entry.
FallbackNeeds ParseFallbackNeeds(const std::string& text) {
    FallbackNeeds needs;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string owner;
        if (!(words >> owner) || owner.back() != ':')
            continue;
        owner.pop_back();
        std::vector<std::string>& list = owner == "*" ? needs.runtime : needs.carried[owner];
        for (std::string word; words >> word;)
            list.push_back(word);
    }
    return needs;
}

// A worklist seeded with the runtime's needs. A name is chosen only if it has an entry of its own,
// is not chosen yet and `found` denies it; its needs are then queued. Example: runtime {A, B},
// carried A:{C} and C:{}, with found(C) true. B has no entry and is skipped; A is chosen and
// queues C; C is found and skipped. The result is {A}. A copy's needs are never looked up unless
// that copy is used.
std::vector<std::string> FallbacksToUse(const FallbackNeeds& needs,
                                        const std::function<bool(const std::string&)>& found) {
    std::set<std::string> chosen;
    std::vector<std::string> waiting = needs.runtime;
    while (!waiting.empty()) {
        const std::string soname = waiting.back();
        waiting.pop_back();
        const auto carried = needs.carried.find(soname);
        if (carried == needs.carried.end() || chosen.count(soname) || found(soname))
            continue;
        chosen.insert(soname);
        waiting.insert(waiting.end(), carried->second.begin(), carried->second.end());
    }
    // The set makes the result sorted and free of duplicates.
    return {chosen.begin(), chosen.end()};
}

// A cache line looks like "\tlibfoo.so.1 (libc6,x86-64) => /path". The name is the text between
// the leading whitespace and " (", taken only when the parenthesised part mentions x86-64. The
// count line at the top has no " (" and is skipped; when `open` is npos, `close` is npos too, so
// the first test covers both.
std::set<std::string> LoaderCacheLibraries(const std::string& listing) {
    std::set<std::string> libraries;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        const size_t open = line.find(" (");
        const size_t close = line.find(") => ", open);
        if (open == std::string::npos || close == std::string::npos ||
            line.substr(open, close - open).find("x86-64") == std::string::npos)
            continue;
        const size_t start = line.find_first_not_of(" \t");
        libraries.insert(line.substr(start, open - start));
    }
    return libraries;
}

// Searches in this order: the reader's LD_LIBRARY_PATH folders (empty entries dropped), then
// kLoaderFolders, then the loader cache. A file counts only when Loadable accepts it.
bool LoaderFinds(const std::string& soname) {
    std::vector<std::string> folders;
    if (const char* path = std::getenv("LD_LIBRARY_PATH")) { // the reader's own, if any
        std::istringstream list(path);
        for (std::string folder; std::getline(list, folder, ':');)
            if (!folder.empty())
                folders.push_back(folder);
    }
    folders.insert(folders.end(), std::begin(kLoaderFolders), std::end(kLoaderFolders));
    for (const std::string& folder : folders)
        if (Loadable(folder + "/" + soname))
            return true;
    // Libraries in folders of /etc/ld.so.conf: asked only when the usual folders lack one.
    static const std::set<std::string> cache = LoaderCacheLibraries(LdconfigListing());
    return cache.count(soname) > 0;
}

// When the needs file cannot be read, the text is empty, no copy is chosen and LD_LIBRARY_PATH is
// left alone.
void UseFallbacksWhereTheSystemLacks(const std::string& runtimeFolder) {
    const std::string fallback = runtimeFolder + "/lib/fallback";
    std::string text;
    try {
        text = ReadFileBytes(fallback + "/needs");
    } catch (const FileError&) {
        text.clear(); // a runtime that carries no copies
    }
    std::string path;
    // Each copy has a folder of its own named after its soname, and every entry ends in ':'.
    for (const std::string& soname : FallbacksToUse(ParseFallbackNeeds(text), LoaderFinds))
        path += fallback + "/" + soname + ":";
    if (!path.empty()) {
        const char* old = std::getenv("LD_LIBRARY_PATH");
        // The copies go in front of the reader's path: copies A and B with old "/opt/x" give
        // "F/A:F/B:/opt/x". With no old path, the trailing colon is dropped, giving "F/A:F/B".
        path = old && *old ? path + old : path.substr(0, path.size() - 1);
        ChangeForViewer("LD_LIBRARY_PATH", path.c_str());
    }
    // Both checks are needed: a system with no font configuration, and a reader who has not chosen
    // a file.
    if (!FileExists(kSystemFontConfiguration) && !std::getenv("FONTCONFIG_FILE"))
        ChangeForViewer("FONTCONFIG_FILE", (runtimeFolder + "/share/fonts/fonts.conf").c_str());
    if (!FileExists(kSystemKeyboardLayouts) && !std::getenv("XKB_CONFIG_ROOT"))
        ChangeForViewer("XKB_CONFIG_ROOT", (runtimeFolder + "/share/xkb").c_str());
    // Without an OpenGL driver the window and the page draw in software.
    if (std::none_of(std::begin(kGlxDrivers), std::end(kGlxDrivers), LoaderFinds) &&
        !std::getenv("QT_XCB_GL_INTEGRATION") && !std::getenv("QT_QUICK_BACKEND")) {
        // Set only when neither GLX driver is found and the reader set neither variable, and
        // always set as a pair.
        ChangeForViewer("QT_XCB_GL_INTEGRATION", "none");
        ChangeForViewer("QT_QUICK_BACKEND", "software");
    }
}

} // namespace paginor
