// The book's pages and the reader's own files meet in one page display, yet a page must never
// read a file of the reader's. Each folder whose files the display may load is an origin of its
// own, named by the host of the address (book://book/chapters/one.html for the book's files,
// book://folder1/notes.html for the folder of a file the reader opened), so that the display
// keeps a script of one from reading the other. An address's path is always taken inside its
// host's folder.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace paginor {

// The host of the book's own files.
inline constexpr char BookPagesHost[] = "book";

struct PageAddress {
    std::string host;
    // From the host's folder, beginning with '/'; decoded.
    std::string path;
};

class PageOrigins {
public:
    // The folder of the book's own files (its extraction folder).
    void SetBookFolder(const std::string& folder);

    // A folder the reader opened a file in becomes an origin of its own; the host that stands
    // for it, the same for the same folder every time. A folder inside the book's is the book's.
    std::string AddFolder(const std::string& folder);

    // Where a file (an absolute path) lies: the host of the deepest folder that holds it and its
    // path below that folder. Nothing for a file in none of them.
    std::optional<PageAddress> AddressOf(const std::string& file) const;

    // The absolute path an address stands for, without looking at the disk: ".." never climbs
    // above the host's folder. Nothing for a host that stands for no folder.
    std::optional<std::string> PathOf(const PageAddress& address) const;

    // Called with each path before it is looked for (a file that may still be unpacking).
    using AwaitFile = std::function<void(const std::string& path)>;

    // The regular file an address names: its path in the host's folder, as written or in another
    // letter case, else the same path below `rootFallback` (links written from the root of a
    // book whose pages lie in a folder of their own). Only a file whose real path (links
    // followed) lies inside the host's folder is found.
    std::optional<std::string> FindFile(const PageAddress& address, const std::string& rootFallback,
                                        const AwaitFile& await = {}) const;

private:
    struct Origin {
        std::string host;
        // Both end in '/'; the real one has every link resolved.
        std::string folder;
        std::string realFolder;
    };
    const Origin* OriginOf(const std::string& host) const;

    std::vector<Origin> origins_;
    int openedFolders_ = 0;
};

} // namespace paginor
