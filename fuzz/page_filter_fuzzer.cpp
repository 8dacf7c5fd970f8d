// A page on its way to the display, plain and, where the compile would encipher it, enciphered:
// both must show and print alike.
#include "files.h"
#include "fuzz_input.h"
#include "line_cipher.h"
#include "page_files.h"
#include "page_filter.h"

namespace {

// Runs FilterPage from the page's file into a scratch "shown.html", with a password check that
// accepts only "lantern", and returns the bytes written, so the plain and enciphered runs meet the
// same password and compare byte for byte.
std::string Filtered(const std::string& page) {
    const std::string shown = paginor::fuzz::ScratchPath("shown.html");
    paginor::FilterPage(page, shown, [](const std::string& password, const std::string&) {
        return password == "lantern";
    });
    return paginor::ReadFileBytes(shown);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace paginor;
    // The raw input: the enciphering and line functions take bytes, while `page` below is the path
    // of a file holding the same bytes.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string page = fuzz::InputFile("page.html", data, size);
    const std::string shown = Filtered(page);
    const bool printable = PagePrintAllowed(page);
    // The result is dropped; the call is there only so that any bytes reach it.
    IsFramesetPage(bytes);

    std::string enciphered;
    // An input that does not encipher leaves nothing to compare, so the run ends here.
    if (EncipherPage(bytes, enciphered) != EncipherResult::Enciphered)
        return 0;
    // The expected form is the header line, then each line enciphered, each followed by "\r\n".
    std::string lineByLine = std::string(EncipheredHeaderLine) + "\r\n";
    for (const std::string& line : SplitPageLines(bytes, LineEnds::Any))
        lineByLine += EncipherLine(line) + "\r\n";
    fuzz::Expect(enciphered == lineByLine, "a page enciphers as its lines each enciphered");
    // The compile enciphers a page in the pieces it reads: a split anywhere changes nothing.
    PageEncipherer pieces;
    // The first byte picks the split: size 10 with data[0] 23 splits at 3. Size 0 gives 0, which
    // avoids taking a remainder by zero.
    const size_t split = size == 0 ? 0 : data[0] % size;
    std::string inPieces;
    pieces.Encipher(std::string_view(bytes).substr(0, split), inPieces);
    pieces.Encipher(std::string_view(bytes).substr(split), inPieces);
    // Finish adds what is left after the last piece.
    pieces.Finish(inPieces);
    fuzz::Expect(inPieces == enciphered, "a page enciphered in two pieces enciphers as a whole");
    const std::string encipheredPage = fuzz::ScratchPath("enciphered.html");
    ReplaceFileAtomically(encipheredPage, enciphered);
    fuzz::Expect(IsEncipheredPage(encipheredPage), "an enciphered page is known as one");
    fuzz::Expect(ReadPageLines(encipheredPage) == SplitPageLines(bytes, LineEnds::Any),
                 "an enciphered page reads as the lines of its plain page");
    // Filtered writes "shown.html" again, over the plain result; `shown` already holds a copy of
    // those bytes, so the comparison still holds.
    fuzz::Expect(Filtered(encipheredPage) == shown, "an enciphered page shows as its plain page");
    fuzz::Expect(PagePrintAllowed(encipheredPage) == printable,
                 "an enciphered page prints as its plain page");
    return 0;
}
