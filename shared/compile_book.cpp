#include "compile_book.h"

#include "ebook_layout.h"
#include "encryption_pass.h"
#include "files.h"
#include "signatures.h"
#include "text.h"
#include "zip_writer.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <numeric>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace paginor {

namespace {

namespace fs = std::filesystem;

constexpr char kCaption[] = "Paginor";
constexpr char kArchiveFileName[] = "HelpData.Dat";

// Removes the compile's work files on every way out.
class WorkFiles {
public:
    WorkFiles() = default;
    WorkFiles(const WorkFiles&) = delete;
    WorkFiles& operator=(const WorkFiles&) = delete;
    ~WorkFiles() { Remove(); }

    void Add(const std::string& file) { files_.push_back(file); }
    void Remove() {
        for (const std::string& file : files_)
            ::unlink(file.c_str());
        files_.clear();
    }

private:
    std::vector<std::string> files_;
};

// Puts the enciphered pages back on every way out. A failure while an error is already on its
// way is told to the author, so that a page left enciphered does not go unnoticed.
class PagesBack {
public:
    explicit PagesBack(Dialogs& dialogs) : dialogs_(dialogs) {}
    PagesBack(const PagesBack&) = delete;
    PagesBack& operator=(const PagesBack&) = delete;
    ~PagesBack() {
        try {
            Restore();
        } catch (const std::exception& e) {
            dialogs_.Message(MessageKind::Error, kCaption, e.what());
        }
    }

