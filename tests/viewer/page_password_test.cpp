/*
 * Exercises CheckPagePassword and PagePasswordSaved against scripted dialogs and a password store
 * kept in a scratch folder. Each test queues replies with Answer or by filling the dialog queues,
 * calls Check, then inspects the recorded prompts, save questions and the store file's bytes. A
 * saved entry lets a later Check with the same password pass without a new prompt.
 */
#include "files.h"
#include "page_password.h"
#include "scratch_dir.h"
#include "scripted_dialogs.h"

#include <gtest/gtest.h>

namespace paginor {
namespace {

class PagePasswordTest : public testing::Test {
protected:
    test::ScratchDir dir;
    test::ScriptedDialogs dialogs;
    // Members are built in declaration order, so dir already exists when this path is formed
    // inside it.
    std::string store = dir / "folivant.pwf";

    bool Check(const std::string& password, const std::string& pageName) {
        return CheckPagePassword(password, pageName, dialogs, store);
    }
    // Answers the prompt with `typed` and the save question with `save`.
    void Answer(const std::string& typed, bool save) {
        dialogs.inputAnswers.push_back(typed);
        dialogs.questionAnswers.push_back(save);
    }
};

// Declining the save question must leave no store file behind.
TEST_F(PagePasswordTest, RightAnswerOpensAndOffersToSave) {
    Answer("lantern", false);
    EXPECT_TRUE(Check("lantern", "log"));
    EXPECT_EQ(dialogs.inputPrompts, (std::vector<std::string>{"Password for this page|Password"}));
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_EQ(dialogs.questions[0].text, "Do you want to save this password to disk");
    EXPECT_FALSE(FileExists(store));
}

TEST_F(PagePasswordTest, WrongAnswerOrCancelRefuses) {
    // The first Check receives a reply differing only in case and the second a cancel; both
    // refuse, and neither asks to save.
    dialogs.inputAnswers = {std::string("Lantern"), std::nullopt};
    EXPECT_FALSE(Check("lantern", "log"));
    EXPECT_FALSE(Check("lantern", "log"));
    EXPECT_TRUE(dialogs.questions.empty());
}

TEST_F(PagePasswordTest, CancelOpensAPageWithAnEmptyPassword) {
    dialogs.inputAnswers = {std::nullopt};
    dialogs.questionAnswers = {false};
    EXPECT_TRUE(Check("", "Nopage"));
}

// The store must not contain the password in plain text, while the section is written as
// "[keepers-log]" followed by CRLF and "PW=".
TEST_F(PagePasswordTest, SavedPasswordOpensWithoutAskingAndIsNotStoredInClear) {
    Answer("lantern", true);
    ASSERT_TRUE(Check("lantern", "keepers-log"));
    const std::string saved = ReadFileBytes(store);
    EXPECT_EQ(saved.find("lantern"), std::string::npos) << saved;
    EXPECT_NE(saved.find("[keepers-log]\r\nPW="), std::string::npos) << saved;

    // A page name differing in case and padded with spaces finds the saved entry, so the prompt
    // count stays at one.
    EXPECT_TRUE(Check("lantern", " KEEPERS-LOG ")); // sections match as the store matches them
    EXPECT_EQ(dialogs.inputPrompts.size(), 1u);
    EXPECT_TRUE(PagePasswordSaved("lantern", "keepers-log", store));
    EXPECT_FALSE(PagePasswordSaved("Lantern", "keepers-log", store));
    EXPECT_FALSE(PagePasswordSaved("lantern", "other-page", store));

    // The page was recompiled with another password: asked again, the entry stays.
    Answer("beacon", false);
    // A new password for the same page prompts again, and declining to save leaves the file byte
    // for byte as it was.
    EXPECT_TRUE(Check("beacon", "keepers-log"));
    EXPECT_EQ(ReadFileBytes(store), saved);
}

// Saving "two" replaces "one", so the later "one" needs a third prompt.
TEST_F(PagePasswordTest, PagesWithoutANameShareOneEntry) {
    Answer("one", true);
    ASSERT_TRUE(Check("one", "Nopage"));
    EXPECT_TRUE(Check("one", "Nopage"));
    Answer("two", true);
    EXPECT_TRUE(Check("two", "Nopage"));
    EXPECT_TRUE(Check("two", "Nopage"));
    Answer("one", false);
    EXPECT_TRUE(Check("one", "Nopage")); // replaced by the second page's password
    EXPECT_EQ(dialogs.inputPrompts.size(), 3u);
}

// The store already holds an entry for another page, yet "########" still prompts, and the cancel
// refuses.
TEST_F(PagePasswordTest, EightHashesIsAnOrdinaryPassword) {
    Answer("x", true);
    ASSERT_TRUE(Check("x", "other"));
    dialogs.inputAnswers = {std::nullopt};
    EXPECT_FALSE(Check("########", "unsaved-page"));
}

} // namespace
} // namespace paginor
