// The compile of a whole book with the built compiler file: the e-book it writes, what it tells
// the author, and the author's folders as it leaves them, whatever ends it.
#include "archive_listing.h"
#include "book_entries.h"
#include "book_stub.h"
#include "compile_book.h"
#include "ebook_layout.h"
#include "encryption_pass.h"
#include "files.h"
#include "page_files.h"
#include "run_command.h"
#include "sample_bytes.h"
#include "scoped_env.h"
#include "scratch_dir.h"
#include "scripted_dialogs.h"
#include "signatures.h"
#include "text.h"
#include "viewer_config.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>

namespace paginor {
namespace {

namespace fs = std::filesystem;

const std::string kCompiler = PAGINOR_BINDWORK;
const std::string kViewerImage = PAGINOR_VIEWER_IMAGE;
const std::string kCompilerImage = PAGINOR_COMPILER_IMAGE; // the compiler alone
const std::string kSampleBook = PAGINOR_SAMPLE_BOOK;

const CompileProgress kGoOn = [](const std::string&, double) {
    return true;
};

std::set<std::string> FilesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

std::map<std::string, std::string> ByName(const std::vector<test::BookEntry>& entries) {
    std::map<std::string, std::string> stored;
    for (const test::BookEntry& entry : entries)
        EXPECT_TRUE(stored.emplace(entry.name, entry.bytes).second) << "twice: " << entry.name;
    return stored;
}

// The sample book copied into a scratch folder, with settings that name its logo and click
// sound; the e-book goes into a folder of its own.
class CompileBookTest : public testing::Test {
protected:
    CompileBookTest() {
        fs::copy(kSampleBook, book_, fs::copy_options::recursive);
        fs::create_directory(dir_ / "out");
        fs::create_directory(dir_ / "settings");
        fs::create_directory(dir_ / "tmp");
        settings_.sourceDir = book_;
        settings_.targetFile = dir_ / "out/lantern-keeper.exe";
        settings_.startPage = "index.html";
        settings_.caption = "The Lantern Keeper";
        settings_.logoFile = book_ + "/images/book-logo.gif";
        settings_.clickSoundFile = book_ + "/sounds/click.wav";
        before_ = test::FolderTree(book_);
    }

    CompileEnd Compile(const CompileProgress& progress = kGoOn) {
        return CompileBook(settings_, files_, paths_, dialogs_, progress, report_);
    }

    std::string Ebook() const { return StripQuotes(settings_.targetFile); }
    // The file under the target's name; empty when there is none.
    std::string TargetBytes() const { return FileExists(Ebook()) ? ReadFileBytes(Ebook()) : ""; }

    // Nothing of the compile is left but the e-book, and the book's folder holds what it held,
    // byte for byte.
    void ExpectCleanUp(bool written) {
        EXPECT_EQ(test::FolderTree(book_), before_);
        EXPECT_EQ(FilesIn(dir_ / "out"),
                  written ? std::set<std::string>{"lantern-keeper.exe"} : std::set<std::string>{});
        EXPECT_EQ(FilesIn(dir_ / "settings"), std::set<std::string>{"FOLIVANT.INI"});
        EXPECT_EQ(FilesIn(dir_ / "tmp"), std::set<std::string>{});
    }

