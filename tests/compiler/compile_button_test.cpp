// "Compile HTML Files" driven through the window's widgets, with the built compiler file.
#include "book_entries.h"
#include "compile_report_window.h"
#include "compiler_window.h"
#include "files.h"
#include "run_command.h"
#include "scratch_dir.h"
#include "scripted_dialogs.h"
#include "settings_store.h"
#include "source_list_box.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace paginor {
namespace {

namespace fs = std::filesystem;

// Notes, for each box, whether the compile's progress stood under it.
struct ProgressWatchingDialogs : test::ScriptedDialogs {
    // One entry per Message or Question call, in call order: true when the active modal widget at
    // that moment was a visible progress dialog. Tests compare the whole vector, so both count and
    // order matter.
    std::vector<bool> overProgress;

    // Note runs before the base call, so it sees the modal state of the moment the box comes up
    // rather than after it is answered; the box then goes on to ScriptedDialogs, whose records the
    // tests read.
    void Message(MessageKind kind, const std::string& caption, const std::string& text) override {
        Note();
        ScriptedDialogs::Message(kind, caption, text);
    }
    // The answer passes through unchanged from ScriptedDialogs, so questionAnswers still decides
    // how the compile goes on.
    bool Question(MessageKind kind, const std::string& caption, const std::string& text) override {
        Note();
        return ScriptedDialogs::Question(kind, caption, text);
    }

private:
    // activeModalWidget is null when nothing modal is up, and qobject_cast gives null for any
    // other kind of modal widget, so both cases note false; isVisible keeps a progress dialog that
    // exists but is hidden from counting as true.
    void Note() {
        auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        overProgress.push_back(progress && progress->isVisible());
    }
};

// Member order carries two rules: dir_ comes before book_, whose initializer uses it, and dialogs_
// comes before form_, so the window is destroyed before the dialogs object it was built with.
class CompileButton : public testing::Test {
protected:
    // XDG_CONFIG_HOME is set before the window is built, so everything the window saves lands
    // under dir_/config, which Saved reads back. The sample book is copied in so that no compile
    // can touch the original, and before_ is taken straight after the copy, so each test can show
    // that a compile left the book folder as it found it.
    CompileButton() {
        ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
        fs::copy(PAGINOR_SAMPLE_BOOK, book_, fs::copy_options::recursive);
        before_ = test::FolderTree(book_);
        form_ = std::make_unique<CompilerWindow>(dialogs_);
        form_->SetCompilerFile(PAGINOR_BINDWORK);
        form_->show();
    }

    // ASSERT_NE in a void helper ends only this helper on failure; the test itself goes on and
    // fails later on what was not typed.
    void Type(const char* name, const std::string& text) {
        auto* field = form_->findChild<QLineEdit*>(name);
        ASSERT_NE(field, nullptr) << name;
        field->setText(QString::fromStdString(text));
    }

    // Button1 is the "Compile HTML Files" button. Every test checks the results right after this
    // click, with no waiting in between.
    void Compile() { QTest::mouseClick(form_->findChild<QPushButton*>("Button1"), Qt::LeftButton); }

    // The "<missing>" default tells a key that was never written apart from one saved as an empty
    // value.
    std::string Saved(const std::string& key) {
        IniOpen(dir_ / "config/paginor/FOLIVANT.INI");
        const std::string value = IniReadString("Compiler", key, "<missing>");
        IniClose();
        return value;
    }

