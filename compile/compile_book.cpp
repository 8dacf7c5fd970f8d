#include "compile_book.h"

#include "config_format.h"
#include "ebook_layout.h"
#include "encryption_pass.h"
#include "entry_names.h"
#include "extraction.h"
#include "files.h"
#include "link_check.h"
#include "signatures.h"
#include "start_page.h"
#include "text.h"
#include "work_folder.h"
#include "zip_writer.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <iterator>
#include <optional>
#include <sys/stat.h>
#include <unordered_map>
#include <unordered_set>

namespace paginor {

namespace {

constexpr char kCaption[] = "Paginor";
constexpr char kArchiveFileName[] = "HelpData.Dat";

// The folder part of the target, with its separator; empty for a bare name (the current
// folder).
std::string TargetDirectory(const std::string& target) {
    const size_t slash = target.rfind('/');
    return slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
}

struct FileId {
    dev_t device;
    ino_t inode;
    bool operator==(const FileId& other) const {
        return device == other.device && inode == other.inode;
    }
};

std::optional<FileId> IdOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

// A file the list names, by what the gathering saw of it when it did.
std::optional<FileId> IdOf(const SourceFile& file) {
    if (file.facts)
        return FileId{file.facts->device, file.facts->inode};
    return IdOf(file.name);
}

bool SameFile(const std::string& a, const std::string& b) {
    const std::optional<FileId> id = IdOf(a);
    return id && id == IdOf(b);
}

// On Linux an e-book is a program of any name. What it must not be written over: anything but
// a regular file (a folder, a pipe, a device, a socket; looked at without being opened), the
// compiler (every compile copies the viewer out of it), and the book's own files, unless that is
// an e-book an earlier compile wrote into the compile folder. Empty when the target may be
// written.
std::string TargetRefusal(const std::string& ebookFile, const std::string& compilerFile,
                          const std::vector<SourceFile>& named,
                          const std::vector<SourceFile>& gathered) {
    if (const std::optional<std::string> kind = SpecialFileKind(ebookFile))
        return "Target file to create is " + *kind + " - " + ebookFile;
    const std::optional<FileId> target = IdOf(ebookFile);
    if (!target)
        return "";
    if (IdOf(compilerFile) == target)
        return "Target file to create is the compiler itself - " + ebookFile;
    if (FindSignature(ebookFile, StubSignature(), 1) == 0)
        return "";
    for (const std::vector<SourceFile>* files : {&named, &gathered})
        for (const SourceFile& file : *files)
            if (IdOf(file) == target)
                return "Target file to create is one of the book's files - " + ebookFile;
    return "";
}

// A file that an atomic replace of an older compile left when it was stopped: ".paginor-" and
// six or eight letters and digits.
bool IsReplacementLeftover(std::string_view name) {
    const std::string_view part = name.substr(name.find_last_of("/:\\") + 1);
    constexpr std::string_view prefix = ".paginor-";
    const size_t rest = part.size() - std::min(part.size(), prefix.size());
    return part.rfind(prefix, 0) == 0 && (rest == 6 || rest == 8) &&
           std::all_of(part.begin() + static_cast<std::ptrdiff_t>(prefix.size()), part.end(),
                       [](unsigned char c) { return std::isalnum(c) != 0; });
}

// A target folder inside the compile folder would otherwise put an earlier build of the book,
// and the work files that older compiles kept beside it, into the book. Files are told apart by
// what they are, not by their paths; each is looked at once.
void LeaveOutOwnFiles(std::vector<SourceFile>& gathered, const std::vector<std::string>& own) {
    std::vector<FileId> ownIds;
    for (const std::string& file : own)
        if (const std::optional<FileId> id = IdOf(file))
            ownIds.push_back(*id);
    gathered.erase(std::remove_if(gathered.begin(), gathered.end(),
                                  [&](const SourceFile& file) {
                                      if (IsReplacementLeftover(file.name))
                                          return true;
                                      const std::optional<FileId> id = IdOf(file);
                                      return id && std::find(ownIds.begin(), ownIds.end(), *id) !=
                                                       ownIds.end();
                                  }),
                   gathered.end());
}

void ReportOutsideLink(const std::string& link, const std::string& target,
                       const std::string& within, CompileReport& report) {
    report.Add(ProblemKind::OutsideLink, link, 0,
               "a link to " + target + ", outside " + within +
                   ": left out; \"Follow links out of the folder\" "
                   "(--follow-links) packs it");
}

// The folder a file is named in; "." for a bare name.
std::string FolderOf(const std::string& name) {
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
}

struct NamedOutsideLink {
    std::string target;
    std::string within; // the folder it leads out of
};

// A file dropped or named in the settings is judged by the compile folder when it lies in it,
// as the gathering judges that folder's files, and otherwise by the folder it is named in.
std::optional<NamedOutsideLink> FindNamedOutsideLink(const std::string& name,
                                                     const std::string& compileFolder) {
    const std::string folder = FolderOf(name);
    const bool inCompileFolder = !compileFolder.empty() && DirectoryExists(compileFolder) &&
                                 DirectoryExists(folder) && !OutsideTarget(folder, compileFolder);
    const std::optional<std::string> target =
        OutsideTarget(name, inCompileFolder ? compileFolder : folder);
    if (!target)
        return std::nullopt;
    return NamedOutsideLink{*target, inCompileFolder ? "the compile folder" : "its folder"};
}

// Keeps the items marked in `kept`, in their order; they close up where they stand.
template <typename Item> void KeepMarked(std::vector<Item>& items, const std::vector<bool>& kept) {
    size_t end = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        if (!kept[i])
            continue;
        if (end != i)
            items[end] = std::move(items[i]);
        ++end;
    }
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(end), items.end());
}

