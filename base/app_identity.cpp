/*
 * Derives the name running copies share from the executable's path: folder dropped, cut at the
 * first '.', tail lower-cased.
 */
#include "app_identity.h"

#include "text.h"

namespace paginor {

std::string ApplicationIdentity(const std::string& executablePath) {
    std::string name = FilePart(executablePath);
    name = name.substr(0, name.find('.'));
    if (name.empty())
        return name;
    return name.substr(0, 1) + LowerAscii(name.substr(1));
}

} // namespace paginor
