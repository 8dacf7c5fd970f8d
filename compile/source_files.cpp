#include "source_files.h"

#include "files.h"
#include "text.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <thread>

namespace paginor {

namespace {

struct FolderClose {
    void operator()(DIR* folder) const { ::closedir(folder); }
};

FileFacts FactsOf(const struct stat& st) {
    return {st.st_dev, st.st_ino, static_cast<uint64_t>(st.st_size), st.st_mtime};
}

// The path with every link followed; none when it leads nowhere.
std::optional<std::string> RealPath(const std::string& path) {
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr),
                                                           &std::free);
    if (!real)
        return std::nullopt;
    return std::string(real.get());
}

// `realFolder` is a real path ending in '/'.
std::optional<std::string> OutsideOf(const std::string& path, const std::string& realFolder) {
    std::optional<std::string> real = RealPath(path);
    if (!real || (*real + '/').rfind(realFolder, 0) == 0)
        return std::nullopt;
    return real;
}

struct GatherRules {
    bool recurse = false;
    bool followLinks = false;
    std::optional<std::pair<dev_t, ino_t>> ownFolder;
};

// One walk through a folder and its sub-folders.
class Gathering {
public:
    Gathering(const std::string& top, const GatherRules& rules, GatherNotes* notes)
        : rules_(rules), notes_(notes), realTop_(RealPath(top).value_or(top)) {
        if (realTop_.back() != '/')
            realTop_ += '/';
    }

    // `dir` ends in '/'. Files of a folder come before those of its subfolders, each group in
    // name order, so that two scans of one tree list the same. Each file is looked at by its
    // name within the open folder: a look along its whole path costs more than the rest of its
    // gathering.
    void AddFolder(const std::string& dir) {
        const std::unique_ptr<DIR, FolderClose> folder(::opendir(dir.c_str()));
        if (!folder)
            return;
        const int fd = ::dirfd(folder.get());
        struct stat self {};
        if (::fstat(fd, &self) != 0)
            return;
        const std::pair<dev_t, ino_t> id{self.st_dev, self.st_ino};
        if (id == rules_.ownFolder || !entered_.insert(id).second)
            return;
        std::vector<Entry> entries;
        while (const dirent* entry = ::readdir(folder.get()))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                entries.push_back({entry->d_name, entry->d_type});
        LookAtEntries(fd, entries);
        // The folder's files go straight to the end of the list, and are sorted there.
        const size_t first = found_.size();
        std::vector<std::string> folders;
        for (const Entry& entry : entries) {
            const std::string& name = entry.name;
            const unsigned char type = entry.type;
            const struct stat& st = entry.st;
            if (type == DT_UNKNOWN) // a file system that does not tell, and the look failed
                continue;
            if (type == DT_DIR) {
                if (rules_.recurse)
                    folders.push_back(name);
                continue;
            }
            // Pipes, sockets and devices are never read: one could hold the compile up for good.
            if (type != DT_REG && type != DT_LNK) {
                Note(dir + name);
                continue;
            }
            if (!entry.looked)
                continue; // a link that leads nowhere
            if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
                Note(dir + name);
                continue;
            }
            std::optional<std::string> outside;
            if (type == DT_LNK)
                outside = OutsideOf(dir + name, realTop_);
            if (outside && !rules_.followLinks) {
                if (rules_.recurse || S_ISREG(st.st_mode))
                    notes_->outsideLinks.push_back({dir + name, *outside});
            } else if (S_ISREG(st.st_mode)) {
                found_.push_back({dir + name, "", true, FactsOf(st)});
            } else if (outside && rules_.recurse) {
                folders.push_back(name); // a folder inside is gathered where it lies
            }
        }
        const auto byName = [](const SourceFile& a, const SourceFile& b) {
            return a.name < b.name;
        };
        std::sort(found_.begin() + static_cast<std::ptrdiff_t>(first), found_.end(), byName);
        std::sort(folders.begin(), folders.end());
        for (const std::string& name : folders)
            AddFolder(dir + name + "/");
    }

    std::vector<SourceFile>& found() { return found_; }