// Keeps each entry once, the first of those whose names differ only in letter case.
void DropDuplicates(std::vector<SourceFile>& files) {
    // Names are looked at where the files hold them: the files move once all are looked at.
    std::unordered_set<std::string_view, AsciiCaseHash, AsciiCaseEqual> seen;
    seen.reserve(files.size());
    std::vector<bool> kept(files.size());
    for (size_t i = 0; i < files.size(); ++i)
        kept[i] = seen.insert(files[i].name).second;
    KeepMarked(files, kept);
}

struct BookEntry {
    std::string name; // in the archive
    std::string file; // on disk
    uint64_t size = 0;
    time_t time = 0;
};

// The files of the list that go into the book, in archive order, each name once. A name that
// two different files would take keeps the first of them (in order of their paths) and the
// other is reported: both would land on one file when the book is opened.
std::vector<BookEntry> BookEntries(const std::vector<SourceFile>& files, const EntryNaming& naming,
                                   const std::unordered_set<std::string>& leftOut,
                                   CompileReport& report) {
    std::vector<BookEntry> entries;
    entries.reserve(files.size());
    for (const SourceFile& file : files) {
        if (leftOut.count(file.name))
            continue;
        // A file the gathering did not look at is looked at now: one that was missing may have
        // come back while the author was asked.
        if (const std::optional<FileFacts> facts = file.facts ? file.facts : LookAtFile(file.name))
            entries.push_back({naming(file), file.name, facts->size, facts->time});
    }
    const auto before = [](const BookEntry& a, const BookEntry& b) {
        if (a.name != b.name)
            return EntryComesBefore(a.name, b.name);
        return a.file < b.file;
    };
    // A folder's listing comes in this order already.
    if (!std::is_sorted(entries.begin(), entries.end(), before))
        std::sort(entries.begin(), entries.end(), before);
    // Names and files are looked at where the entries hold them, until the entries move.
    std::unordered_map<std::string_view, std::string_view> taken = {{kMarkerFileName, ""},
                                                                    {ConfigFileBaseName, ""}};
    taken.reserve(entries.size() + taken.size());
    std::vector<bool> kept(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const BookEntry& entry = entries[i];
        const auto [it, added] = taken.emplace(entry.name, entry.file);
        if (added) {
            kept[i] = true;
        } else if (!SameFile(std::string(it->second), entry.file)) {
            report.Add(
                ProblemKind::LeftOut, entry.file, 0,
                "left out: the book holds " +
                    (it->second.empty() ? "its own " + entry.name : std::string(it->second)) +
                    " under the name " + entry.name);
        }
    }
    // The names are looked at no more.
    KeepMarked(entries, kept);
    return entries;
}

