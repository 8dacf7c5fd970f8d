// Dialogs with answers given in advance; everything shown is recorded for the test to check.
#pragma once

#include "dialogs.h"

#include <deque>
#include <vector>

namespace paginor::test {

class ScriptedDialogs : public Dialogs {
public:
    struct Shown {
        MessageKind kind;
        std::string caption;
        std::string text;
    };

    std::deque<bool> questionAnswers;
    std::deque<SaveAnswer> saveAnswers;
    std::deque<std::optional<std::string>> inputAnswers; // nothing: Cancel
    std::vector<Shown> messages;
    std::vector<Shown> questions;
    std::vector<std::string> inputPrompts; // "caption|prompt"
    std::vector<Echo> inputEchoes;

    void Message(MessageKind kind, const std::string& caption, const std::string& text) override;
    // An unscripted question fails the test and is answered No.
    bool Question(MessageKind kind, const std::string& caption, const std::string& text) override;
    // Recorded among the questions. An unscripted one fails the test and is cancelled.
    SaveAnswer AskToSave(const std::string& caption, const std::string& text) override;
    // An unscripted input fails the test and is cancelled.
    std::optional<std::string> Input(const std::string& caption, const std::string& prompt,
                                     const std::string& defaultText, Echo echo) override;

    // The texts of the messages, in order.
    std::vector<std::string> MessageTexts() const;
};

} // namespace paginor::test