    std::vector<std::string>& enciphered() { return enciphered_; }
    void Restore() {
        const std::vector<std::string> pages = std::move(enciphered_);
        enciphered_.clear();
        RestorePass(pages);
    }

private:
    Dialogs& dialogs_;
    std::vector<std::string> enciphered_;
};

// The folder part of the target, with its separator; empty for a bare name (the current
// folder).
std::string TargetDirectory(const std::string& target) {
    const size_t slash = target.rfind('/');
    return slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
}

std::vector<std::string> Names(const std::vector<SourceFile>& files) {
    std::vector<std::string> names;
    names.reserve(files.size());
    for (const SourceFile& file : files)
        names.push_back(file.name);
    return names;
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

// On Linux an e-book is a program of any name. What it must not be written over: a folder, the
// compiler (every compile copies the viewer out of it), and the book's own files, unless that is
// an e-book an earlier compile wrote into the compile folder. Empty when the target may be
// written.
std::string TargetRefusal(const std::string& ebookFile, const std::string& compilerFile,
                          const std::vector<SourceFile>& named,
                          const std::vector<SourceFile>& gathered) {
    std::error_code error;
    if (fs::is_directory(ebookFile, error))
        return "Target file to create is a folder - " + ebookFile;
    const std::optional<FileId> target = IdOf(ebookFile);
    if (!target)
        return "";
    if (IdOf(compilerFile) == target)
        return "Target file to create is the compiler itself - " + ebookFile;
    if (FindSignature(ebookFile, StubSignature(), 1) == 0)
        return "";
    for (const std::vector<SourceFile>* files : {&named, &gathered})
        for (const SourceFile& file : *files)
            if (IdOf(file.name) == target)
                return "Target file to create is one of the book's files - " + ebookFile;
    return "";
}

// A target folder inside the compile folder would otherwise put the compile's own work files
// and an earlier build of the book into the book. Files are told apart by what they are, not
// by their paths; each is looked at once.
void LeaveOutOwnFiles(std::vector<SourceFile>& gathered, const std::vector<std::string>& own) {
    std::vector<FileId> ownIds;
    for (const std::string& file : own)
        if (const std::optional<FileId> id = IdOf(file))
            ownIds.push_back(*id);
    gathered.erase(std::remove_if(gathered.begin(), gathered.end(),
                                  [&](const SourceFile& file) {
                                      const std::optional<FileId> id = IdOf(file.name);
                                      return id && std::find(ownIds.begin(), ownIds.end(), *id) !=
                                                       ownIds.end();
                                  }),
                   gathered.end());
}

// Backups that an interrupted compile left and the repair has just put back under their pages'
// names were gathered with the rest; they are gone now and are no files of the book.
void DropRepairedBackups(std::vector<SourceFile>& files, size_t gatheredFrom) {
    files.erase(
        std::remove_if(files.begin() + static_cast<std::ptrdiff_t>(gatheredFrom), files.end(),
                       [](const SourceFile& file) {
                           return FilePart(file.name).rfind("$_", 0) == 0 && !FileExists(file.name);
                       }),
        files.end());
}

// Each entry once, the first of those whose names differ only in letter case.
std::vector<SourceFile> WithoutDuplicates(const std::vector<SourceFile>& files) {
    std::vector<SourceFile> once;
    std::unordered_set<std::string> seen;
    for (const SourceFile& file : files)
        if (seen.insert(UpperAscii(file.name)).second)
            once.push_back(file);
    return once;
}

// For the progress: what each entry weighs while it is archived (nothing when it is missing).
std::vector<uint64_t> FileSizes(const std::vector<SourceFile>& files) {
    std::vector<uint64_t> sizes;
    sizes.reserve(files.size());
    for (const SourceFile& file : files) {
        std::error_code error;
        const uintmax_t size = fs::file_size(file.name, error);
        sizes.push_back(error ? 0 : static_cast<uint64_t>(size));
    }
    return sizes;
}

std::string StartPageWarning(const std::string& startPage) {
    return "** Warning **\rSpecified start file - " + startPage + " wasn't found.\r" +
           "Viewer must now have the start filename passed\r" + "as a command line parameter.\r";
}

} // namespace

CompileEnd CompileBook(CompilerSettings& settings, std::vector<SourceFile>& files,
                       const CompilePaths& paths, Dialogs& dialogs, const CompileProgress& progress,
                       const std::function<void()>& listDone) {
    WorkFiles workFiles;
    workFiles.Add(paths.configFile);
    if (!progress(paths.settingsFile.empty() ? "Writing the book's configuration"
                                             : "Saving the settings",
                  0.0))
        return CompileEnd::Cancelled;
    if (!paths.settingsFile.empty())
        SaveSettings(paths.settingsFile, settings);
    SaveSettings(paths.configFile, settings);

    const std::string& target = settings.targetFile;
    if (TrimBlanks(target).empty()) {
        dialogs.Message(MessageKind::Error, kCaption, "Please specify the e-book file to create");
        return CompileEnd::Refused;
    }

    const std::string ebookFile = StripQuotes(target);
    const std::string workDir = TargetDirectory(ebookFile);
    const std::string archiveFile = workDir + kArchiveFileName;
    const std::string markerFile = workDir + kMarkerFileName;
    if (!progress("Starting the archive", 0.05))
        return CompileEnd::Cancelled;
    if (!DirectoryExists(workDir.empty() ? "." : workDir))
        throw FileError("Cannot create file " + ebookFile + ": there is no folder " + workDir);
    workFiles.Add(markerFile);
    ReplaceFileAtomically(markerFile, MarkerContent());
    workFiles.Add(archiveFile);
    ZipWriter archive(archiveFile, markerFile);

    if (!progress("Gathering the files", 0.1))
        return CompileEnd::Cancelled;
    std::vector<SourceFile> gathered = GatherFiles(settings);
    const std::string refusal = TargetRefusal(ebookFile, paths.compilerFile, files, gathered);
    if (!refusal.empty()) {
        dialogs.Message(MessageKind::Error, kCaption, refusal);
        return CompileEnd::Refused;
    }
    LeaveOutOwnFiles(gathered, {markerFile, archiveFile, paths.configFile, ebookFile});
    const size_t gatheredFrom = files.size();
    files.insert(files.end(), gathered.begin(), gathered.end());
    // Pages that a compile stopped between its passes left enciphered come back first, so that
    // neither this book nor the author's folder keeps them so.
    RepairInterruptedPass(Names(files));
    DropRepairedBackups(files, gatheredFrom);

    if (!progress("Checking the files", 0.15))
        return CompileEnd::Cancelled;
    int missing = 0;
    for (const SourceFile& file : files)
        if (!FileExists(file.name)) {
            dialogs.Message(MessageKind::Information, kCaption, "File not found - " + file.name);
            ++missing;
        }
    if (missing > 0 && !dialogs.Question(MessageKind::Warning, kCaption,
                                         "Files were missing. Do you want to contunue Yes/No"))
        return CompileEnd::MissingFiles;

    PagesBack pagesBack(dialogs);
    if (settings.encrypt) {
        if (!progress("Enciphering the pages", 0.2))
            return CompileEnd::Cancelled;
        EncipherPass(Names(files), pagesBack.enciphered(), dialogs);
    }

    // Two entries of one name would both land on the same file when the book is opened.
    std::unordered_set<std::string> entryNames;
    const std::vector<uint64_t> sizes = FileSizes(files);
    const double total =
        static_cast<double>(std::accumulate(sizes.begin(), sizes.end(), uint64_t{1}));
    uint64_t archived = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        if (!progress("Archiving the files", 0.25 + 0.6 * static_cast<double>(archived) / total))
            return CompileEnd::Cancelled;
        const SourceFile& file = files[i];
        const std::string entry =
            file.archiveName.empty() ? ZipEntryName(file.name) : file.archiveName;
        if (entryNames.insert(entry).second)
            archive.AddFile(file.name, entry);
        archived += sizes[i];
    }
    if (!archive.AddFile(paths.configFile))
        throw FileError("Cannot open file " + paths.configFile + ": it does not exist");
    archive.Finish();

    files = WithoutDuplicates(files);
    if (listDone)
        listDone();
    const std::string startPage = TrimSpaces(settings.startPage);
    const bool startPageFound =
        !startPage.empty() && std::any_of(files.begin(), files.end(), [&](const SourceFile& file) {
            return Contains(file.name, startPage);
        });

    if (settings.encrypt) {
        if (!progress("Putting the pages back", 0.9))
            return CompileEnd::Cancelled;
        pagesBack.Restore();
    }

    if (!startPageFound)
        dialogs.Message(MessageKind::Information, kCaption, StartPageWarning(startPage));

    if (!progress("Writing the e-book", 0.95))
        return CompileEnd::Cancelled;
    WriteEbook(paths.compilerFile, archiveFile, ebookFile);

    workFiles.Remove();
    progress("Done", 1.0);
    dialogs.Message(MessageKind::Information, kCaption, "HTML files compiled - " + target);
    return CompileEnd::Written;
}

} // namespace paginor