    test::ScratchDir dir_;
    // Relies on dir_ being declared, and so built, before this member.
    const std::string book_ = dir_ / "book";
    // Snapshot of the copied book from the constructor; the tests compare it with the folder after
    // a compile and count the files in it.
    std::map<std::string, std::string> before_;
    ProgressWatchingDialogs dialogs_;
    std::unique_ptr<CompilerWindow> form_;
};

TEST_F(CompileButton, WritesTheBookAndShowsWhatWentIn) {
    const std::string target = dir_ / "lantern-keeper.exe";
    Type("DirectoryEdit1", book_);
    Type("FilenameEdit1", target);
    Type("Edit7", "index.html");
    // The logo is copied out of the book under another name, so the file list has to keep both its
    // real path and the name it is archived under, corner.gif.
    const std::string logo = dir_.Write("art/corner.gif", dir_.Read("book/images/book-logo.gif"));
    Type("FilenameEdit2", logo);
    form_->findChild<QCheckBox*>("CheckBox16")->setChecked(true);
    // Showing the about window first moves the focus away, so the report must come up without the
    // compiler window being active.
    form_->ShowAboutWindow(); // another window has the focus
    Compile();

    // No box: the report says what was made, and the progress has gone.
    EXPECT_TRUE(dialogs_.messages.empty());
    // Checks every progress dialog the window owns, not only one of them, so none is left standing
    // over the report.
    for (const QProgressDialog* progress : form_->findChildren<QProgressDialog*>())
        EXPECT_FALSE(progress->isVisible());
    ASSERT_NE(form_->ReportWindow(), nullptr);
    EXPECT_TRUE(form_->ReportWindow()->isVisible());
    EXPECT_EQ(form_->ReportWindow()->windowTitle().toStdString(),
              "HTML files compiled - " + target);
    EXPECT_EQ(form_->ReportWindow()->ProblemList()->topLevelItemCount(), 0);
    const QString summary = form_->ReportWindow()->findChild<QLabel*>("ReportSummary")->text();
    EXPECT_TRUE(summary.contains("pages enciphered")) << summary.toStdString();
    EXPECT_FALSE(test::ReadBookEntries(target).empty());
    // The compile wrote only the target: the book folder still holds exactly what was copied in.
    EXPECT_EQ(test::FolderTree(book_), before_);
    EXPECT_EQ(Saved("Exe"), target);
    // "1" because CheckBox16 (Encrypt HTML) was ticked before the compile.
    EXPECT_EQ(Saved("Encrypt"), "1");
    // PAGSET.CFG must not be left in the settings folder after a compile that went through.
    EXPECT_FALSE(FileExists(dir_ / "config/paginor/PAGSET.CFG"));
    // Every file of the book once, and the logo with the name it is archived under.
    const std::vector<SourceFile> listed = form_->FileList()->SourceFiles();
    // Each file of the copied book plus the logo: a book of 12 files gives 13 entries.
    EXPECT_EQ(listed.size(), before_.size() + 1);
    // Exactly one match, so the logo is neither missing nor listed twice.
    EXPECT_EQ(std::count(listed.begin(), listed.end(), SourceFile{logo, "corner.gif", true}), 1);
}

// What one compile gathered never goes into the book of another folder; what was dropped stays.
TEST_F(CompileButton, SecondFolderGetsNothingOfTheFirst) {
    Type("DirectoryEdit1", book_);
    Type("FilenameEdit1", dir_ / "first.exe");
    // The first compile fills the file list from the sample book.
    Compile();
    const std::string dropped = dir_.Write("notes/extra.html", "<p>dropped</p>");
    // A dropped file is kept apart from what the compile gathered, and the expected book below
    // still holds it.
    form_->TakeDroppedFiles({dropped});
    dir_.Write("second/index.html", "<p>another book</p>");
    Type("DirectoryEdit1", dir_ / "second");
    Type("FilenameEdit1", dir_ / "second.exe");
    Compile();

    std::vector<std::string> names;
    for (const test::BookEntry& entry : test::ReadBookEntries(dir_ / "second.exe"))
        names.push_back(entry.name);
    // The second book holds the dropped extra.html and the second folder's page, but no page of
    // the sample book compiled first.
    EXPECT_EQ(names, (std::vector<std::string>{"0000AAAA.0AA", "extra.html", "second/index.html",
                                               "PAGSET.CFG"}));
    // Two entries, where after the first compile the list held the whole sample book.
    EXPECT_EQ(form_->FileList()->count(), 2);
}

// The window and the command line write the same bytes from the same files and settings,
// whatever the command line's current folder, temporary folder and time zone.
TEST_F(CompileButton, WritesTheSameBytesAsTheCommandLine) {
    Type("DirectoryEdit1", book_);
    Type("FilenameEdit1", dir_ / "window.exe");
    Type("FilenameEdit2", book_ + "/images/book-logo.gif");
    Type("Edit4", "The Lantern Keeper");
    form_->findChild<QCheckBox*>("CheckBox16")->setChecked(true);
    Compile();
    // The streamed text is evaluated only when the assertion fails, that is when messages is not
    // empty, so index 0 exists whenever it is read.
    ASSERT_TRUE(dialogs_.messages.empty()) << dialogs_.messages[0].text;
    ASSERT_TRUE(FileExists(dir_ / "window.exe"));

    // The command line gets a current folder and a temporary folder of its own, both unlike the
    // window's, so any output that depended on them would differ.
    std::filesystem::create_directories(dir_ / "elsewhere/tmp");
    // The display variables are removed so the compiler runs without a desktop, TZ is set to a
    // zone with a half-hour offset, and the settings are those the window saved during its
    // compile. The relative target ../command.exe, taken from elsewhere, is dir_/command.exe;
    // stdin from /dev/null stops any wait for input, and 2>&1 puts errors into the output shown on
    // failure.
    const test::CommandResult command = test::RunCommand(
        "cd " + test::ShellQuoted(dir_ / "elsewhere") +
        " && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM TZ=America/St_Johns TMPDIR=" +
        test::ShellQuoted(dir_ / "elsewhere/tmp") + " " + test::ShellQuoted(PAGINOR_BINDWORK) +
        " compile --settings " + test::ShellQuoted(dir_ / "config/paginor/FOLIVANT.INI") +
        " --target ../command.exe </dev/null 2>&1");
    ASSERT_EQ(command.exitCode, 0) << command.output;
    // cmp exits with 0 only when the two files are identical byte for byte.
    const test::CommandResult cmp =
        test::RunCommand("cmp " + test::ShellQuoted(dir_ / "window.exe") + " " +
                         test::ShellQuoted(dir_ / "command.exe"));
    EXPECT_EQ(cmp.exitCode, 0) << cmp.output;
}

TEST_F(CompileButton, WithoutATargetSaysSoAfterSavingTheSettings) {
    Type("DirectoryEdit1", book_);
    Type("FilenameEdit1", "");
    // With the target field empty, the click still saves the settings before it stops: Source
    // holds the folder, but no PAGSET.CFG is written and no files are gathered into the list.
    Compile();
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].kind, MessageKind::Error);
    EXPECT_EQ(dialogs_.messages[0].text, "Please specify the e-book file to create");
    EXPECT_EQ(Saved("Source"), book_);
    EXPECT_FALSE(FileExists(dir_ / "config/paginor/PAGSET.CFG"));
    EXPECT_EQ(form_->FileList()->count(), 0);
}