    test::ScratchDir dir_;
    test::ScopedEnv tmp_{"TMPDIR", (dir_ / "tmp").c_str()};
    const std::string book_ = dir_ / "book";
    CompilerSettings settings_;
    std::vector<SourceFile> files_;
    // A portable compile's runtime: there only where a test writes it.
    const CompilePaths paths_{dir_ / "settings/FOLIVANT.INI", kCompiler, dir_ / "runtime"};
    test::ScriptedDialogs dialogs_;
    CompileReport report_;
    std::map<std::string, std::string> before_;
};

// A portable book carries the runtime behind the launcher in place of the viewer (the one with
// MIDI music where the book holds some), and its archive is found, listed and read as any other
// book's.
TEST_F(CompileBookTest, PortableBookCarriesTheRuntimeInPlaceOfTheViewer) {
    const std::string runtime = test::RandomBytes(70000, 3);
    const std::string midiRuntime = test::RandomBytes(80000, 4);
    ReplaceFileAtomically(paths_.runtimeFile, runtime);
    ReplaceFileAtomically(paths_.runtimeFile + "-midi", midiRuntime);
    settings_.portable = true;
    for (const bool midi : {true, false}) {
        SCOPED_TRACE(midi ? "with MIDI music" : "without");
        if (!midi) {
            fs::remove(book_ + "/sounds/theme.mid");
            before_ = test::FolderTree(book_);
        }
        ASSERT_EQ(Compile(), CompileEnd::Written);
        const std::string& carried = midi ? midiRuntime : runtime;
        const std::optional<BookStub> stub = ReadBookStub(Ebook());
        ASSERT_TRUE(stub);
        EXPECT_EQ(stub->viewerSize, 0U);
        EXPECT_EQ(stub->runtimeSize, carried.size());
        const std::string ebook = ReadFileBytes(Ebook());
        const std::string viewerStub = ReadFileBytes(kViewerImage);
        EXPECT_EQ(ebook.substr(0, stub->launcherSize), viewerStub.substr(0, stub->launcherSize));
        EXPECT_EQ(ebook.substr(stub->RuntimeOffset(), carried.size()), carried);
        EXPECT_EQ(ebook.substr(stub->End(), ArchiveSignature().size()), ArchiveSignature());
        EXPECT_EQ(test::ReadBookEntries(Ebook()).size(), before_.size() + 4);
        const test::CommandResult list = test::RunCommand(test::ShellQuoted(Ebook()) + " --list");
        EXPECT_EQ(list.exitCode, 0) << list.output;
    }
}

class CompiledSampleBook : public CompileBookTest, public testing::WithParamInterface<bool> {};

TEST_P(CompiledSampleBook, IsTheViewerFollowedByEveryFileAndLeavesTheSourcesAsTheyWere) {
    const bool encrypt = GetParam();
    settings_.encrypt = encrypt;
    ASSERT_EQ(Compile(), CompileEnd::Written);
    EXPECT_TRUE(dialogs_.messages.empty());
    ExpectCleanUp(true);
    // The sample book's links all reach, and every page is reached from its start page.
    for (const Problem& problem : report_.problems)
        ADD_FAILURE() << ProblemLine(problem);
    EXPECT_EQ(report_.ebook, Ebook());
    EXPECT_EQ(report_.summary.files, before_.size() + 2); // and the logo and sound at the root
    EXPECT_EQ(report_.summary.bookBytes, fs::file_size(Ebook()));

    const std::string ebook = ReadFileBytes(Ebook());
    const std::string viewer = ReadFileBytes(kViewerImage);
    ASSERT_GT(ebook.size(), viewer.size());
    EXPECT_TRUE(ebook.compare(0, viewer.size(), viewer) == 0);
    EXPECT_EQ(ebook.substr(viewer.size(), ArchiveSignature().size()), ArchiveSignature());
    EXPECT_TRUE(ListArchive(Ebook()).Intact());

    const std::vector<test::BookEntry> entries = test::ReadBookEntries(Ebook());
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries[0].name, "0000AAAA.0AA");
    EXPECT_EQ(entries[0].bytes, MarkerContent());
    // Every file of the book, the logo and the click sound at the root, and the configuration.
    EXPECT_EQ(entries.size(), before_.size() + 4);
    std::map<std::string, std::string> stored = ByName(entries);
    EXPECT_EQ(stored["book-logo.gif"], before_["images/book-logo.gif"]);
    EXPECT_EQ(stored["click.wav"], before_["sounds/click.wav"]);

