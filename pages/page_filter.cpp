/*
 * Turns stored pages into what the display and the printer may get. ShownPage reads the page's
 * lines through ReadPageLines, hands each password comment to the caller's check and writes every
 * line out with CR LF; FilterPage puts that text into the work file. PagePrintAllowed instead
 * reads the raw bytes and deciphers each line itself whenever the marker stands anywhere in the
 * first line.
 */
#include "page_filter.h"

#include "files.h"
#include "line_cipher.h"
#include "page_files.h"
#include "text.h"

#include <algorithm>

namespace paginor {

namespace {

constexpr char kAcceptedLine[] = "<!--PASSWORD= \"**********\" -->";
constexpr char kRefusedLine[] = "Invalid Password";

// The text between the first and second double quote at or after `from`; empty when the line
// has fewer than two there.
std::string FirstQuoted(const std::string& line, size_t from) {
    // When there is no opening quote, `close` takes npos too, so one test below covers both a
    // missing opening quote and a missing closing one.
    const size_t open = line.find('"', from);
    const size_t close = open == std::string::npos ? open : line.find('"', open + 1);
    if (close == std::string::npos)
        return {};
    return line.substr(open + 1, close - open - 1);
}

} // namespace

bool IsPagePasswordComment(const std::string& line) {
    return Contains(line, "<!--") && Contains(UpperAscii(line), "PASSWORD=");
}

PagePasswordComment ParsePagePasswordComment(const std::string& line) {
    // The search runs on an upper-case copy of the same length, so the index it finds also holds
    // in `line`. For `<!--PASSWORD="abc" page="p1"-->` the password is "abc" and the page name is
    // "p1".
    const size_t page = UpperAscii(line).find("PAGE=");
    return {FirstQuoted(line, 0), page == std::string::npos ? NoPageName : FirstQuoted(line, page)};
}

std::string ShownPage(const std::string& pageFile, const PagePasswordCheck& checkPagePassword) {
    std::string shown;
    for (const std::string& line : ReadPageLines(pageFile)) {
        if (!IsPagePasswordComment(line)) {
            shown += line + "\r\n";
            continue;
        }
        const PagePasswordComment comment = ParsePagePasswordComment(line);
        // A refusal adds the refused line and stops, so no line after the comment is shown. An
        // accepted comment line is swapped for the fixed asterisk line, so the password never
        // reaches the display.
        if (!checkPagePassword(comment.password, comment.pageName)) {
            shown += std::string(kRefusedLine) + "\r\n";
            break;
        }
        shown += std::string(kAcceptedLine) + "\r\n";
    }
    return shown;
}

void FilterPage(const std::string& pageFile, const std::string& workFile,
                const PagePasswordCheck& checkPagePassword) {
    // Read back at once and removed at the end: not worth a wait for the disk at every page.
    ReplaceFileAtomically(workFile, ShownPage(pageFile, checkPagePassword), Durability::Passing);
}

bool PagePrintAllowed(const std::string& pageFile) {
    const std::string bytes = ReadFileBytes(pageFile);
    // With no CR or LF, find_first_of gives npos and the whole file counts as the first line.
    const bool enciphered =
        Contains(bytes.substr(0, bytes.find_first_of("\r\n")), EncipheredMarker);
    std::vector<std::string> lines =
        SplitPageLines(bytes, enciphered ? LineEnds::CrOrCrLf : LineEnds::Any);
    return std::none_of(lines.begin(), lines.end(), [&](const std::string& stored) {
        // On an enciphered page every line is deciphered before the test, the first one included.
        const std::string line = enciphered ? DecipherLine(stored) : stored;
        return Contains(line, "<!--") && Contains(UpperAscii(line), "NOPRINT");
    });
}

std::optional<std::string> FirstPageForbiddingPrint(const std::vector<std::string>& pageFiles) {
    // Pages are tested in the order given; the first refusal ends the loop, so later files are
    // never read.
    for (const std::string& page : pageFiles)
        if (!PagePrintAllowed(page))
            return page;
    return std::nullopt;
}

} // namespace paginor
