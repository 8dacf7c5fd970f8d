/*
 * Tests how an archive entry name is formed from a source file and the compile folder, and the
 * order in which entry names sort. After both paths are normalised, a file inside the compile
 * folder is named from that folder's last part down. A file from elsewhere keeps only its file
 * name, and an archive name given with the file is used as it is.
 */
#include "entry_names.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

namespace paginor {
namespace {

TEST(EntryNaming, NamesAreRelativeToTheBook) {
    // The current folder's path and its last part let a compile folder of "." be checked wherever
    // the tests run.
    const std::string here = std::filesystem::current_path().string();
    const std::string herName = std::filesystem::path(here).filename().string();
    struct Case {
        const char* compileFolder;
        SourceFile file;
        std::string expected;
    };
    for (const Case& c : {
             // Normalising removes doubled slashes, "." and "..", and a trailing slash on the
             // folder. A shared run of letters is not enough: Lighthouse-old lies outside
             // Lighthouse, so its file keeps only its own name.
             Case{"/home/ann/Lighthouse",
                  {"/home/ann/Lighthouse/index.html", ""},
                  "Lighthouse/index.html"},
             Case{"/home/ann/Lighthouse/",
                  {"/home/ann/Lighthouse/img/deep/a.gif", ""},
                  "Lighthouse/img/deep/a.gif"},
             Case{"/home/ann/./Lighthouse",
                  {"/home/ann/Lighthouse/../Lighthouse/a.html", ""},
                  "Lighthouse/a.html"},
             Case{"/home/ann/Lighthouse/.",
                  {"/home/ann/Lighthouse//img/./a.gif", ""},
                  "Lighthouse/img/a.gif"},
             // From elsewhere: a name of its own.
             Case{"/home/ann/Lighthouse", {"/home/ann/Downloads/extra.html", ""}, "extra.html"},
             Case{"/home/ann/Lighthouse", {"/home/ann/Lighthouse-old/a.html", ""}, "a.html"},
             Case{"", {"/home/ann/Lighthouse/index.html", ""}, "index.html"},
             // Button pictures are looked for in the current folder and stay bare.
             Case{"/home/ann/Lighthouse", {"back.bmp", ""}, "back.bmp"},
             // The logo and the click sound carry the name the viewer looks for.
             Case{"/home/ann/Lighthouse",
                  {"/home/ann/Lighthouse/img/logo.gif", "logo.gif"},
                  "logo.gif"},
             // A relative folder counts from the current one; only its own name goes in.
             Case{"book", {"book/index.html", ""}, "book/index.html"},
             Case{".", {here + "/index.html", ""}, herName + "/index.html"},
         }) {
        // EntryNaming is built once from the folder and then applied to the file.
        EXPECT_EQ(EntryNaming(c.compileFolder)(c.file), c.expected)
            << c.compileFolder << " " << c.file.name;
    }
}

TEST(EntryComesBefore, FilesOfAFolderComeBeforeItsFolders) {
    std::vector<std::string> names = {"Book/z/a.html",  "PAGSET.CFG",   "Book/b.html",
                                      "Book/a/z.html",  "logo.gif",     "Book/a.html",
                                      "Book/a/b/c.gif", "Book/A.html",  "Book/a/a.html",
                                      "Book.html",      "Book/a b.htm", "Book2/x.html"};
    // Within one folder, files come before subfolders. Names compare byte by byte, so "A.html"
    // comes before "a b.htm", which comes before "a.html" (capital and space sort low). Top-level
    // files come before every folder, and "Book2" sorts after everything under "Book/".
    std::sort(names.begin(), names.end(), EntryComesBefore);
    EXPECT_EQ(names, (std::vector<std::string>{"Book.html", "PAGSET.CFG", "logo.gif", "Book/A.html",
                                               "Book/a b.htm", "Book/a.html", "Book/b.html",
                                               "Book/a/a.html", "Book/a/z.html", "Book/a/b/c.gif",
                                               "Book/z/a.html", "Book2/x.html"}));
}

} // namespace
} // namespace paginor
