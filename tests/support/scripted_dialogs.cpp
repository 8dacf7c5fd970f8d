#include "scripted_dialogs.h"

#include <gtest/gtest.h>

namespace paginor::test {

void ScriptedDialogs::Message(MessageKind kind, const std::string& caption,
                              const std::string& text) {
    messages.push_back({kind, caption, text});
}

bool ScriptedDialogs::Question(MessageKind kind, const std::string& caption,
                               const std::string& text) {
    questions.push_back({kind, caption, text});
    if (questionAnswers.empty()) {
        ADD_FAILURE() << "unexpected question: " << text;
        return false;
    }
    const bool answer = questionAnswers.front();
    questionAnswers.pop_front();
    return answer;
}

Dialogs::SaveAnswer ScriptedDialogs::AskToSave(const std::string& caption,
                                               const std::string& text) {
    questions.push_back({MessageKind::Confirmation, caption, text});
    if (saveAnswers.empty()) {
        ADD_FAILURE() << "unexpected question: " << text;
        return SaveAnswer::Cancel;
    }
    const SaveAnswer answer = saveAnswers.front();
    saveAnswers.pop_front();
    return answer;
}

std::optional<std::string> ScriptedDialogs::Input(const std::string& caption,
                                                  const std::string& prompt, const std::string&,
                                                  Echo echo) {
    inputPrompts.push_back(caption + "|" + prompt);
    inputEchoes.push_back(echo);
    if (inputAnswers.empty()) {
        ADD_FAILURE() << "unexpected input box: " << caption;
        return std::nullopt;
    }
    std::optional<std::string> answer = inputAnswers.front();
    inputAnswers.pop_front();
    return answer;
}

std::vector<std::string> ScriptedDialogs::MessageTexts() const {
    std::vector<std::string> texts;
    for (const Shown& shown : messages)
        texts.push_back(shown.text);
    return texts;
}

} // namespace paginor::test
