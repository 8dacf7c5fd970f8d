/*
 * Tests the encryption pass of a compile: which entries count as pages and what their backups are
 * called, the filter that decides from streamed bytes whether a page is enciphered and what it
 * stores, and the repair of a folder left between the two passes. Each filter case feeds the same
 * bytes in several piece sizes. It compares what is stored with EncipherPage's result and with a
 * read back through ReadPageLines. Problems are checked only after Written, because before that
 * call the report must still be empty.
 */
#include "book_entries.h"
#include "encryption_pass.h"
#include "files.h"
#include "line_cipher.h"
#include "page_files.h"
#include "scratch_dir.h"
#include "scripted_dialogs.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <optional>

namespace paginor {
namespace {

const std::string kPage = "<html>\n<p>The lamp</p>\n</html>\n";
const std::string kOtherPage = "<p>Report</p>\r\n";
const std::string kFrameset = "<html><frameset cols=\"1,2\"></frameset></html>\n";

// Enciphers a whole page in one call, giving the bytes that filter output is compared with. It
// also fails the running test if EncipherPage gives anything but Enciphered, so a case that
// expects enciphering cannot pass quietly.
std::string EncipheredCopy(const std::string& page) {
    std::string enciphered;
    EXPECT_EQ(EncipherPage(page, enciphered), EncipherResult::Enciphered);
    return enciphered;
}

TEST(EncryptionPassNames, PagesAndBackups) {
    // The page test ignores letter case in the extension (.HTML), and a name ending in .htm.bak
    // still counts as a page.
    EXPECT_TRUE(IsHtmlPageEntry("/book/Report.HTML"));
    EXPECT_TRUE(IsHtmlPageEntry("/book/old.htm.bak"));
    EXPECT_FALSE(IsHtmlPageEntry("/book/data.txt"));
    // Only the last part of the path is judged, so a folder named like a page does not make the
    // files inside it pages.
    EXPECT_FALSE(IsHtmlPageEntry("/book.htm/pic.gif"));
    // The $_ prefix goes before the file part only and the folder is kept; a bare name gets the
    // prefix at its start.
    EXPECT_EQ(BackupName("/book/Intro.html"), "/book/$_Intro.html");
    EXPECT_EQ(BackupName("Intro.html"), "$_Intro.html");
}

// What the filter stores of the bytes given in pieces of `pieceSize`, as the archive writer
// gives them: nothing when the page goes in as it is.
std::optional<std::string> Filtered(EntryFilter& filter, const std::string& bytes,
                                    size_t pieceSize) {
    // First pass: Look sees every piece so the filter can decide. The last substr may run past the
    // end, which only yields a shorter last piece.
    for (size_t at = 0; at < bytes.size(); at += pieceSize)
        filter.Look(std::string_view(bytes).substr(at, pieceSize));
    // When Changes is false the page goes in as it is, so the second pass is skipped and nothing
    // is returned.
    if (!filter.Changes())
        return std::nullopt;
    std::string stored;
    // Second pass: the same pieces in the same order, each appending to stored. Finish then gives
    // the filter its last chance to add to stored.
    for (size_t at = 0; at < bytes.size(); at += pieceSize)
        filter.Change(std::string_view(bytes).substr(at, pieceSize), stored);
    filter.Finish(stored);
    return stored;
}

// Large pages come in pieces: a line end, the marker or the word FRAMESET split between two
// pieces must count as in one.
TEST(PageCipherFilter, EnciphersPagesAndLeavesTheOthersAsTheyAre) {
    struct Case {
        const char* what;
        std::string bytes;
        bool enciphered;
        const char* said; // part of the message shown, if any
    };
    // An enciphered copy of kPage must be recognised by its marker and left as it is rather than
    // enciphered a second time.
    const std::string alreadyEnciphered = EncipheredCopy(kPage);
    for (const Case& c : {
             // Frameset pages stay as they are and raise no problem. The marker cases and the page
             // holding a line made by DecipherLine stay as they are and are reported with the
             // matching reason.
             Case{"Page", kPage, true, nullptr},
             Case{"CrLfPage", kOtherPage, true, nullptr},
             Case{"CrLfEveryWay", "a\r\n\r\rb\n\nc\r", true, nullptr},
             Case{"Frameset", kFrameset, false, nullptr},
             Case{"AlreadyEnciphered", alreadyEnciphered, false, "already enciphered"},
             Case{"MarkerLateInTheFirstLine", "<html> <!-- ~ENCRYPTED~ -->\n", false,
                  "already enciphered"},
             Case{"WouldBeDamaged", "<p>ok</p>\n" + DecipherLine("x\ry") + "\n", false,
                  "would not survive enciphering"},
         }) {
        // A size of size()+1 gives one piece holding everything. Pieces of 1 byte split every line
        // end and marker, and 3 splits them at other places.
        for (const size_t pieceSize : {c.bytes.size() + 1, size_t{1}, size_t{3}}) {
            SCOPED_TRACE(std::string(c.what) + " in pieces of " + std::to_string(pieceSize));
            CompileReport report;
            const std::unique_ptr<EntryFilter> filter = PageCipherFilter("/book/page.html", report);
            const std::optional<std::string> stored = Filtered(*filter, c.bytes, pieceSize);
            EXPECT_EQ(stored.has_value(), c.enciphered);
            if (stored) {
                EXPECT_EQ(*stored, EncipheredCopy(c.bytes));
                test::ScratchDir dir;
                // Reading the stored bytes back must give the same lines as splitting the plain
                // bytes with any kind of line end accepted.
                EXPECT_EQ(ReadPageLines(dir.Write("p.html", *stored)),
                          SplitPageLines(c.bytes, LineEnds::Any));
            }
            EXPECT_TRUE(report.problems.empty()) << "told before the page is in the archive";
            // Written tells the filter the size the entry took in the archive. That size must
            // reach encipheredStoredBytes only for enciphered pages, and problems may appear only
            // from this call on.
            filter->Written(7);
            EXPECT_EQ(report.summary.encipheredPages, c.enciphered ? 1u : 0u);
            EXPECT_EQ(report.summary.encipheredStoredBytes, c.enciphered ? 7u : 0u);
            if (!c.said) {
                EXPECT_TRUE(report.problems.empty());
                continue;
            }
            // A page left as it is for a reason gives exactly one NotEnciphered problem, naming
            // the entry's path and holding the reason.
            ASSERT_EQ(report.problems.size(), 1u);
            EXPECT_EQ(report.problems[0].kind, ProblemKind::NotEnciphered);
            EXPECT_EQ(report.problems[0].file, "/book/page.html");
            EXPECT_NE(report.problems[0].message.find(c.said), std::string::npos);
        }
    }
}

// What an older compile, stopped between its two passes, left in a folder, and what the next
// compile makes of it: the author's pages back under their own names, and no backup in the list.
TEST(RepairInterruptedPass, PutsEveryPageBackAndListsNoBackup) {
    using Tree = std::map<std::string, std::string>;
    using Names = std::vector<std::string>;
    // This is what a first pass leaves under a page's own name while the plain text waits in its
    // $_ backup.
    const std::string enciphered = EncipheredCopy(kPage);
    struct Case {
        const char* what;
        Tree before;
        Names listed;
        Tree after;
        Names listedAfter;
    };
    for (const Case& c : {
             // A listed backup that exists ends up listed under its page's name, even when that
             // name is then listed twice. A missing backup or a $_ file that is no page keeps its
             // listed name. A plain page is never overwritten by its backup, and an enciphered
             // page without a backup stays as it is.
             Case{"OnlyTheBackupLeft",
                  {{"$_a.html", kPage}},
                  {"$_a.html"},
                  {{"a.html", kPage}},
                  {"a.html"}},
             Case{"EncipheredPageBesideItsBackup",
                  {{"a.html", enciphered}, {"$_a.html", kPage}},
                  {"$_a.html", "a.html"},
                  {{"a.html", kPage}},
                  {"a.html", "a.html"}},
             Case{"PageListedWithoutItsBackup",
                  {{"a.html", enciphered}, {"$_a.html", kPage}},
                  {"a.html"},
                  {{"a.html", kPage}},
                  {"a.html"}},
             Case{"MissingPageListedWithItsBackupBeside",
                  {{"$_a.html", kPage}},
                  {"a.html"},
                  {{"a.html", kPage}},
                  {"a.html"}},
             Case{"PlainPageKeepsABackupBesideIt",
                  {{"a.html", kOtherPage}, {"$_a.html", kPage}},
                  {"$_a.html", "a.html"},
                  {{"a.html", kOtherPage}, {"$_a.html", kPage}},
                  {"a.html", "a.html"}},
             Case{"EncipheredPageWithoutBackupStays",
                  {{"a.html", enciphered}},
                  {"a.html"},
                  {{"a.html", enciphered}},
                  {"a.html"}},
             Case{"NoPageIsNoBackup",
                  {{"$_data.txt", "x"}, {"data.txt", "y"}},
                  {"$_data.txt", "data.txt"},
                  {{"$_data.txt", "x"}, {"data.txt", "y"}},
                  {"$_data.txt", "data.txt"}},
             Case{"MissingBackupEntryStaysMissing", {}, {"$_gone.html"}, {}, {"$_gone.html"}},
         }) {
        SCOPED_TRACE(c.what);
        test::ScratchDir dir;
        std::filesystem::create_directories(dir / "book");
        for (const auto& [name, bytes] : c.before)
            dir.Write("book/" + name, bytes);
        std::vector<SourceFile> files;
        for (const std::string& name : c.listed)
            files.push_back({dir / ("book/" + name), "", true});

        // Renames on disk and rewrites the names in files in place; in every case the list keeps
        // its length and order.
        RepairInterruptedPass(files);
        EXPECT_EQ(test::FolderTree(dir / "book"), c.after);
        Names listed;
        for (const SourceFile& file : files)
            listed.push_back(file.name.substr((dir / "book/").size()));
        EXPECT_EQ(listed, c.listedAfter);
    }
}

} // namespace
} // namespace paginor
