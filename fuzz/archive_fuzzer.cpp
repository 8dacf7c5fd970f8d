// An e-book's "--list" over any file: the walk over local headers, names, extra fields and
// Deflate streams that extraction shares, and the listing printed from it.
#include "fuzz_input.h"
#include "list_command.h"

#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace paginor;
    const std::string book = fuzz::InputFile("book.exe", data, size);
    std::ostringstream listing;
    const int code = ListCommand(book, listing);
    fuzz::Expect(code == 0 || code == 1, "--list exits with 0 or 1");
    return 0;
}
