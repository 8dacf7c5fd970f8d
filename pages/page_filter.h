// The filter every HTML document of a book passes on its way to the display: enciphered pages
// are deciphered, and page password comments are checked and hidden.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace paginor {

// Asked for each page password comment with the password and page name it names; true when
// the page may be shown.
using PagePasswordCheck =
    std::function<bool(const std::string& password, const std::string& pageName)>;

// Page name of comments that name none; such pages share one saved password.
inline constexpr char NoPageName[] = "Nopage";

struct PagePasswordComment {
    std::string password;
    std::string pageName;
};

// A line holding "<!--" and, in any letter case, "PASSWORD=" is a page password comment: the
// password is the first quoted text of the whole line, the page name the first quoted text
// after the first "PAGE=" (or NoPageName).
bool IsPagePasswordComment(const std::string& line);
PagePasswordComment ParsePagePasswordComment(const std::string& line);

// What may be shown of the page, each line followed by CR LF: an accepted comment line becomes a
// line of asterisks, a refused one ends the page with "Invalid Password". FileError when the
// page cannot be read.
std::string ShownPage(const std::string& pageFile, const PagePasswordCheck& checkPagePassword);

// Writes ShownPage into workFile. FileError when a file cannot be read or written.
void FilterPage(const std::string& pageFile, const std::string& workFile,
                const PagePasswordCheck& checkPagePassword);

// The page print test: false when a line holding "<!--" holds "NOPRINT" in any letter case,
// after deciphering when the first line holds the enciphered-page marker.
bool PagePrintAllowed(const std::string& pageFile);

// The first of the page files that the page print test refuses, or nothing.
std::optional<std::string> FirstPageForbiddingPrint(const std::vector<std::string>& pageFiles);

} // namespace paginor