    int encipheredPages = 0;
    int framesetPages = 0;
    for (const auto& [path, bytes] : before_) {
        const std::string name = "book/" + path;
        ASSERT_EQ(stored.count(name), 1u) << name;
        const bool frameset = Contains(UpperAscii(bytes), "FRAMESET");
        framesetPages += frameset;
        if (!encrypt || !IsHtmlPageEntry(path) || frameset) {
            EXPECT_EQ(stored[name], bytes) << name;
            continue;
        }
        ++encipheredPages;
        EXPECT_EQ(SplitPageLines(stored[name], LineEnds::CrOrCrLf).at(0), EncipheredHeaderLine);
        // What the viewer reads from it is the page.
        const std::string copy = dir_.Write("read/" + FilePart(path), stored[name]);
        EXPECT_EQ(ReadPageLines(copy), SplitPageLines(bytes, LineEnds::Any)) << name;
    }
    EXPECT_GT(framesetPages, 0);
    EXPECT_EQ(encipheredPages > 0, encrypt);
    EXPECT_EQ(report_.summary.encipheredPages, static_cast<size_t>(encipheredPages));
    EXPECT_EQ(SummaryText(report_).find("enciphering makes the book larger") != std::string::npos,
              encrypt);

    EXPECT_EQ(entries.back().name, "PAGSET.CFG");
    const ViewerConfig config =
        ReadViewerConfig(dir_.Write("read/PAGSET.CFG", stored["PAGSET.CFG"]));
    EXPECT_EQ(config.caption, "The Lantern Keeper");
    EXPECT_EQ(config.logoName, "book-logo.gif");
    EXPECT_EQ(config.clickSoundName, "click.wav");
    EXPECT_EQ(config.startPage, "index.html");

    // The list shows each file once: the logo and the click sound lie in the book's folder.
    EXPECT_EQ(files_.size(), before_.size());
}

INSTANTIATE_TEST_SUITE_P(PlainAndEnciphered, CompiledSampleBook, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& param) {
                             return param.param ? "Enciphered" : "Plain";
                         });

TEST_F(CompileBookTest, ListAfterACompileIsTheUnionWithoutDuplicatesAndASecondCompileKeepsIt) {
    const std::string dropped = book_ + "/index.html"; // also gathered
    files_ = {{dropped, ""}, {dropped, ""}};
    ASSERT_EQ(Compile(), CompileEnd::Written);
    const std::vector<SourceFile> first = files_;
    EXPECT_EQ(first.size(), before_.size());
    EXPECT_EQ(std::count(first.begin(), first.end(), SourceFile{dropped, ""}), 1);

    ASSERT_EQ(Compile(), CompileEnd::Written);
    EXPECT_EQ(files_, first);
}

TEST_F(CompileBookTest, TargetInsideTheCompileFolderNeverGoesIntoTheBook) {
    settings_.targetFile = book_ + "/lantern-keeper.exe";
    ASSERT_EQ(Compile(), CompileEnd::Written);
    const size_t firstSize = fs::file_size(Ebook());
    ASSERT_EQ(Compile(), CompileEnd::Written); // the first e-book lies in the folder now

    std::set<std::string> names;
    for (const test::BookEntry& entry : test::ReadBookEntries(Ebook()))
        names.insert(FilePart(entry.name));
    EXPECT_EQ(names.count("lantern-keeper.exe"), 0u);
    EXPECT_EQ(names.count("HelpData.Dat"), 0u);
    EXPECT_EQ(names.count("0000AAAA.0AA"), 1u); // the marker entry itself
    EXPECT_EQ(fs::file_size(Ebook()), firstSize);
    for (const SourceFile& file : files_)
        EXPECT_NE(FilePart(file.name), "lantern-keeper.exe");
    before_.emplace("lantern-keeper.exe", ReadFileBytes(Ebook()));
    EXPECT_EQ(test::FolderTree(book_), before_);
}

