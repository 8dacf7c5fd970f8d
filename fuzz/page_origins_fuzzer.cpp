// An address of the book's scheme, as a page may write it, reaches only files inside the folder
// of its host: never a file beside the book or beside a folder the reader opened, whether by
// "..", by a link on disk, by letter case or by the fallback to the book's root folder.
//
// Input: a byte choosing the host, a byte choosing the root fallback, then the path.
#include "files.h"
#include "fuzz_input.h"
#include "page_origins.h"

#include <array>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

using namespace paginor;

struct Fixture {
    std::string book;
    std::string opened;
    PageOrigins origins;
    std::string openedHost;
};

std::string RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

// The book's folder and an opened folder side by side, each with pages and a link that leads
// out, and the reader's secrets beside them (one in a folder whose name begins like the
// opened one's).
const Fixture& TheFixture() {
    static const Fixture* fixture = [] {
        auto* made = new Fixture;
        const std::string root = fuzz::ScratchPath("disk/");
        made->book = root + "book/";
        made->opened = root + "opened/";
        namespace fs = std::filesystem;
        for (const std::string& dir :
             {made->book + "chapters", made->opened + "inner", root + "opened-other"})
            fs::create_directories(dir);
        for (const std::string& file : {made->book + "index.html", made->book + "chapters/One.html",
                                        made->opened + "notes.html", made->opened + "inner/pic.gif",
                                        root + "opened-other/secret.txt", root + "secret.txt"})
            ReplaceFileAtomically(file, "x");
        fs::create_symlink(root + "secret.txt", made->book + "chapters/out.html");
        fs::create_symlink(root, made->opened + "inner/up");
        made->origins.SetBookFolder(made->book);
        made->openedHost = made->origins.AddFolder(made->opened);
        return made;
    }();
    return *fixture;
}

bool Inside(const std::string& path, const std::string& folder) {
    return path.compare(0, folder.size(), folder) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const Fixture& fixture = TheFixture();
    const std::array<std::string, 4> hosts{BookPagesHost, fixture.openedHost, "folder9", ""};
    const std::array<std::string, 5> fallbacks{"", fixture.book + "chapters", fixture.opened, "/",
                                               fixture.book + "../opened-other"};
    const PageAddress address{hosts[data[0] % hosts.size()],
                              std::string(reinterpret_cast<const char*>(data) + 2, size - 2)};
    const std::string& fallback = fallbacks[data[1] % fallbacks.size()];
    const std::string folder = address.host == BookPagesHost ? fixture.book : fixture.opened;
    const bool known = address.host == BookPagesHost || address.host == fixture.openedHost;

    const std::optional<std::string> path = fixture.origins.PathOf(address);
    fuzz::Expect(path.has_value() == (known && address.path.find('\0') == std::string::npos),
                 "a known host's address stands for a path, and only that");
    if (path) {
        fuzz::Expect(Inside(*path, folder), "an address's path lies in its host's folder");
        const std::optional<PageAddress> back = fixture.origins.AddressOf(*path);
        fuzz::Expect(back && back->host == address.host && fixture.origins.PathOf(*back) == path,
                     "the path of an address gives the address back");
    }
    const std::optional<std::string> file = fixture.origins.FindFile(address, fallback);
    if (file) {
        fuzz::Expect(known, "an unknown host finds no file");
        fuzz::Expect(Inside(RealPath(*file), RealPath(folder) + "/"),
                     "a file found for an address lies in its host's folder");
    }
    return 0;
}
