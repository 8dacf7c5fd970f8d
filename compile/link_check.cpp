#include "link_check.h"

#include "files.h"
#include "page_references.h"
#include "source_files.h"
#include "text.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace paginor {

namespace {

bool IsStyleSheetName(const std::string& name) {
    return LowerExtension(name) == ".css";
}

// "mailto:", "https:", "javascript:", "data:" and the like: addresses the book does not hold.
bool HasScheme(std::string_view target) {
    size_t pos = 0;
    while (pos < target.size() && (std::isalnum(static_cast<unsigned char>(target[pos])) ||
                                   target[pos] == '+' || target[pos] == '-' || target[pos] == '.'))
        ++pos;
    return pos > 0 && pos < target.size() && target[pos] == ':' &&
           std::isalpha(static_cast<unsigned char>(target[0]));
}

std::string_view Trimmed(std::string_view text) {
    const auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
    };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string FolderOf(const std::string& entry) {
    const size_t slash = entry.rfind('/');
    return slash == std::string::npos ? std::string() : entry.substr(0, slash + 1);
}

// `path` taken from the folder `dir` (empty or ending in '/'), with "." and ".." steps gone;
// nothing when it climbs above the top of the book. A trailing '/' stays: it names a folder.
std::optional<std::string> Joined(const std::string& dir, const std::string& path) {
    std::vector<std::string_view> parts;
    const std::string whole = dir + path;
    size_t start = 0;
    for (;;) {
        const size_t end = whole.find('/', start);
        const std::string_view part =
            std::string_view(whole).substr(start, end == std::string::npos ? end : end - start);
        if (part == "..") {
            if (parts.empty())
                return std::nullopt;
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    std::string joined;
    for (const std::string_view part : parts) {
        if (!joined.empty())
            joined += '/';
        joined += part;
    }
    if (!joined.empty() && whole.back() == '/')
        joined += '/';
    return joined;
}

struct ScannedFile {
    std::vector<Reference> references;
    std::unordered_set<std::string> anchors;
    std::string base;
    bool page = false;
    bool read = false;
};

ScannedFile Scan(const BookFile& file, std::string& bytes) {
    ScannedFile scanned;
    scanned.page = IsPageName(file.entry);
    try {
        ReadFileBytesInto(file.path, bytes);
    } catch (const FileError&) {
        return scanned; // the archiving reports it
    }
    scanned.read = true;
    if (scanned.page) {
        PageReferences found = ReadPageReferences(bytes);
        scanned.references = std::move(found.references);
        scanned.anchors.insert(std::make_move_iterator(found.anchors.begin()),
                               std::make_move_iterator(found.anchors.end()));
        scanned.base = std::move(found.base);
    } else {
        ReadStyleReferences(bytes, 1, scanned.references);
    }
    return scanned;
}

// Reads the files on every core: the parsing is what the check costs.
std::vector<ScannedFile> ScanAll(const std::vector<BookFile>& files,
                                 const std::vector<size_t>& wanted) {
    std::vector<ScannedFile> scanned(files.size());
    std::atomic<size_t> next{0};
    const auto work = [&] {
        std::string bytes;
        for (size_t i = next++; i < wanted.size(); i = next++)
            scanned[wanted[i]] = Scan(files[wanted[i]], bytes);
    };
    const size_t threads =
        std::min<size_t>(std::max(1u, std::thread::hardware_concurrency()), wanted.size() / 8 + 1);
    std::vector<std::thread> workers;
    for (size_t i = 1; i < threads; ++i)
        workers.emplace_back(work);
    work();
    for (std::thread& worker : workers)
        worker.join();
    return scanned;
}

class BookIndex {
public:
    explicit BookIndex(const std::vector<BookFile>& files) {
        for (size_t i = 0; i < files.size(); ++i) {
            const std::string& entry = files[i].entry;
            byName_.emplace(entry, i);
            byUpperName_.emplace(UpperAscii(entry), i);
            for (size_t slash = entry.find('/'); slash != std::string::npos;
                 slash = entry.find('/', slash + 1)) {
                folders_.insert(entry.substr(0, slash + 1));
                upperFolders_.insert(UpperAscii(entry.substr(0, slash + 1)));
            }
        }
    }

    enum class Match { Exact, OtherCase, None };
    struct Found {
        Match match = Match::None;
        std::optional<size_t> file; // none for a folder
    };

    Found Find(const std::string& path) const {
        if (path.empty() || path.back() == '/') {
            if (path.empty() || folders_.count(path))
                return {Match::Exact, std::nullopt};
            return {upperFolders_.count(UpperAscii(path)) ? Match::OtherCase : Match::None,
                    std::nullopt};
        }
        if (const auto it = byName_.find(path); it != byName_.end())
            return {Match::Exact, it->second};
        if (folders_.count(path + "/"))
            return {Match::Exact, std::nullopt};
        if (const auto it = byUpperName_.find(UpperAscii(path)); it != byUpperName_.end())
            return {Match::OtherCase, it->second};
        return {};
    }

private:
    std::unordered_map<std::string, size_t> byName_;
    std::unordered_map<std::string, size_t> byUpperName_; // the first of names alike
    std::unordered_set<std::string> folders_;             // each ending in '/'
    std::unordered_set<std::string> upperFolders_;
};

// One problem a file and target: a page that links a missing file from each of its menus, or
// to many places in it, says so once, with the first line, and how often.
class ProblemGather {
public:
    void Add(ProblemKind kind, const BookFile& file, int line, const std::string& target,
             const std::string& message) {
        const auto [it, added] = seen_.emplace(KindName(kind) + ":" + target, problems_.size());
        if (!added) {
            ++counts_[it->second];
            return;
        }
        problems_.push_back({kind, file.path, line, message});
        counts_.push_back(1);
    }

    void MoveTo(CompileReport& report) {
        for (size_t i = 0; i < problems_.size(); ++i) {
            if (counts_[i] > 1)
                problems_[i].message += " (" + std::to_string(counts_[i]) + " times in this file)";
            report.problems.push_back(std::move(problems_[i]));
        }
        problems_.clear();
        counts_.clear();
        seen_.clear();
    }

private:
    std::vector<Problem> problems_;
    std::vector<int> counts_;
    std::unordered_map<std::string, size_t> seen_;
};

std::string Quoted(const std::string& text) {
    return "\"" + EscapeControls(text) + "\"";
}

} // namespace

void CheckLinks(const std::vector<BookFile>& files, std::optional<size_t> startPage,
                CompileReport& report, const std::vector<std::string>& leftOut) {
    const auto toldAlready = [&](const std::string& path) {
        return std::any_of(leftOut.begin(), leftOut.end(), [&](const std::string& name) {
            return name.back() == '/' ? (path + '/').rfind(name, 0) == 0 : path == name;
        });
    };
    std::vector<size_t> wanted;
    for (size_t i = 0; i < files.size(); ++i)
        if (IsPageName(files[i].entry) || IsStyleSheetName(files[i].entry))
            wanted.push_back(i);
    const std::vector<ScannedFile> scanned = ScanAll(files, wanted);
    const BookIndex index(files);
    const std::string serverRoot = startPage ? FolderOf(files[*startPage].entry) : std::string();

    std::vector<std::vector<size_t>> pageLinks(files.size());
    for (const size_t i : wanted) {
        const ScannedFile& source = scanned[i];
        const BookFile& file = files[i];
        std::string dir = FolderOf(file.entry);
        if (!source.base.empty()) {
            if (HasScheme(source.base) || source.base.rfind("//", 0) == 0)
                continue; // its relative links lead to that address, not into the book
            if (const std::optional<std::string> base = Joined(dir, PercentDecoded(source.base)))
                dir = FolderOf(*base);
        }
        ProblemGather problems;
        for (const Reference& reference : source.references) {
            const std::string_view written = Trimmed(reference.target);
            if (written.empty() || HasScheme(written) || written.rfind("//", 0) == 0)
                continue;
            std::string target(written);
            std::replace(target.begin(), target.end(), '\\', '/');
            const size_t hash = target.find('#');
            const std::string fragment =
                hash == std::string::npos ? std::string() : PercentDecoded(target.substr(hash + 1));
            // A problem with the file is told without the place in it: it is the same for all.
            const std::string targetFile = target.substr(0, hash);
            std::string path = target.substr(0, std::min(target.find('?'), hash));
            path = PercentDecoded(path);

            std::optional<size_t> to;
            if (path.empty()) {
                to = i; // a place in the page itself
            } else {
                const std::optional<std::string> joined =
                    path[0] == '/' ? Joined(serverRoot, path.substr(1)) : Joined(dir, path);
                if (!joined) {
                    problems.Add(ProblemKind::BrokenLink, file, reference.line, path,
                                 Quoted(targetFile) + " leads out of the book");
                    continue;
                }
                const BookIndex::Found found = index.Find(*joined);
                if (found.match == BookIndex::Match::None) {
                    if (toldAlready(*joined))
                        continue;
                    problems.Add(ProblemKind::BrokenLink, file, reference.line, *joined,
                                 Quoted(targetFile) + ": the book holds no " + Quoted(*joined));
                    continue;
                }
                if (found.match == BookIndex::Match::OtherCase) {
                    problems.Add(ProblemKind::LetterCase, file, reference.line, *joined,
                                 Quoted(targetFile) + ": the book holds it as " +
                                     Quoted(found.file ? files[*found.file].entry : *joined) +
                                     ", in other letter case");
                }
                to = found.file;
            }
            if (!to || !scanned[*to].page)
                continue;
            if (source.page && *to != i)
                pageLinks[i].push_back(*to);
            const ScannedFile& page = scanned[*to];
            if (fragment.empty() || EqualIgnoringAsciiCase(fragment, "top") || !page.read ||
                page.anchors.count(fragment) || page.anchors.count(target.substr(hash + 1)))
                continue;
            problems.Add(ProblemKind::BrokenAnchor, file, reference.line, target,
                         Quoted(target) + ": " + Quoted(files[*to].entry) + " has no place named " +
                             Quoted(fragment));
        }
        problems.MoveTo(report);
    }

    if (!startPage || !scanned[*startPage].page)
        return;
    std::vector<bool> reached(files.size());
    std::vector<size_t> waiting = {*startPage};
    reached[*startPage] = true;
    while (!waiting.empty()) {
        const size_t page = waiting.back();
        waiting.pop_back();
        for (const size_t to : pageLinks[page])
            if (!reached[to]) {
                reached[to] = true;
                waiting.push_back(to);
            }
    }
    for (const size_t i : wanted)
        if (scanned[i].page && !reached[i])
            report.Add(ProblemKind::Unreachable, files[i].path, 0,
                       "no chain of links leads here from the start page " +
                           Quoted(files[*startPage].entry));
}

} // namespace paginor
