#include "start_page.h"

namespace paginor {

std::string ChooseStartPage(const std::vector<std::string>& extractedFiles,
                            const std::string& startPageName) {
    std::string startPage;
    for (const std::string& file : extractedFiles)
        if (file.find(startPageName) != std::string::npos)
            startPage = file;
    return startPage;
}

} // namespace paginor
