/*
 * Picks the extracted file an e-book opens with. An empty name picks nothing. A name that
 * ExtractedName turns into a path is matched exactly: first against each path below its first
 * folder under root, then against the whole path under root. Any other name, or an exact name that
 * matches nothing, picks the last full path that contains it. ChooseStartPage turns the choice
 * into that path.
 */
#include "start_page.h"

#include "extraction.h"

#include <string_view>

namespace paginor {

std::optional<StartPageChoice> FindStartPage(const std::vector<std::string>& files,
                                             const std::string& startPageName,
                                             const std::string& root) {
    if (startPageName.empty())
        return std::nullopt;
    // Root is stripped only from paths that start with it; any other path is compared whole.
    const auto inside = [&](const std::string& file) {
        std::string_view path = file;
        if (path.compare(0, root.size(), root) == 0)
            path.remove_prefix(root.size());
        return path;
    };
    if (const std::optional<std::string> exact = ExtractedName(startPageName)) {
        std::optional<size_t> fromTop;
        for (size_t i = 0; i < files.size() && !fromTop; ++i) {
            const std::string_view path = inside(files[i]);
            const size_t slash = path.find('/');
            // Only the first folder is dropped: "a/b/index.html" is compared as "b/index.html".
            if (slash != std::string_view::npos && path.substr(slash + 1) == *exact)
                fromTop = i;
        }
        if (fromTop)
            return StartPageChoice{*fromTop, true};
        for (size_t i = 0; i < files.size(); ++i)
            if (inside(files[i]) == *exact)
                return StartPageChoice{i, true};
    }
    std::optional<StartPageChoice> last;
    for (size_t i = 0; i < files.size(); ++i)
        if (files[i].find(startPageName) != std::string::npos)
            last = StartPageChoice{i, false};
    return last;
}

std::string ChooseStartPage(const std::vector<std::string>& files, const std::string& startPageName,
                            const std::string& root) {
    const std::optional<StartPageChoice> choice = FindStartPage(files, startPageName, root);
    return choice ? files[choice->index] : std::string();
}

} // namespace paginor
