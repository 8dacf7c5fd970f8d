// The check of a book's links before it is written: every reference that its own pages and
// style sheets make to a file of the book, the places its links point at, and the pages that
// no link reaches from the start page.
#pragma once

#include "compile_report.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace paginor {

struct BookFile {
    std::string entry; // its name in the book, folders separated by '/'
    std::string path;  // the file on disk
};

// The check of the book's `files`, fed the bytes of its pages and style sheets where the
// compile reads them anyway (the archive's deflaters), so that each is read once and the
// reading of references runs beside the deflating. A reference starting with '/' counts from
// the start page's folder (`startPage` is an index into `files`), as the viewer serves it.
// `leftOut` names what the book would have held but for a problem told already (a file, or a
// folder ending in '/', that a link leading outside the compile folder stood for): references
// to it or into it are not told again.
class LinkCheck {
public:
    LinkCheck(std::vector<BookFile> files, std::optional<size_t> startPage,
              std::vector<std::string> leftOut = {});
    ~LinkCheck();
    LinkCheck(const LinkCheck&) = delete;
    LinkCheck& operator=(const LinkCheck&) = delete;

    // Whether the file at `index` is one the check reads: a page or a style sheet.
    bool Reads(size_t index) const;
    // Reads the references of the file at `index` from its bytes. Several threads may read
    // different files at once; none may while Finish runs.
    void Read(size_t index, std::string_view bytes);
    // Reads from disk the files Read was not given (on the machine's cores) and adds to
    // `report` what does not reach: references to files the book does not hold, or holds under
    // other letter case; anchors that the page pointed at does not hold; and, when there is a
    // start page, the pages that no chain of links from it reaches. References to addresses
    // outside the book (web, mail, scripts) are not followed.
    void Finish(CompileReport& report);

private:
    struct State;
    const std::unique_ptr<State> state_;
};

// The whole check, every file read from disk.
void CheckLinks(const std::vector<BookFile>& files, std::optional<size_t> startPage,
                CompileReport& report, std::vector<std::string> leftOut = {});

} // namespace paginor
