/*
 * Merges a drop into the held names, comparing each name, ASCII case ignored, with all held ones,
 * including those this drop added, so a name given twice in one drop is kept once.
 */
#include "dropped_files.h"

#include "text.h"

#include <algorithm>

namespace paginor {

void AddDroppedFiles(std::vector<std::string>& droppedFiles,
                     const std::vector<std::string>& dropped) {
    for (const std::string& name : dropped) {
        const bool known =
            std::any_of(droppedFiles.begin(), droppedFiles.end(), [&](const std::string& held) {
                return EqualIgnoringAsciiCase(held, name);
            });
        if (!known)
            droppedFiles.push_back(name);
    }
}

} // namespace paginor
