// The only way shared and program logic talk to the user: windows answer with Qt dialogs,
// the command line with standard error, tests with scripted answers.
#pragma once

#include <optional>
#include <string>

namespace paginor {

enum class MessageKind { Plain, Information, Warning, Error, Confirmation };

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // Texts break lines with CR.
    virtual void Message(MessageKind kind, const std::string& caption, const std::string& text) = 0;

    // Yes (true) or No.
    virtual bool Question(MessageKind kind, const std::string& caption,
                          const std::string& text) = 0;

    // Whether to save changes before going on: Save, Discard, or Cancel what was begun. Where
    // there is no one to ask for a third answer, Yes saves and No discards.
    enum class SaveAnswer { Save, Discard, Cancel };
    virtual SaveAnswer AskToSave(const std::string& caption, const std::string& text) {
        return Question(MessageKind::Confirmation, caption, text) ? SaveAnswer::Save
                                                                  : SaveAnswer::Discard;
    }

    // The typed text, or nothing when cancelled. Secret inputs are not echoed.
    enum class Echo { Normal, Secret };
    virtual std::optional<std::string> Input(const std::string& caption, const std::string& prompt,
                                             const std::string& defaultText, Echo echo) = 0;
};

} // namespace paginor