private:
    struct Entry {
        std::string name;
        unsigned char type; // as the listing tells, or as a look at the entry itself found
        struct stat st {};  // where it leads, when looked
        bool looked = false;
    };

    // Looks at what each entry is, and at where a file or link leads. These looks cost more than
    // the rest of a gathering: a large folder shares them with a second thread.
    static void LookAtEntries(int fd, std::vector<Entry>& entries) {
        const auto lookAt = [fd, &entries](size_t from, size_t to) {
            for (size_t i = from; i < to; ++i) {
                Entry& entry = entries[i];
                if (entry.type == DT_UNKNOWN) {
                    struct stat st {};
                    if (::fstatat(fd, entry.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                        continue;
                    entry.type = IFTODT(st.st_mode);
                }
                if (entry.type == DT_REG || entry.type == DT_LNK)
                    entry.looked = ::fstatat(fd, entry.name.c_str(), &entry.st, 0) == 0;
            }
        };
        constexpr size_t kShared = 256;
        if (entries.size() < kShared) {
            lookAt(0, entries.size());
            return;
        }
        const size_t half = entries.size() / 2;
        std::thread helper(lookAt, half, entries.size());
        lookAt(0, half);
        helper.join();
    }

    void Note(const std::string& path) { notes_->specialFiles.push_back(path); }

    GatherRules rules_;
    GatherNotes* notes_;
    std::string realTop_;
    std::set<std::pair<dev_t, ino_t>> entered_;
    std::vector<SourceFile> found_;
};

} // namespace

std::optional<FileFacts> LookAtFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return FactsOf(st);
}

std::string LowerExtension(const std::string& name) {
    const std::string part = FilePart(name);
    const size_t dot = part.rfind('.');
    return dot == std::string::npos ? std::string() : LowerAscii(part.substr(dot));
}

bool HasExtension(std::string_view name, std::string_view extension) {
    const size_t cut = name.find_last_of("/:\\");
    const std::string_view part = name.substr(cut == std::string_view::npos ? 0 : cut + 1, 255);
    return part.size() >= extension.size() &&
           EqualIgnoringAsciiCase(part.substr(part.size() - extension.size()), extension);
}

bool IsPageName(std::string_view name) {
    return HasExtension(name, ".htm") || HasExtension(name, ".html");
}

std::optional<std::string> OutsideTarget(const std::string& path, const std::string& folder) {
    const std::optional<std::string> real = RealPath(folder);
    return real ? OutsideOf(path, *real == "/" ? *real : *real + '/') : std::nullopt;
}

std::vector<std::string> FolderPages(const std::string& folder, bool recurse, bool followLinks) {
    if (folder.empty() || !DirectoryExists(folder))
        return {};
    const std::string top = folder.back() == '/' ? folder : folder + "/";
    GatherNotes notes;
    Gathering gathering(top, {recurse, followLinks, std::nullopt}, &notes);
    gathering.AddFolder(top);
    std::vector<std::string> pages;
    for (const SourceFile& file : gathering.found())
        if (IsPageName(file.name))
            pages.push_back(file.name.substr(top.size()));
    return pages;
}

std::vector<SourceFile> GatherFiles(const CompilerSettings& settings, GatherNotes* notes,
                                    const std::string& ownFolder) {
    GatherNotes ignored;
    GatherNotes& noted = notes ? *notes : ignored;
    std::vector<SourceFile> found;
    const std::string& dir = settings.sourceDir;
    if (!dir.empty() && DirectoryExists(dir)) {
        GatherRules rules{settings.recurse, settings.followLinks, std::nullopt};
        struct stat own {};
        if (!ownFolder.empty() && ::stat(ownFolder.c_str(), &own) == 0)
            rules.ownFolder = std::make_pair(own.st_dev, own.st_ino);
        const std::string top = dir.back() == '/' ? dir : dir + "/";
        Gathering gathering(top, rules, &noted);
        gathering.AddFolder(top);
        found = std::move(gathering.found());
        std::sort(noted.specialFiles.begin(), noted.specialFiles.end());
        std::sort(noted.outsideLinks.begin(), noted.outsideLinks.end(),
                  [](const OutsideLink& a, const OutsideLink& b) { return a.link < b.link; });
    }

    for (const auto* pictures : {&settings.focusPictures, &settings.noFocusPictures})
        for (const std::string& picture : *pictures) {
            const std::string bare = FilePart(StripQuotes(picture));
            if (!TrimBlanks(bare).empty())
                found.push_back({bare, "", true});
        }

    for (const std::string* file : {&settings.logoFile, &settings.clickSoundFile}) {
        const std::string name = StripQuotes(*file);
        if (!TrimBlanks(name).empty())
            found.push_back({name, FilePart(name), true});
    }
    return found;
}

} // namespace paginor