// A progress that came up while a box waited would stand over it and hide it.
TEST_F(CompileButton, EveryBoxStandsOverTheProgress) {
    Type("DirectoryEdit1", book_);
    Type("FilenameEdit1", dir_ / "book.exe");
    // FilenameEdit3 is the click sound field; naming a file that does not exist makes the compile
    // ask whether to go on.
    Type("FilenameEdit3", dir_ / "missing.wav");
    // The single scripted answer is No, so the compile stops at the question.
    dialogs_.questionAnswers = {false};
    Compile();
    EXPECT_TRUE(dialogs_.messages.empty());
    ASSERT_EQ(dialogs_.questions.size(), 1u);
    // The text is the missing path, a \r, and then the fixed question, with its wording as it
    // stands.
    EXPECT_EQ(dialogs_.questions[0].text, dir_ / "missing.wav" +
                                              "\rFiles were missing. Do you want to contunue "
                                              "Yes/No");
    // One box, and the progress was the active modal widget when it came up, so the box opened
    // above it.
    EXPECT_EQ(dialogs_.overProgress, (std::vector<bool>{true}));
    EXPECT_EQ(form_->ReportWindow(), nullptr); // the author chose to stop
}

// A mistyped folder would give a book without pages; the window refuses it as the command
// line does, and writes nothing.
TEST_F(CompileButton, MissingCompileFolderIsRefused) {
    // The folder name is the book's with "-typo" appended, a folder that does not exist.
    Type("DirectoryEdit1", book_ + "-typo");
    Type("FilenameEdit1", dir_ / "book.exe");
    Compile();
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].kind, MessageKind::Error);
    EXPECT_EQ(dialogs_.messages[0].text,
              "Cannot open folder " + book_ + "-typo: it does not exist");
    // The target must not exist at all, not even as a partial file.
    EXPECT_FALSE(FileExists(dir_ / "book.exe"));
    EXPECT_EQ(form_->ReportWindow(), nullptr);
}