TEST_F(CompileBookTest, WhatAnOlderCompileLeftIsRepairedAndNeverArchived) {
    // What an older compile, killed while its archive was written, left in the folder.
    const std::string page = book_ + "/chapters/chapter1.html";
    fs::rename(page, BackupName(page));
    std::string enciphered;
    ASSERT_EQ(EncipherPage(dir_.Read("book/chapters/$_chapter1.html"), enciphered),
              EncipherResult::Enciphered);
    dir_.Write("book/chapters/chapter1.html", enciphered);
    // ...and the page that it had not reached yet, which waits under its backup name alone, and
    // the unfinished files of its replaces.
    fs::rename(book_ + "/index.html", book_ + "/$_index.html");
    dir_.Write("book/.paginor-a1B2c3", "half a page");
    dir_.Write("book/chapters/.paginor-abcd1234", "half a page");
    before_[".paginor-a1B2c3"] = before_["chapters/.paginor-abcd1234"] = "half a page";

    ASSERT_EQ(Compile(), CompileEnd::Written);
    ExpectCleanUp(true);
    // The start page is found under its own name alone, and no backup is taken for a page.
    EXPECT_TRUE(dialogs_.messages.empty());
    EXPECT_TRUE(report_.problems.empty()) << ReportText(report_);
    const std::map<std::string, std::string> stored = ByName(test::ReadBookEntries(Ebook()));
    EXPECT_EQ(stored.at("book/chapters/chapter1.html"), before_.at("chapters/chapter1.html"));
    EXPECT_EQ(stored.at("book/index.html"), before_.at("index.html"));
    for (const auto& [name, bytes] : stored) {
        EXPECT_EQ(FilePart(name).rfind("$_", 0), std::string::npos) << name;
        EXPECT_EQ(FilePart(name).rfind(".paginor-", 0), std::string::npos) << name;
    }
    for (const SourceFile& file : files_)
        EXPECT_EQ(FilePart(file.name).rfind("$_", 0), std::string::npos) << file.name;
}

// A file that goes once the archiving has begun is left out of the book and told, and the other
// files are all there.
TEST_F(CompileBookTest, FileGoneWhileTheBookIsWrittenIsLeftOutAndTold) {
    const std::string gone = book_ + "/images/seascape.jpg";
    ASSERT_EQ(Compile(), CompileEnd::Written);
    const size_t files = report_.summary.files;
    const auto removeOnce = [&](const std::string& step, double) {
        if (step == "Archiving the files" && FileExists(gone))
            fs::remove(gone);
        return true;
    };
    ASSERT_EQ(Compile(removeOnce), CompileEnd::Written);
    ASSERT_EQ(report_.problems.size(), 1u) << ReportText(report_);
    EXPECT_EQ(report_.problems[0].kind, ProblemKind::Missing);
    EXPECT_EQ(report_.problems[0].file, gone);
    EXPECT_EQ(report_.problems[0].message, "gone while the book was written");
    EXPECT_EQ(report_.summary.files, files - 1);
    const std::map<std::string, std::string> stored = ByName(test::ReadBookEntries(Ebook()));
    EXPECT_EQ(stored.count("book/images/seascape.jpg"), 0u);
    EXPECT_EQ(stored.at("book/index.html"), before_.at("index.html"));
    before_.erase("images/seascape.jpg");
    ExpectCleanUp(true);
}

// The window writes the book and lists the problem; the command line needs the page found.
TEST_F(CompileBookTest, StartPageThatPicksNoFileIsReportedAndStopsOnlyWhenRequired) {
    settings_.startPage = " welcome.html ";
    ASSERT_EQ(Compile(), CompileEnd::Written);
    EXPECT_TRUE(dialogs_.messages.empty());
    ASSERT_EQ(report_.problems.size(), 1u) << ReportText(report_);
    EXPECT_EQ(report_.problems[0].kind, ProblemKind::StartPage);
    EXPECT_NE(report_.problems[0].message.find("\"welcome.html\" is part of no file's path"),
              std::string::npos);
    ExpectCleanUp(true);

    fs::remove(Ebook());
    EXPECT_EQ(CompileBook(settings_, files_, paths_, dialogs_, kGoOn, report_, {true, false, true}),
              CompileEnd::ProblemsFound);
    EXPECT_EQ(report_.problems.size(), 1u);
    ExpectCleanUp(false);
}