// Where each entry lands when the book is opened; the viewer makes folders lower case, so two
// names may land on one place, or a file where another's folder must be. FileError naming both.
std::vector<std::string> LandedNames(const std::vector<BookEntry>& entries) {
    std::vector<std::string> landed;
    // Reserved: the maps look at the names where `landed` holds them.
    landed.reserve(entries.size());
    std::unordered_map<std::string_view, size_t> files;
    std::unordered_map<std::string_view, size_t> folders;
    files.reserve(entries.size());
    const auto clash = [&](size_t a, size_t b) {
        return FileError("Cannot put both " + entries[a].file + " and " + entries[b].file +
                         " into the book: the viewer makes folder names lower case, and they "
                         "would land on one place (" +
                         landed[std::min(a, b)] + "). Rename one of them.");
    };
    for (size_t i = 0; i < entries.size(); ++i) {
        std::optional<std::string> extracted = ExtractedName(entries[i].name);
        landed.push_back(extracted ? std::move(*extracted) : std::string());
        if (!extracted)
            continue;
        const std::string_view path = landed.back();
        if (const auto [it, added] = files.emplace(path, i); !added)
            throw clash(it->second, i);
        if (const auto it = folders.find(path); it != folders.end())
            throw clash(it->second, i);
        for (size_t slash = path.find('/'); slash != std::string_view::npos;
             slash = path.find('/', slash + 1)) {
            const std::string_view folder = path.substr(0, slash);
            if (const auto it = files.find(folder); it != files.end())
                throw clash(it->second, i);
            folders.emplace(folder, i);
        }
    }
    return landed;
}

// Which entry the viewer opens first, and a problem when the name picks none or is part of
// several names without being a path of the book.
std::optional<size_t> CheckStartPage(const std::string& startPage,
                                     const std::vector<std::string>& landed,
                                     const std::vector<BookEntry>& entries, CompileReport& report) {
    const std::optional<StartPageChoice> choice = FindStartPage(landed, startPage);
    if (!choice) {
        report.Add(ProblemKind::StartPage, "", 0,
                   "the start page name \"" + startPage +
                       "\" is part of no file's path in the book: the viewer must be given the "
                       "page to open on its command line");
        return std::nullopt;
    }
    if (!choice->exact) {
        std::vector<size_t> others;
        for (size_t i = 0; i < landed.size(); ++i)
            if (i != choice->index && landed[i].find(startPage) != std::string::npos)
                others.push_back(i);
        if (!others.empty()) {
            constexpr size_t kNamed = 10;
            std::string names;
            for (size_t i = 0; i < std::min(others.size(), kNamed); ++i)
                names += (i == 0 ? "" : ", ") + entries[others[i]].name;
            if (others.size() > kNamed)
                names += " and " + std::to_string(others.size() - kNamed) + " more";
            report.Add(ProblemKind::StartPage, entries[choice->index].file, 0,
                       "the start page name \"" + startPage + "\" is part of " +
                           std::to_string(others.size() + 1) + " files' paths; the book opens at " +
                           entries[choice->index].name + ", not at " + names +
                           ". Give the page's path from the top of the compile folder to choose.");
        }
    }
    return choice->index;
}

// How to make the runtime a portable book carries: a build makes it only when asked for.
std::string MissingRuntimeAdvice(const std::string& runtimeFile) {
    const std::filesystem::path build =
        std::filesystem::path(runtimeFile).parent_path().parent_path();
    const std::string folder =
        FileExists((build / "CMakeCache.txt").string()) ? build.string() : "BUILD-FOLDER";
    return "\nMake it once (it takes a few minutes) with: cmake --build " + folder +
           " --target portable-runtime";
}

// Books that hold MIDI music carry the runtime with fluidsynth and a sound font, which lies
// beside the other as <runtime>-midi.
std::string RuntimeFor(const std::string& runtimeFile, const std::vector<BookEntry>& entries) {
    const bool midi = std::any_of(entries.begin(), entries.end(), [](const BookEntry& entry) {
        const std::string extension =
            LowerAscii(std::filesystem::path(entry.name).extension().string());
        return extension == ".mid" || extension == ".midi" || extension == ".rmi" ||
               extension == ".kar";
    });
    return midi ? runtimeFile + "-midi" : runtimeFile;
}

void RequireRuntime(const std::string& runtimeFile) {
    if (!IsRegularFile(runtimeFile))
        throw FileError("Cannot write a portable e-book: the runtime it carries is missing - " +
                        runtimeFile + MissingRuntimeAdvice(runtimeFile));
}

} // namespace

