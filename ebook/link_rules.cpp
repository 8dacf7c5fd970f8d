#include "link_rules.h"

#include "text.h"

namespace paginor {

namespace {

bool IsWebAddress(const std::string& low) {
    return Contains(low, "http://") || Contains(low, "https://");
}

// From the last '.' on, unless a '\' or ':' follows it; '/' does not end the search.
std::string Extension(const std::string& low) {
    const size_t dot = low.rfind('.');
    if (dot == std::string::npos || low.find_first_of("\\:", dot) != std::string::npos)
        return {};
    return low.substr(dot);
}

} // namespace

LinkAction ClassifyLink(std::string_view url) {
    const std::string low = LowerAscii(url);
    if (Contains(low, "mailto:") || IsWebAddress(low) || Contains(low, "ftp:"))
        return LinkAction::OpenAddress;
    const std::string ext = Extension(low);
    const bool pageExtension = !ext.empty() && Contains(".htm.html.txt", ext);
    if (!pageExtension && !Contains(low, "#"))
        return LinkAction::OpenFile;
    return LinkAction::Follow;
}

std::string LinkToPath(std::string_view text) {
    std::string path(text);
    if (IsWebAddress(LowerAscii(path)))
        return path;
    for (char& c : path)
        if (c == '\\')
            c = '/';
    const size_t doubled = path.find("//");
    if (doubled != std::string::npos)
        path.erase(doubled, 1);
    return path;
}

bool IsSoundSource(std::string_view source) {
    const std::string low = LowerAscii(source);
    return Contains(low, ".mid") || Contains(low, ".wav") || Contains(low, ".rmi");
}

} // namespace paginor