// A name that is part of several paths opens the last of them, and the report names the others.
TEST_F(CompileBookTest, StartPageNamePartOfSeveralPathsNamesTheChosenAndTheOthers) {
    settings_.startPage = "chapter";
    ASSERT_EQ(Compile(), CompileEnd::Written);
    ASSERT_FALSE(report_.problems.empty());
    const Problem& start = report_.problems[0];
    EXPECT_EQ(start.kind, ProblemKind::StartPage);
    EXPECT_NE(start.message.find("the book opens at book/chapters/"), std::string::npos)
        << start.message;
    EXPECT_NE(start.message.find("not at book/chapters/chapter1.html"), std::string::npos)
        << start.message;

    settings_.startPage = "chapters/chapter2.html"; // a path from the top of the folder
    ASSERT_EQ(Compile(), CompileEnd::Written);
    for (const Problem& problem : report_.problems)
        EXPECT_NE(problem.kind, ProblemKind::StartPage) << problem.message;
}

TEST_F(CompileBookTest, StrictStopsAtAnyProblemBeforeTheBookIsWritten) {
    dir_.Write("book/broken.html", "<a href=\"nowhere.html\">x</a>");
    EXPECT_EQ(CompileBook(settings_, files_, paths_, dialogs_, kGoOn, report_, {true, true, false}),
              CompileEnd::ProblemsFound);
    EXPECT_FALSE(FileExists(Ebook()));
    bool broken = false;
    for (const Problem& problem : report_.problems)
        broken = broken || (problem.kind == ProblemKind::BrokenLink &&
                            problem.file == book_ + "/broken.html" && problem.line == 1);
    EXPECT_TRUE(broken) << ReportText(report_);
}

// Links that lead out of the book's folder, and a dropped one that leads out of its own: left
// out with one line each, however often pages refer to them, while a missing page still gets
// its line; followed, they go into the book.
TEST_F(CompileBookTest, LinksLeadingOutAreLeftOutWithOneLineEachUnlessFollowed) {
    dir_.Write("private/secret.txt", "key");
    dir_.Write("shared/lib/jquery.js", "x");
    fs::create_symlink(dir_ / "private/secret.txt", book_ + "/notes.txt");
    fs::create_directory_symlink(dir_ / "shared", book_ + "/static");
    fs::create_symlink("../images/lighthouse.gif", book_ + "/chapters/cover.gif");
    fs::create_directory(dir_ / "dropped");
    fs::create_symlink(dir_ / "private/secret.txt", dir_ / "dropped/extra.txt");
    dir_.Write("book/refers.html", "<a href=notes.txt>n</a><script src=static/lib/jquery.js>"
                                   "</script>\n<script src=\"static/lib/jquery.js\"></script>"
                                   "<a href=gone.html>g</a>");
    dir_.Write("book/chapters/refers.html",
               "<a href=\"../notes.txt#top\">n</a><img src=\"../static/lib/\">");
    const std::string real = fs::canonical(dir_.path()).string();
    for (const bool follow : {false, true}) {
        SCOPED_TRACE(follow ? "followed" : "left out");
        settings_.followLinks = follow;
        // A dropped file inside the compile folder is judged by that folder, and told once.
        files_ = {{dir_ / "dropped/extra.txt", ""},
                  {book_ + "/notes.txt", ""},
                  {book_ + "/chapters/cover.gif", ""}};
        ASSERT_EQ(Compile(), CompileEnd::Written);
        std::map<ProblemKind, std::vector<std::string>> told;
        for (const Problem& problem : report_.problems)
            told[problem.kind].push_back(ProblemLine(problem));
        EXPECT_EQ(told[ProblemKind::BrokenLink].size(), 1u) << ReportText(report_);
        const std::map<std::string, std::string> stored = ByName(test::ReadBookEntries(Ebook()));
        if (follow) {
            EXPECT_TRUE(told[ProblemKind::OutsideLink].empty()) << ReportText(report_);
            EXPECT_EQ(stored.at("book/notes.txt"), "key");
            EXPECT_EQ(stored.at("book/static/lib/jquery.js"), "x");
            EXPECT_EQ(stored.at("extra.txt"), "key");
            EXPECT_EQ(stored.at("book/chapters/cover.gif"), before_.at("images/lighthouse.gif"));
            continue;
        }
        const std::string packs =
            ": left out; \"Follow links out of the folder\" (--follow-links) packs it";
        EXPECT_EQ(
            told[ProblemKind::OutsideLink],
            (std::vector<std::string>{book_ + "/notes.txt: outside link: a link to " + real +
                                          "/private/secret.txt, outside the compile folder" + packs,
                                      book_ + "/static: outside link: a link to " + real +
                                          "/shared, outside the compile folder" + packs,
                                      dir_ / "dropped/extra.txt: outside link: a link to " + real +
                                          "/private/secret.txt, outside its folder" + packs}));
        for (const auto& [name, bytes] : stored)
            EXPECT_TRUE(bytes != "key" && bytes != "x") << name;
        EXPECT_EQ(stored.at("book/chapters/cover.gif"), before_.at("images/lighthouse.gif"));
    }
}