// Every problem in one list after the compile, with the ways on from there.
TEST_F(CompileButton, ReportListsTheProblemsAndItsButtonsCopyAndOpen) {
    dir_.Write("book/broken.html",
               "<p>\n<a href=\"nowhere.html\">x</a> <img src=\"Images/Book-Logo.gif\">");
    Type("DirectoryEdit1", book_);
    Type("FilenameEdit1", dir_ / "book.exe");
    Type("FilenameEdit3", dir_ / "missing.wav");
    // Yes to the missing-file question, so the compile goes on and the report collects every
    // problem.
    dialogs_.questionAnswers = {true};
    Compile();
    ASSERT_NE(form_->ReportWindow(), nullptr);
    QTreeWidget* list = form_->ReportWindow()->ProblemList();
    std::vector<std::string> rows;
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = list->topLevelItem(row);
        // Each row becomes kind|file|line, with an empty third column where no line is known.
        rows.push_back((item->text(0) + "|" + item->text(1) + "|" + item->text(2)).toStdString());
    }
    // Files inside the compile folder by their paths in it; a line where it is known.
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "missing|" + (dir_ / "missing.wav") + "|", "broken link|broken.html|2",
                        "letter case|broken.html|2", "unreachable|broken.html|"}));
    // Enabled because the book was written.
    EXPECT_TRUE(form_->ReportWindow()->findChild<QPushButton*>("OpenBookButton")->isEnabled());

    QTest::mouseClick(form_->ReportWindow()->findChild<QPushButton*>("CopyReportButton"),
                      Qt::LeftButton);
    // Copy puts the whole report on the clipboard: each problem as full path:line: kind: "target",
    // then a count that matches the four rows above.
    const std::string copied = QApplication::clipboard()->text().toStdString();
    EXPECT_NE(copied.find(book_ + "/broken.html:2: broken link: \"nowhere.html\""),
              std::string::npos)
        << copied;
    EXPECT_NE(copied.find("4 problems found."), std::string::npos) << copied;

    // Open starts the book written.
    CompileReport report;
    // A report of its own with only the e-book set, shown in a window whose starter only records
    // what it is asked to start, so no program really runs.
    report.ebook = dir_ / "book.exe";
    std::vector<std::string> started;
    CompileReportWindow window(
        report, book_,
        [&](const std::string& program) {
            started.push_back(program);
            // true tells the window that the start succeeded.
            return true;
        },
        form_.get());
    QTest::mouseClick(window.findChild<QPushButton*>("OpenBookButton"), Qt::LeftButton);
    // Open passes the written e-book's path to the starter, once.
    EXPECT_EQ(started, std::vector<std::string>{dir_ / "book.exe"});
}

} // namespace
} // namespace paginor
