// Dialogs for the command lines: messages go to standard error, questions take a fixed
// answer, and inputs are read from standard input (never from the command line).
#pragma once

#include "dialogs.h"

#include <iosfwd>

namespace paginor {

class ConsoleDialogs : public Dialogs {
public:
    // `answer` is what every question gets; it is printed beside the question.
    ConsoleDialogs(std::istream& in, std::ostream& err, bool answer)
        : in_(in), err_(err), answer_(answer) {}

    void Message(MessageKind kind, const std::string& caption, const std::string& text) override;
    bool Question(MessageKind kind, const std::string& caption, const std::string& text) override;
    // One line of standard input; nothing at its end. The prompt shows only at a terminal,
    // which shows nothing of a secret typed.
    std::optional<std::string> Input(const std::string& caption, const std::string& prompt,
                                     const std::string& defaultText, Echo echo) override;

private:
    std::istream& in_;
    std::ostream& err_;
    bool answer_;
};

} // namespace paginor