// A TMPDIR inside the compile folder: the compile's own work files never go into the book.
TEST_F(CompileBookTest, WorkFolderInsideTheCompileFolderIsNotPacked) {
    fs::create_directory(book_ + "/tmp");
    const test::ScopedEnv inside{"TMPDIR", (book_ + "/tmp").c_str()};
    ASSERT_EQ(Compile(), CompileEnd::Written);
    for (const test::BookEntry& entry : test::ReadBookEntries(Ebook()))
        EXPECT_EQ(entry.name.find("book/tmp/"), std::string::npos) << entry.name;
    EXPECT_TRUE(fs::is_empty(book_ + "/tmp"));
}

TEST_F(CompileBookTest, SettingThatCannotBeSavedStopsBeforeAnything) {
    settings_.passwordRequired = true;
    settings_.password = "x\xC3\xB1"; // enciphers to a byte a settings file cannot keep
    EXPECT_THROW(Compile(), SettingsValueError);
    EXPECT_TRUE(dialogs_.messages.empty());
    EXPECT_EQ(test::FolderTree(book_), before_);
    EXPECT_TRUE(fs::is_empty(dir_ / "out"));
    EXPECT_TRUE(fs::is_empty(dir_ / "settings"));
}

// How each failure ends: what the author is told, what is written, and that nothing else of the
// compile is left and the book's folder is as it was.
struct FailureCase {
    const char* what;
    std::function<void(CompilerSettings&, std::vector<SourceFile>&, test::ScriptedDialogs&,
                       std::string&)>
        arrange; // may change the settings, the list, the answers and the compiler file
    CompileEnd end;
    // "{book}" stands for the book's folder, "" for the message of success.
    std::vector<std::string> messages;
    const char* question;       // the warning asked, if any
    const char* error;          // part of the error raised, if any
    bool stopOnArchive = false; // the progress says stop while the files are archived
    bool failOnArchive = false; // an error while the files are archived
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.what;
}

class CompileFailure : public CompileBookTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(CompileFailure, EndsAsItShouldAndLeavesNothingBehind) {
    const FailureCase& c = GetParam();
    settings_.encrypt = true; // the pages are enciphered whenever the compile gets that far
    std::string compiler = kCompiler;
    c.arrange(settings_, files_, dialogs_, compiler);
    before_ = test::FolderTree(book_);
    const auto withBook = [this](std::string text) {
        for (size_t book = text.find("{book}"); book != std::string::npos;
             book = text.find("{book}"))
            text.replace(book, 6, book_);
        return text;
    };
    const std::string targetBefore = TargetBytes();
    const CompilePaths paths{paths_.settingsFile, compiler, paths_.runtimeFile};
    bool archiving = false;
    const CompileProgress progress = [&](const std::string& step, double) {
        if (step != "Archiving the files")
            return true;
        archiving = true;
        if (c.failOnArchive)
            throw FileError("Cannot write file HelpData.Dat: No space left on device");
        return !c.stopOnArchive;
    };

