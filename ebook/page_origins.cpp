#include "page_origins.h"

#include "case_lookup.h"

#include <climits>
#include <cstdlib>

namespace paginor {

namespace {

// The path below `folder` (which ends in '/'), with "." and empty steps dropped and ".." going
// up no further than the folder, the way an address's path is read.
std::string Below(const std::string& folder, const std::string& path) {
    std::vector<std::string> steps;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string step = path.substr(start, end - start);
        start = end + 1;
        if (step.empty() || step == ".")
            continue;
        if (step == "..") {
            if (!steps.empty())
                steps.pop_back();
            continue;
        }
        steps.push_back(step);
    }
    std::string joined = folder;
    for (size_t i = 0; i < steps.size(); ++i)
        joined += (i ? "/" : "") + steps[i];
    return joined;
}

std::string AsFolder(const std::string& folder) {
    std::string lexical = Below("/", folder);
    if (lexical.back() != '/')
        lexical += '/';
    return lexical;
}

std::optional<std::string> RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved))
        return std::nullopt;
    return std::string(resolved);
}

bool StartsWith(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

} // namespace

void PageOrigins::SetBookFolder(const std::string& folder) {
    const std::string lexical = AsFolder(folder);
    const std::optional<std::string> real = RealPath(lexical);
    Origin book{BookPagesHost, lexical, real ? AsFolder(*real) : lexical};
    if (!origins_.empty() && origins_.front().host == BookPagesHost)
        origins_.front() = book;
    else
        origins_.insert(origins_.begin(), book);
}

std::string PageOrigins::AddFolder(const std::string& folder) {
    const std::string lexical = AsFolder(folder);
    const std::optional<std::string> real = RealPath(lexical);
    const std::string realFolder = real ? AsFolder(*real) : lexical;
    for (const Origin& origin : origins_) {
        if (origin.host == BookPagesHost ? StartsWith(realFolder, origin.realFolder)
                                         : realFolder == origin.realFolder)
            return origin.host;
    }
    origins_.push_back({"folder" + std::to_string(++openedFolders_), lexical, realFolder});
    return origins_.back().host;
}

std::optional<PageAddress> PageOrigins::AddressOf(const std::string& file) const {
    if (file.empty() || file.front() != '/' || file.find('\0') != std::string::npos)
        return std::nullopt;
    // A folder itself is the root of its origin.
    const std::string path = Below("/", file) + "/";
    const Origin* deepest = nullptr;
    for (const Origin& origin : origins_)
        if (StartsWith(path, origin.folder) &&
            (!deepest || origin.folder.size() > deepest->folder.size()))
            deepest = &origin;
    if (!deepest)
        return std::nullopt;
    std::string below = path.substr(deepest->folder.size());
    if (!below.empty())
        below.pop_back();
    return PageAddress{deepest->host, "/" + below};
}

const PageOrigins::Origin* PageOrigins::OriginOf(const std::string& host) const {
    for (const Origin& origin : origins_)
        if (origin.host == host)
            return &origin;
    return nullptr;
}

std::optional<std::string> PageOrigins::PathOf(const PageAddress& address) const {
    const Origin* origin = OriginOf(address.host);
    if (!origin || address.path.find('\0') != std::string::npos)
        return std::nullopt;
    return Below(origin->folder, address.path);
}

std::optional<std::string> PageOrigins::FindFile(const PageAddress& address,
                                                 const std::string& rootFallback,
                                                 const AwaitFile& await) const {
    const std::optional<std::string> path = PathOf(address);
    if (!path)
        return std::nullopt;
    const Origin& origin = *OriginOf(address.host);
    std::vector<std::string> candidates{*path};
    if (!rootFallback.empty() && rootFallback.find('\0') == std::string::npos)
        candidates.push_back(Below(AsFolder(rootFallback), address.path));
    for (const std::string& candidate : candidates) {
        if (await)
            await(candidate);
        const std::optional<std::string> found = FindFileIgnoringCase(candidate);
        if (!found)
            continue;
        const std::optional<std::string> real = RealPath(*found);
        if (real && StartsWith(*real, origin.realFolder))
            return found;
    }
    return std::nullopt;
}

} // namespace paginor
