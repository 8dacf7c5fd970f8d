// A page of a book as the search and the contents panel read it: its text and its links.
#include "book_contents.h"
#include "fuzz_input.h"
#include "page_text.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace paginor;
    const std::string html(reinterpret_cast<const char*>(data), size);
    const PageText text = ExtractPageText(html);
    fuzz::Expect(text.linkedBytes <= text.body.size(), "the links are part of the text");
    const PageLinks links = LinksOfPage(html, "/book/folder/page.html");
    for (const ContentsEntry& entry : links.entries) {
        fuzz::Expect(entry.depth >= 0, "entries are at a level of the table");
        fuzz::Expect(!entry.title.empty(), "entries have a title");
        // Resolved against the page, a link never climbs above the file system's root.
        fuzz::Expect(entry.target.rfind("/", 0) == 0, "targets are whole paths");
        const std::string path = entry.target.substr(0, entry.target.find('#'));
        fuzz::Expect(path.find("/../") == std::string::npos, "targets are resolved");
    }
    EntryOfPage(links.entries, "/book/folder/page.html#x");
    return 0;
}
