// The memory of the files dropped on the compiler's file list since it was last cleared.
#pragma once

#include <string>
#include <vector>

namespace paginor {

// Adds each dropped name that `droppedFiles` does not hold yet (letter case ignored), in drop
// order. The shown list is then replaced by `droppedFiles`.
void AddDroppedFiles(std::vector<std::string>& droppedFiles,
                     const std::vector<std::string>& dropped);

} // namespace paginor