CompileEnd CompileBook(CompilerSettings& settings, std::vector<SourceFile>& files,
                       const CompilePaths& paths, Dialogs& dialogs, const CompileProgress& progress,
                       CompileReport& report, const CompileChecks& checks) {
    const auto started = std::chrono::steady_clock::now();
    report = {};
    if (!progress(paths.settingsFile.empty() ? "Writing the book's configuration"
                                             : "Saving the settings",
                  0.0))
        return CompileEnd::Cancelled;
    if (!paths.settingsFile.empty())
        SaveSettings(paths.settingsFile, settings);
    WorkFolder work;
    const std::string configFile = work.path() + std::string(ConfigFileBaseName);
    SaveBookConfiguration(configFile, settings);

    const std::string& target = settings.targetFile;
    if (TrimBlanks(target).empty()) {
        dialogs.Message(MessageKind::Error, kCaption, "Please specify the e-book file to create");
        return CompileEnd::Refused;
    }
    // A mistyped folder would give a book without pages.
    if (!settings.sourceDir.empty() && !DirectoryExists(settings.sourceDir))
        throw FileError("Cannot open folder " + settings.sourceDir + ": it does not exist");

    const std::string ebookFile = StripQuotes(target);
    const std::string targetDir = TargetDirectory(ebookFile);
    if (!progress("Starting the archive", 0.05))
        return CompileEnd::Cancelled;
    if (!DirectoryExists(targetDir.empty() ? "." : targetDir))
        throw FileError("Cannot create file " + ebookFile + ": there is no folder " + targetDir);
    if (settings.portable)
        RequireRuntime(paths.runtimeFile);

    if (!progress("Gathering the files", 0.1))
        return CompileEnd::Cancelled;
    // What an earlier compile gathered is gathered afresh: it may have been another folder.
    files.erase(std::remove_if(files.begin(), files.end(),
                               [](const SourceFile& file) { return file.gathered; }),
                files.end());
    GatherNotes notes;
    // A TMPDIR inside the compile folder must not put the compile's own work files into it.
    std::vector<SourceFile> gathered = GatherFiles(settings, &notes, work.path());
    for (const std::string& file : notes.specialFiles)
        report.Add(ProblemKind::Unreadable, file, 0,
                   "a pipe, socket or device, not a file: left out");
    const EntryNaming naming(settings.sourceDir);
    // Names the book would have held: references to them are told by the link's own line.
    std::vector<std::string> leftOut;
    std::unordered_set<std::string> outsideNamed;
    for (const OutsideLink& link : notes.outsideLinks) {
        ReportOutsideLink(link.link, link.target, "the compile folder", report);
        outsideNamed.insert(link.link);
        leftOut.push_back(naming({link.link, ""}) + (DirectoryExists(link.target) ? "/" : ""));
    }
    const std::string refusal = TargetRefusal(ebookFile, paths.compilerFile, files, gathered);
    if (!refusal.empty()) {
        dialogs.Message(MessageKind::Error, kCaption, refusal);
        return CompileEnd::Refused;
    }
    // A target that cannot be written is refused before any file is read, under its own name.
    FileReplacement ebook(ebookFile);
    LeaveOutOwnFiles(gathered,
                     {ebookFile, targetDir + kArchiveFileName, targetDir + kMarkerFileName});
    const bool folderEmpty =
        !settings.sourceDir.empty() &&
        std::none_of(gathered.begin(), gathered.end(),
                     [](const SourceFile& file) { return file.facts.has_value(); });
    if (files.empty())
        files = std::move(gathered);
    else
        files.insert(files.end(), std::make_move_iterator(gathered.begin()),
                     std::make_move_iterator(gathered.end()));
    gathered = {};
    RepairInterruptedPass(files);
    if (folderEmpty || files.empty()) {
        dialogs.Message(MessageKind::Error, kCaption,
                        folderEmpty ? "The folder " + settings.sourceDir +
                                          " holds no files: there is nothing to compile."
                                    : "There are no files to compile: name the compile folder "
                                      "or add files to the list.");
        return CompileEnd::Refused;
    }

    if (!progress("Checking the files", 0.15))
        return CompileEnd::Cancelled;
    std::vector<std::string> missing;
    for (const SourceFile& file : files) {
        if (file.facts || outsideNamed.count(file.name))
            continue;
        if (!settings.followLinks)
            if (const std::optional<NamedOutsideLink> outside =
                    FindNamedOutsideLink(file.name, settings.sourceDir)) {
                ReportOutsideLink(file.name, outside->target, outside->within, report);
                outsideNamed.insert(file.name);
                leftOut.push_back(naming(file));
                continue;
            }
        if (LookAtFile(file.name))
            continue;
        // A pipe or a device could hold the compile up for good, or never end.
        const bool there = FileExists(file.name);
        report.Add(there ? ProblemKind::Unreadable : ProblemKind::Missing, file.name, 0,
                   there ? "not a regular file: left out" : "file not found");
        missing.push_back(file.name);
    }
    if (!missing.empty()) {
        constexpr size_t kNamed = 10;
        std::string names;
        for (size_t i = 0; i < std::min(missing.size(), kNamed); ++i)
            names += missing[i] + "\r";
        if (missing.size() > kNamed)
            names += "and " + std::to_string(missing.size() - kNamed) + " more\r";
        if (!dialogs.Question(MessageKind::Warning, kCaption,
                              names + "Files were missing. Do you want to contunue Yes/No"))
            return CompileEnd::MissingFiles;
    }

    std::vector<BookEntry> entries = BookEntries(files, naming, outsideNamed, report);
    const std::string runtimeFile = settings.portable ? RuntimeFor(paths.runtimeFile, entries) : "";
    if (settings.portable)
        RequireRuntime(runtimeFile);
    // The viewer goes in while the names are checked; the archive follows it. Leaving early
    // waits for it, before the unfinished book goes.
    std::future<void> begun =
        std::async(std::launch::async, [&] { BeginEbook(paths.compilerFile, ebook, runtimeFile); });
    std::vector<std::string> landed = LandedNames(entries);
    const std::string startPage = TrimSpaces(settings.startPage);
    const std::optional<size_t> start = CheckStartPage(startPage, landed, entries, report);
    if (!start && checks.startPageRequired)
        return CompileEnd::ProblemsFound;
    // What is known by now stops a strict compile before anything is deflated.
    if (checks.strict && !report.problems.empty())
        return CompileEnd::ProblemsFound;
    // Reads the pages as the archive does, on its deflaters: they are read once.
    std::optional<LinkCheck> linkCheck;
    if (checks.links) {
        std::vector<BookFile> bookFiles;
        bookFiles.reserve(entries.size());
        for (const BookEntry& entry : entries)
            bookFiles.push_back({entry.name, entry.file});
        linkCheck.emplace(std::move(bookFiles), start, leftOut);
    }

    uint64_t total = 1;
    time_t newest = 0;
    for (const BookEntry& entry : entries) {
        total += entry.size;
        newest = std::max(newest, entry.time);
    }
    begun.get();
    // The marker and the configuration are dated by the book's files, not by the clock.
    std::optional<ZipWriter> archive(std::in_place, ebook.fd(), ebook.path(), work.path(), newest);
    uint64_t archived = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        const BookEntry& entry = entries[i];
        const double done = static_cast<double>(archived) / static_cast<double>(total);
        if (!progress("Archiving the files", 0.2 + 0.7 * done))
            return CompileEnd::Cancelled;
        archived += entry.size;
        EntryReader reader;
        if (linkCheck && linkCheck->Reads(i))
            reader = [&check = *linkCheck, i](std::string_view bytes) {
                check.Read(i, bytes);
            };
        // Enciphered on its way into the archive: the author's page is only read.
        archive->AddFile(entry.file, entry.name,
                         settings.encrypt && IsHtmlPageEntry(entry.file)
                             ? PageCipherFilter(entry.file, report)
                             : nullptr,
                         std::move(reader));
    }
    archive->AddBytes(std::string(ConfigFileBaseName), ReadFileBytes(configFile), newest);
    const std::vector<std::string> gone = archive->Finish();
    for (const std::string& file : gone)
        report.Add(ProblemKind::Missing, file, 0, "gone while the book was written");
    if (linkCheck) {
        if (!progress("Checking the links", 0.92))
            return CompileEnd::Cancelled;
        linkCheck->Finish(report);
    }
    if (checks.strict && !report.problems.empty())
        return CompileEnd::ProblemsFound;

    // The list loses its duplicates, and what the archive and the checks held goes, while the
    // e-book goes to disk: a core would otherwise idle through each. Leaving early waits for it
    // too.
    report.summary.files = entries.size() - gone.size();
    std::future<void> tidied = std::async(std::launch::async, [&] {
        DropDuplicates(files);
        archive.reset();
        linkCheck.reset();
        entries = {};
        landed = {};
    });

    if (!progress("Writing the e-book", 0.95))
        return CompileEnd::Cancelled;
    CommitEbook(ebook);
    tidied.get();
    progress("Done", 1.0);
    report.ebook = ebookFile;
    report.summary.sourceBytes = total - 1;
    std::error_code error;
    report.summary.bookBytes = std::filesystem::file_size(ebookFile, error);
    report.summary.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return CompileEnd::Written;
}

} // namespace paginor