    std::string error;
    CompileEnd end = CompileEnd::Written;
    try {
        end = CompileBook(settings_, files_, paths, dialogs_, progress, report_);
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (c.error) {
        EXPECT_NE(error.find(withBook(c.error)), std::string::npos) << error;
    } else {
        EXPECT_EQ(error, "");
        EXPECT_EQ(end, c.end);
    }
    std::vector<std::string> expected;
    for (const std::string& text : c.messages)
        expected.push_back(withBook(text));
    EXPECT_EQ(dialogs_.MessageTexts(), expected);
    const bool written = !c.error && c.end == CompileEnd::Written;
    if (c.question) {
        ASSERT_EQ(dialogs_.questions.size(), 1u);
        EXPECT_EQ(dialogs_.questions[0].kind, MessageKind::Warning);
        EXPECT_EQ(dialogs_.questions[0].text, withBook(c.question));
    } else {
        EXPECT_TRUE(dialogs_.questions.empty());
    }
    if (c.stopOnArchive || c.failOnArchive) {
        EXPECT_TRUE(archiving);
    }
    ExpectCleanUp(written);
    // Without a book written, what stood under the target's name stands there as it was.
    if (written) {
        EXPECT_TRUE(FileExists(Ebook()));
    } else {
        EXPECT_EQ(TargetBytes(), targetBefore);
    }
    // The settings are saved before any check.
    EXPECT_TRUE(FileExists(paths_.settingsFile));
}

const char kMissingQuestion[] =
    "{book}/gone.html\rFiles were missing. Do you want to contunue Yes/No";

void Missing(CompilerSettings& settings, std::vector<SourceFile>& files,
             test::ScriptedDialogs& dialogs, bool answer) {
    files.push_back({settings.sourceDir + "/gone.html", ""});
    dialogs.questionAnswers.push_back(answer);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CompileFailure,
    testing::Values(
        FailureCase{"EmptyTarget",
                    [](auto& s, auto&, auto&, auto&) { s.targetFile = "  "; },
                    CompileEnd::Refused,
                    {"Please specify the e-book file to create"},
                    nullptr,
                    nullptr},
        // An e-book may have any name, but it never replaces what the compile needs.
        FailureCase{"TargetIsAFolder",
                    [](auto& s, auto&, auto&, auto&) { s.targetFile = s.sourceDir + "/chapters"; },
                    CompileEnd::Refused,
                    {"Target file to create is a folder - {book}/chapters"},
                    nullptr,
                    nullptr},
        FailureCase{"TargetIsTheCompiler",
                    [](auto& s, auto&, auto&, auto& compiler) {
                        compiler = s.sourceDir + "/../bindwork";
                        fs::copy_file(kCompiler, compiler);
                        s.targetFile = compiler;
                    },
                    CompileEnd::Refused,
                    {"Target file to create is the compiler itself - {book}/../bindwork"},
                    nullptr,
                    nullptr},
        FailureCase{
            "TargetIsAPageOfTheFolder",
            [](auto& s, auto&, auto&, auto&) { s.targetFile = s.sourceDir + "/index.html"; },
            CompileEnd::Refused,
            {"Target file to create is one of the book's files - {book}/index.html"},
            nullptr,
            nullptr},
        FailureCase{"TargetIsADroppedFile",
                    [](auto& s, auto& f, auto&, auto&) {
                        s.targetFile = s.sourceDir + "/../notes.html";
                        ReplaceFileAtomically(s.targetFile, "<p>notes</p>");
                        f.push_back({s.targetFile, ""});
                    },
                    CompileEnd::Refused,
                    {"Target file to create is one of the book's files - {book}/../notes.html"},
                    nullptr,
                    nullptr},
        FailureCase{"MissingFilesAnsweredNo",
                    [](auto& s, auto& f, auto& d, auto&) { Missing(s, f, d, false); },
                    CompileEnd::MissingFiles,
                    {},
                    kMissingQuestion,
                    nullptr},
        FailureCase{"MissingFilesAnsweredYes",
                    [](auto& s, auto& f, auto& d, auto&) { Missing(s, f, d, true); },
                    CompileEnd::Written,
                    {},
                    kMissingQuestion,
                    nullptr},
        // A mistyped or empty folder would give a book without pages.
        FailureCase{"SourceFolderMissing",
                    [](auto& s, auto&, auto&, auto&) { s.sourceDir += "-typo"; },
                    CompileEnd::Written,
                    {},
                    nullptr,
                    "Cannot open folder "},
        FailureCase{"SourceFolderEmpty",
                    [](auto& s, auto&, auto&, auto&) {
                        s.sourceDir += "/../empty";
                        fs::create_directory(s.sourceDir);
                        s.logoFile = s.clickSoundFile = "";
                    },
                    CompileEnd::Refused,
                    {"The folder {book}/../empty holds no files: there is nothing to compile."},
                    nullptr,
                    nullptr},
        FailureCase{
            "NoFolderAndNoFiles",
            [](auto& s, auto&, auto&, auto&) { s.sourceDir = s.logoFile = s.clickSoundFile = ""; },
            CompileEnd::Refused,
            {"There are no files to compile: name the compile folder or add files to "
             "the list."},
            nullptr,
            nullptr},
        // The viewer makes folders lower case: "notes" and "NOTES/" would land on one place.
        FailureCase{"FileBesideAFolderOfItsNameInOtherCase",
                    [](auto& s, auto&, auto&, auto&) {
                        ReplaceFileAtomically(s.sourceDir + "/notes", "a file");
                        fs::create_directory(s.sourceDir + "/NOTES");
                        ReplaceFileAtomically(s.sourceDir + "/NOTES/a.html", "<p>a page</p>");
                    },
                    CompileEnd::Written,
                    {},
                    nullptr,
                    "Cannot put both {book}/notes and {book}/NOTES/a.html into the book"},
        FailureCase{"TwoFilesInFoldersOfOtherCase",
                    [](auto& s, auto&, auto&, auto&) {
                        fs::create_directory(s.sourceDir + "/Ch");
                        ReplaceFileAtomically(s.sourceDir + "/Ch/x.html", "<p>one</p>");
                        fs::create_directory(s.sourceDir + "/ch");
                        ReplaceFileAtomically(s.sourceDir + "/ch/x.html", "<p>two</p>");
                    },
                    CompileEnd::Written,
                    {},
                    nullptr,
                    "Cannot put both {book}/Ch/x.html and {book}/ch/x.html into the book"},
        FailureCase{"CompilerFileWithoutTheViewer",
                    [](auto&, auto&, auto&, auto& compiler) { compiler = kCompilerImage; },
                    CompileEnd::Written,
                    {},
                    nullptr,
                    "Cannot find the viewer program in " PAGINOR_COMPILER_IMAGE},
        FailureCase{"PortableWithoutTheRuntime",
                    [](auto& s, auto&, auto&, auto&) { s.portable = true; },
                    CompileEnd::Written,
                    {},
                    nullptr,
                    "Cannot write a portable e-book: the runtime it carries is missing - "},
        FailureCase{"TargetFolderIsAFile",
                    [](auto& s, auto&, auto&, auto&) {
                        s.targetFile = s.sourceDir + "/index.html/lantern-keeper.exe";
                    },
                    CompileEnd::Written,
                    {},
                    nullptr,
                    "/index.html/lantern-keeper.exe: there is no folder"},
        // Refused before the files are read, under the name the author gave.
        FailureCase{"TargetCannotBeWritten",
                    [](auto& s, auto&, auto&, auto&) { s.targetFile = "/proc/lantern-keeper.exe"; },
                    CompileEnd::Written,
                    {},
                    nullptr,
                    "Cannot create file /proc/lantern-keeper.exe: "},
        FailureCase{"CancelWhileArchiving",
                    [](auto&, auto&, auto&, auto&) {},
                    CompileEnd::Cancelled,
                    {},
                    nullptr,
                    nullptr,
                    true},
        FailureCase{"ErrorWhileArchiving",
                    [](auto&, auto&, auto&, auto&) {},
                    CompileEnd::Written,
                    {},
                    nullptr,
                    "No space left on device",
                    false,
                    true}),
    [](const testing::TestParamInfo<FailureCase>& param) { return param.param.what; });

} // namespace
} // namespace paginor
