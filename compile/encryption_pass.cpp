/*
 * Undoes what interrupted older compiles left in the author's folders, and gives the filter that
 * enciphers HTML pages on their way into the archive. RepairInterruptedPass edits the file list in
 * place, so later steps see page names only. PageCipher sees each piece of a page through Look,
 * which gathers the encipherer's verdict, a frameset test and the plain size; Changes, Written and
 * the counts in the summary all rest on what Look gathered, and frameset pages are never
 * enciphered.
 */
#include "encryption_pass.h"

#include "files.h"
#include "page_files.h"
#include "text.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <unordered_set>

namespace paginor {

namespace {

constexpr char kBackupPrefix[] = "$_";

std::string FolderOf(const std::string& entry) {
    // The folder keeps its last '/', '\\' or ':' separator: "a/b.htm" gives "a/", and a bare name
    // gives "".
    const size_t cut = entry.find_last_of("/\\:");
    return cut == std::string::npos ? std::string() : entry.substr(0, cut + 1);
}

// Renames without replacing an existing file; FileError when that fails.
void RenameNoReplace(const std::string& from, const std::string& to) {
    // RENAME_NOREPLACE makes the call fail rather than overwrite a file already at `to`.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0)
        throw FileErrorFromErrno("Cannot rename file " + from + " to", to);
}

// The page whose backup the entry names, or the entry itself.
std::string PageOf(const std::string& entry) {
    const std::string part = FilePart(entry);
    // A name of two bytes or fewer, or one without the prefix, is no backup; "d/$_a.htm" gives
    // "d/a.htm".
    if (part.size() <= 2 || part.rfind(kBackupPrefix, 0) != 0)
        return entry;
    return FolderOf(entry) + part.substr(2);
}

} // namespace

bool IsHtmlPageEntry(const std::string& entry) {
    return Contains(LowerAscii(FilePart(entry)), ".htm");
}

std::string BackupName(const std::string& entry) {
    std::string folder = FolderOf(entry);
    // A folder cut at '\\' or ':' gets a '/' before the prefix; one cut at '/' keeps its own.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder + kBackupPrefix + FilePart(entry);
}

void RepairInterruptedPass(std::vector<SourceFile>& files) {
    // A backup is a file of the page's own folder: for a page that its folder's listing found,
    // that listing tells without a look whether there is one. Listings seldom hold any.
    std::unordered_set<std::string> listedBackups;
    for (const SourceFile& file : files)
        if (file.facts && FilePart(file.name).rfind(kBackupPrefix, 0) == 0)
            listedBackups.insert(file.name);
    for (SourceFile& file : files) {
        // With no listed backups, a listed entry cannot have one, so no disk look is made; entries
        // that are not HTML pages are never touched.
        if ((file.facts && listedBackups.empty()) || !IsHtmlPageEntry(file.name))
            continue;
        const std::string page = PageOf(file.name);
        const std::string backup = BackupName(page);
        if ((file.facts && listedBackups.count(backup) == 0) || !IsRegularFile(backup))
            continue;
        file.name = page;
        file.facts.reset();
        // With only the backup left, it comes back under the page's name. An enciphered page is
        // deleted first, because RenameNoReplace will not overwrite it. A plain page leaves both
        // copies as they are.
        if (!FileExists(page)) {
            RenameNoReplace(backup, page);
        } else if (IsRegularFile(page) && IsEncipheredPage(page)) {
            // The enciphered copy; the backup holds the author's page.
            if (::unlink(page.c_str()) != 0)
                throw FileErrorFromErrno("Cannot delete file", page);
            RenameNoReplace(backup, page);
        }
    }
}

namespace {

class PageCipher final : public EntryFilter {
public:
    PageCipher(const std::string& page, CompileReport& report) : page_(page), report_(report) {}

    void Look(std::string_view piece) override {
        size_ += piece.size();
        // The word may straddle two pieces: the last bytes of the one before come along.
        const size_t keep = kFramesetWord.size() - 1;
        const std::string joint = tail_ + std::string(piece.substr(0, keep));
        frameset_ = frameset_ || IsFramesetPage(joint) || IsFramesetPage(piece);
        tail_ = piece.size() >= keep ? std::string(piece.substr(piece.size() - keep))
                                     : joint.substr(joint.size() - std::min(joint.size(), keep));
        encipherer_.Look(piece);
    }

    bool Changes() override {
        // A frameset page is stored as it is, whatever the encipherer decided.
        return !frameset_ && encipherer_.Verdict() == EncipherResult::Enciphered;
    }

    void Change(std::string_view piece, std::string& out) override {
        encipherer_.Encipher(piece, out);
    }

    void Finish(std::string& out) override { encipherer_.Finish(out); }

    void Written(uint64_t storedSize) override {
        // Frameset pages are neither counted nor reported.
        if (frameset_)
            return;
        switch (encipherer_.Verdict()) {
        case EncipherResult::Enciphered:
            ++report_.summary.encipheredPages;
            report_.summary.encipheredBytes += size_;
            report_.summary.encipheredStoredBytes += storedSize;
            return;
        case EncipherResult::AlreadyEnciphered:
            report_.Add(ProblemKind::NotEnciphered, page_, 0,
                        "already enciphered before the compile: stored as it is");
            return;
        case EncipherResult::WouldBeDamaged:
            report_.Add(ProblemKind::NotEnciphered, page_, 0,
                        "stored as it is, not enciphered: it holds characters that would not "
                        "survive enciphering");
            return;
        }
    }

private:
    static constexpr std::string_view kFramesetWord = "FRAMESET";

    const std::string page_;
    CompileReport& report_;
    uint64_t size_ = 0;
    PageEncipherer encipherer_;
    bool frameset_ = false;
    std::string tail_;
};

} // namespace

// The filter keeps a reference to `report`, which must outlive it.
std::unique_ptr<EntryFilter> PageCipherFilter(const std::string& page, CompileReport& report) {
    return std::make_unique<PageCipher>(page, report);
}

} // namespace paginor
