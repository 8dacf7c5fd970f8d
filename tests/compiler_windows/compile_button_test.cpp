// "Compile HTML Files" driven through the window's widgets, with the built compiler file.
#include "book_entries.h"
#include "compiler_window.h"
#include "files.h"
#include "scratch_dir.h"
#include "scripted_dialogs.h"
#include "settings_store.h"
#include "source_list_box.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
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
    // One entry per message or question, in the order they were shown: true when a visible
    // progress dialog was the active modal widget at that moment.
    std::vector<bool> overProgress;

    void Message(MessageKind kind, const std::string& caption, const std::string& text) override {
        Note();
        ScriptedDialogs::Message(kind, caption, text);
    }
    bool Question(MessageKind kind, const std::string& caption, const std::string& text) override {
        Note();
        return ScriptedDialogs::Question(kind, caption, text);
    }

private:
    // Runs before the scripted answer is taken, so it sees the modal widget the box opens over; a
    // null or non-progress widget counts as false.
    void Note() {
        auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        overProgress.push_back(progress && progress->isVisible());
    }
};

class CompileButton : public testing::Test {
protected:
    // The config home is pointed into the scratch folder before the window exists, so the settings
    // it reads and writes go to dir_/config, where Saved and the PAGSET.CFG checks look. The
    // sample book is copied and its tree recorded first so each test can check that compiling
    // leaves the sources as they were.
    CompileButton() {
        ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
        fs::copy(PAGINOR_SAMPLE_BOOK, book_, fs::copy_options::recursive);
        before_ = test::FolderTree(book_);
        form_ = std::make_unique<CompilerWindow>(dialogs_);
        form_->SetCompilerFile(PAGINOR_BINDWORK);
        form_->show();
    }

    void Type(const char* name, const std::string& text) {
        auto* field = form_->findChild<QLineEdit*>(name);
        ASSERT_NE(field, nullptr) << name;
        field->setText(QString::fromStdString(text));
    }

    // Clicks Button1 with the left mouse button; the tests read the results on the next line, so
    // everything the click sets off, boxes included, has finished by then.
    void Compile() { QTest::mouseClick(form_->findChild<QPushButton*>("Button1"), Qt::LeftButton); }

    // Reads one key of the Compiler section from the INI under the redirected config home, giving
    // "<missing>" when the key is absent.
    std::string Saved(const std::string& key) {
        IniOpen(dir_ / "config/paginor/FOLIVANT.INI");
        const std::string value = IniReadString("Compiler", key, "<missing>");
        IniClose();
        return value;
    }

    // Members are built in this order: book_ needs dir_ already made, and form_, declared last, is
    // destroyed first, before the dialogs_ it was handed and the folder it worked in.
    test::ScratchDir dir_;
    const std::string book_ = dir_ / "book";
    std::map<std::string, std::string> before_;
    ProgressWatchingDialogs dialogs_;
    std::unique_ptr<CompilerWindow> form_;
};

TEST_F(CompileButton, WritesTheBookAndShowsWhatWentIn) {
    const std::string target = dir_ / "lantern-keeper.exe";
    Type("DirectoryEdit1", book_);
    Type("FilenameEdit1", target);
    Type("Edit7", "index.html");
    const std::string logo = dir_.Write("art/corner.gif", dir_.Read("book/images/book-logo.gif"));
    Type("FilenameEdit2", logo);
    form_->findChild<QCheckBox*>("CheckBox16")->setChecked(true);
    Compile();

    EXPECT_EQ(dialogs_.MessageTexts(), std::vector<std::string>{"HTML files compiled - " + target});
    EXPECT_FALSE(test::ReadBookEntries(target).empty());
    // Compiling must not add, remove or change anything in the source folder.
    EXPECT_EQ(test::FolderTree(book_), before_);
    EXPECT_EQ(Saved("Exe"), target);
    EXPECT_EQ(Saved("Encrypt"), "1");
    EXPECT_FALSE(FileExists(dir_ / "config/paginor/PAGSET.CFG"));
    // Every file of the book once, and the logo with the name it is archived under.
    const std::vector<SourceFile> listed = form_->FileList()->SourceFiles();
    EXPECT_EQ(listed.size(), before_.size() + 1);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), SourceFile{logo, "corner.gif", true}), 1);
}

TEST_F(CompileButton, WithoutATargetSaysSoAfterSavingTheSettings) {
    Type("DirectoryEdit1", book_);
    Type("FilenameEdit1", "");
    Compile();
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].kind, MessageKind::Error);
    EXPECT_EQ(dialogs_.messages[0].text, "Please specify the e-book file to create");
    // The settings are saved even though the compile stops at the missing target, yet the file
    // list stays empty and no PAGSET.CFG is written.
    EXPECT_EQ(Saved("Source"), book_);
    EXPECT_FALSE(FileExists(dir_ / "config/paginor/PAGSET.CFG"));
    EXPECT_EQ(form_->FileList()->count(), 0);
}

// A progress that came up while a box waited would stand over it and hide it.
TEST_F(CompileButton, EveryBoxStandsOverTheProgress) {
    Type("DirectoryEdit1", book_);
    Type("FilenameEdit1", dir_ / "book.exe");
    Type("FilenameEdit3", dir_ / "missing.wav");
    // The single question that follows the missing-sound message is answered no, which ends the
    // compile; each of the two boxes must have had the progress under it.
    dialogs_.questionAnswers = {false};
    Compile();
    EXPECT_EQ(dialogs_.MessageTexts(),
              std::vector<std::string>{"File not found - " + (dir_ / "missing.wav")});
    EXPECT_EQ(dialogs_.questions.size(), 1u);
    EXPECT_EQ(dialogs_.overProgress, (std::vector<bool>{true, true}));
}

} // namespace
} // namespace paginor
