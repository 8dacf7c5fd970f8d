// What a book's pages and style sheets refer to, as the check of its links reads them: any
// bytes are read to their end, and every reference stands on a line of the page.
#include "fuzz_input.h"
#include "page_references.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace paginor;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    PageReferences page;
    ReadPageReferences(text, page);
    for (const Reference& reference : page.references)
        fuzz::Expect(reference.line >= 1 && reference.line <= lines,
                     "a page's reference stands on one of its lines");
    PageReferences sheet;
    ReadStyleReferences(text, 1, sheet);
    for (const Reference& reference : sheet.references) {
        fuzz::Expect(reference.line >= 1 && reference.line <= lines,
                     "a style sheet's reference stands on one of its lines");
        fuzz::Expect(!reference.target.empty(), "a style sheet's reference names something");
    }
    return 0;
}
