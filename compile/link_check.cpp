#include "link_check.h"

#include "files.h"
#include "page_references.h"
#include "source_files.h"
#include "text.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace paginor {

namespace {

bool IsStyleSheetName(std::string_view name) {
    return HasExtension(name, ".css");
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

// `path` taken from the folder `dir` (empty or ending in '/'), with "." and ".." steps gone, into
// `joined`; false when it climbs above the top of the book. A trailing '/' stays: it names a
// folder.
bool Join(std::string_view dir, std::string_view path, std::string& joined) {
    joined.clear();
    for (const std::string_view whole : {dir, path}) {
        for (size_t start = 0; start <= whole.size();) {
            size_t end = whole.find('/', start);
            if (end == std::string_view::npos)
                end = whole.size();
            const std::string_view part = whole.substr(start, end - start);
            if (part == "..") {
                if (joined.empty())
                    return false;
                const size_t slash = joined.rfind('/');
                joined.resize(slash == std::string::npos ? 0 : slash);
            } else if (!part.empty() && part != ".") {
                if (!joined.empty())
                    joined += '/';
                joined += part;
            }
            start = end + 1;
        }
    }
    const std::string_view last = path.empty() ? dir : path;
    if (!joined.empty() && !last.empty() && last.back() == '/')
        joined += '/';
    return true;
}

// The text percent-decoded, copied only when there is something to decode.
std::string_view Decoded(std::string_view text, std::string& scratch) {
    if (text.find('%') == std::string_view::npos)
        return text;
    scratch = PercentDecoded(text);
    return scratch;
}

// Looks names up where `files` holds them: the files must stay as they are while it is used.
class BookIndex {
public:
    // The names as they stand and the names in any letter case are indexed side by side, on
    // two cores: the index is made while the compile has nothing else to do.
    explicit BookIndex(const std::vector<BookFile>& files) {
        std::thread upper([&] { Fill(files, byUpperName_, upperFolders_); });
        Fill(files, byName_, folders_);
        upper.join();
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
            return {upperFolders_.count(path) ? Match::OtherCase : Match::None, std::nullopt};
        }
        if (const auto it = byName_.find(path); it != byName_.end())
            return {Match::Exact, it->second};
        if (folders_.count(path + "/"))
            return {Match::Exact, std::nullopt};
        if (const auto it = byUpperName_.find(path); it != byUpperName_.end())
            return {Match::OtherCase, it->second};
        return {};
    }

private:
    // The first file of each name and each folder, as the maps tell names apart.
    template <typename Names, typename Folders>
    static void Fill(const std::vector<BookFile>& files, Names& names, Folders& folders) {
        names.reserve(files.size());
        for (size_t i = 0; i < files.size(); ++i) {
            const std::string_view entry = files[i].entry;
            names.emplace(entry, i);
            for (size_t slash = entry.find('/'); slash != std::string::npos;
                 slash = entry.find('/', slash + 1))
                folders.insert(entry.substr(0, slash + 1));
        }
    }

    std::unordered_map<std::string_view, size_t> byName_;
    // The first of names alike.
    std::unordered_map<std::string_view, size_t, AsciiCaseHash, AsciiCaseEqual> byUpperName_;
    std::unordered_set<std::string_view> folders_; // each ending in '/'
    std::unordered_set<std::string_view, AsciiCaseHash, AsciiCaseEqual> upperFolders_;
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

    void MoveTo(std::vector<Problem>& out) {
        for (size_t i = 0; i < problems_.size(); ++i) {
            if (counts_[i] > 1)
                problems_[i].message += " (" + std::to_string(counts_[i]) + " times in this file)";
            out.push_back(std::move(problems_[i]));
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

constexpr uint32_t kNoPage = std::numeric_limits<uint32_t>::max();

// Calls `work(k)` for each k below `count` on the machine's cores, each thread given at least
// `fewest` of them.
template <typename Work> void OnEveryCore(size_t count, size_t fewest, Work work) {
    std::atomic<size_t> next{0};
    const auto take = [&] {
        for (size_t k = next++; k < count; k = next++)
            work(k);
    };
    const size_t threads =
        std::min<size_t>(std::max(1u, std::thread::hardware_concurrency()), count / fewest + 1);
    std::vector<std::thread> workers;
    for (size_t k = 1; k < threads; ++k)
        workers.emplace_back(take);
    take();
    for (std::thread& worker : workers)
        worker.join();
}

// A problem a reference has whatever the pages hold.
struct LinkProblem {
    ProblemKind kind;
    std::string key; // what it is about: one problem a file and key
    std::string message;
};

// The name of a place as a number: a book keeps hundreds of thousands of references to places,
// and their texts are needed again only for the few that lead nowhere. Never 0.
uint64_t PlaceKey(std::string_view name) {
    return std::hash<std::string_view>()(name) | 1;
}

// The reference as written, backslashes read as slashes (in `slashed` when there are any).
std::string_view WrittenTarget(std::string_view target, std::string& slashed) {
    target = Trimmed(target);
    if (target.find('\\') == std::string_view::npos)
        return target;
    slashed = target;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    return slashed;
}

// A reference as its file's reading resolved it, in the file's order, when something is left
// for the end: a problem, or a place in a page not read yet.
struct Link {
    uint32_t to = kNoPage; // the page of the book it leads to
    int32_t line = 0;
    int32_t problem = -1;   // in its file's `problems`
    uint32_t reference = 0; // among the file's references, to tell one that leads nowhere
    uint64_t place = 0;     // with a fragment: its key, read; 0 for none, or the page's top
    uint64_t placeAsWritten = 0;
};

// Kept for every page and style sheet until the end.
struct ScannedFile {
    std::vector<Link> links;
    std::vector<LinkProblem> problems;
    std::vector<uint32_t> reaches; // a page's: the other pages it links to, each once
    std::vector<uint64_t> places;  // the keys of the names of its places, in order
    std::atomic<bool> placesKnown{false};
    bool page = false;
    bool checked = false; // a page or a style sheet
    bool read = false;    // its bytes were read
    bool given = false;

    bool HasPlace(uint64_t key) const {
        return std::binary_search(places.begin(), places.end(), key);
    }

    void KeepPlaces(const std::vector<std::string_view>& names) {
        places.reserve(names.size());
        for (const std::string_view name : names)
            places.push_back(PlaceKey(name));
        std::sort(places.begin(), places.end());
    }
};

} // namespace

struct LinkCheck::State {
    State(std::vector<BookFile> bookFiles, std::optional<size_t> start,
          std::vector<std::string> leftOutNames)
        : files(std::move(bookFiles)), startPage(start), leftOut(std::move(leftOutNames)),
          index(files), serverRoot(start ? FolderOf(files[*start].entry) : std::string()),
          scanned(files.size()) {
        for (size_t i = 0; i < files.size(); ++i) {
            scanned[i].page = IsPageName(files[i].entry);
            scanned[i].checked = scanned[i].page || IsStyleSheetName(files[i].entry);
            if (scanned[i].checked)
                wanted.push_back(i);
        }
    }

    // Whether `path` is, or lies in, what the book would have held but for a problem told
    // already.
    bool ToldAlready(const std::string& path) const {
        return std::any_of(leftOut.begin(), leftOut.end(), [&](const std::string& name) {
            return name.back() == '/' ? (path + '/').rfind(name, 0) == 0 : path == name;
        });
    }

    // The references of the file `i` that lead elsewhere in the book, resolved.
    void Resolve(size_t i, const std::vector<Reference>& references, const std::string& base) {
        ScannedFile& out = scanned[i];
        std::string dir = FolderOf(files[i].entry);
        std::string joined;
        if (!base.empty()) {
            if (HasScheme(base) || base.rfind("//", 0) == 0)
                return; // its relative links lead to that address, not into the book
            if (Join(dir, PercentDecoded(base), joined))
                dir = FolderOf(joined);
        }
        std::string slashed;
        std::string decodedPath;
        std::string decodedFragment;
        for (size_t k = 0; k < references.size(); ++k) {
            const Reference& reference = references[k];
            const std::string_view target = WrittenTarget(reference.target, slashed);
            if (target.empty() || HasScheme(target) || target.rfind("//", 0) == 0)
                continue;
            const size_t hash = target.find('#');
            std::string_view fragment;
            if (hash != std::string_view::npos)
                fragment = Decoded(target.substr(hash + 1), decodedFragment);
            const std::string_view path =
                Decoded(target.substr(0, std::min(target.find('?'), hash)), decodedPath);

            Link link;
            link.line = reference.line;
            link.reference = static_cast<uint32_t>(k);
            std::optional<size_t> to;
            if (path.empty()) {
                to = i; // a place in the page itself
            } else {
                const bool inside = path[0] == '/' ? Join(serverRoot, path.substr(1), joined)
                                                   : Join(dir, path, joined);
                const BookIndex::Found found = inside ? index.Find(joined) : BookIndex::Found{};
                if (inside && found.match == BookIndex::Match::None && ToldAlready(joined))
                    continue;
                if (found.match != BookIndex::Match::Exact) {
                    // A problem with the file is told without the place in it: it is the same
                    // for all.
                    const std::string targetFile = Quoted(std::string(target.substr(0, hash)));
                    LinkProblem problem{ProblemKind::BrokenLink, joined, ""};
                    if (!inside) {
                        problem.key = path;
                        problem.message = targetFile + " leads out of the book";
                    } else if (found.match == BookIndex::Match::None) {
                        problem.message = targetFile + ": the book holds no " + Quoted(joined);
                    } else {
                        problem.kind = ProblemKind::LetterCase;
                        problem.message = targetFile + ": the book holds it as " +
                                          Quoted(found.file ? files[*found.file].entry : joined) +
                                          ", in other letter case";
                    }
                    link.problem = static_cast<int>(out.problems.size());
                    out.problems.push_back(std::move(problem));
                    if (found.match == BookIndex::Match::None) {
                        out.links.push_back(link);
                        continue;
                    }
                }
                to = found.file;
            }
            if (to && scanned[*to].page) {
                link.to = static_cast<uint32_t>(*to);
                if (!fragment.empty() && !EqualIgnoringAsciiCase(fragment, "top")) {
                    link.place = PlaceKey(fragment);
                    link.placeAsWritten = PlaceKey(target.substr(hash + 1));
                    // Where the page was read already, most places are found now and need not
                    // be kept.
                    const ScannedFile& page = scanned[*to];
                    if (page.placesKnown.load(std::memory_order_acquire) &&
                        (page.HasPlace(link.place) || page.HasPlace(link.placeAsWritten)))
                        link.place = 0;
                }
                if (out.page && *to != i)
                    out.reaches.push_back(link.to);
            }
            if (link.problem >= 0 || link.place != 0)
                out.links.push_back(link);
        }
        out.links.shrink_to_fit();
        std::sort(out.reaches.begin(), out.reaches.end());
        out.reaches.erase(std::unique(out.reaches.begin(), out.reaches.end()), out.reaches.end());
        out.reaches.shrink_to_fit();
    }

    // A file's references read again, once, for the texts of those that lead nowhere.
    struct Reread {
        bool read = false; // the file could be read
        std::string bytes;
        PageReferences found; // points into `bytes`
    };

    // What a broken anchor tells: the reference as written, and the name of the place it
    // looks for. The file is read again for them: such references are few. Nothing when the
    // file is no longer what was read.
    std::optional<std::pair<std::string, std::string>> PlaceLink(size_t i, const Link& link,
                                                                 std::optional<Reread>& reread) {
        if (!reread) {
            reread.emplace();
            try {
                ReadFileBytesInto(files[i].path, reread->bytes);
            } catch (const FileError&) {
                return std::nullopt;
            }
            if (scanned[i].page)
                ReadPageReferences(reread->bytes, reread->found);
            else
                ReadStyleReferences(reread->bytes, 1, reread->found);
            reread->read = true;
        }
        if (!reread->read)
            return std::nullopt;
        const std::vector<Reference>& references = reread->found.references;
        if (link.reference >= references.size())
            return std::nullopt;
        std::string slashed;
        const std::string_view target = WrittenTarget(references[link.reference].target, slashed);
        const size_t hash = target.find('#');
        std::string decoded;
        const std::string_view fragment =
            hash == std::string_view::npos ? "" : Decoded(target.substr(hash + 1), decoded);
        if (PlaceKey(fragment) != link.place)
            return std::nullopt;
        return std::make_pair(std::string(target), std::string(fragment));
    }

    void Read(size_t i, std::string_view bytes) {
        ScannedFile& out = scanned[i];
        out.given = true;
        out.read = true;
        // Each thread's room for one file's findings serves all the files it reads.
        thread_local PageReferences found;
        if (out.page) {
            ReadPageReferences(bytes, found);
            out.KeepPlaces(found.anchors);
            out.placesKnown.store(true, std::memory_order_release);
        } else {
            found.Clear();
            ReadStyleReferences(bytes, 1, found);
        }
        Resolve(i, found.references, found.base);
    }

    // Reads the files not given on every core: the parsing is what the check costs.
    void ReadRest() {
        std::vector<size_t> rest;
        for (const size_t i : wanted)
            if (!scanned[i].given)
                rest.push_back(i);
        OnEveryCore(rest.size(), 8, [&](size_t k) {
            thread_local std::string bytes;
            try {
                ReadFileBytesInto(files[rest[k]].path, bytes);
            } catch (const FileError&) {
                scanned[rest[k]].given = true; // the archiving reports it
                return;
            }
            Read(rest[k], bytes);
        });
    }

    void Report(CompileReport& report) {
        // Each file's problems apart, told in the book's order once all are known.
        std::vector<std::vector<Problem>> told(wanted.size());
        OnEveryCore(wanted.size(), 64, [&](size_t k) {
            const size_t i = wanted[k];
            const ScannedFile& source = scanned[i];
            ProblemGather problems;
            std::optional<Reread> reread;
            for (const Link& link : source.links) {
                if (link.problem >= 0) {
                    const LinkProblem& problem = source.problems[link.problem];
                    problems.Add(problem.kind, files[i], link.line, problem.key, problem.message);
                }
                if (link.to == kNoPage)
                    continue;
                const ScannedFile& page = scanned[link.to];
                if (link.place == 0 || !page.read || page.HasPlace(link.place) ||
                    page.HasPlace(link.placeAsWritten))
                    continue;
                if (const auto texts = PlaceLink(i, link, reread))
                    problems.Add(ProblemKind::BrokenAnchor, files[i], link.line, texts->first,
                                 Quoted(texts->first) + ": " + Quoted(files[link.to].entry) +
                                     " has no place named " + Quoted(texts->second));
                else
                    problems.Add(ProblemKind::BrokenAnchor, files[i], link.line, "",
                                 "a reference to " + Quoted(files[link.to].entry) +
                                     " names a place it does not hold (the file changed while "
                                     "the book was written)");
            }
            problems.MoveTo(told[k]);
        });
        for (std::vector<Problem>& problems : told)
            for (Problem& problem : problems)
                report.problems.push_back(std::move(problem));

        if (!startPage || !scanned[*startPage].page)
            return;
        std::vector<bool> reached(files.size());
        std::vector<size_t> waiting = {*startPage};
        reached[*startPage] = true;
        while (!waiting.empty()) {
            const size_t page = waiting.back();
            waiting.pop_back();
            for (const size_t to : scanned[page].reaches)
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

    const std::vector<BookFile> files;
    const std::optional<size_t> startPage;
    const std::vector<std::string> leftOut;
    const BookIndex index;
    const std::string serverRoot;
    std::vector<size_t> wanted; // the pages and style sheets, in the book's order
    std::vector<ScannedFile> scanned;
};

LinkCheck::LinkCheck(std::vector<BookFile> files, std::optional<size_t> startPage,
                     std::vector<std::string> leftOut)
    : state_(std::make_unique<State>(std::move(files), startPage, std::move(leftOut))) {}

LinkCheck::~LinkCheck() = default;

bool LinkCheck::Reads(size_t index) const {
    return index < state_->files.size() && state_->scanned[index].checked;
}

void LinkCheck::Read(size_t index, std::string_view bytes) {
    if (Reads(index))
        state_->Read(index, bytes);
}

void LinkCheck::Finish(CompileReport& report) {
    state_->ReadRest();
    state_->Report(report);
}

void CheckLinks(const std::vector<BookFile>& files, std::optional<size_t> startPage,
                CompileReport& report, std::vector<std::string> leftOut) {
    LinkCheck(files, startPage, std::move(leftOut)).Finish(report);
}

} // namespace paginor
