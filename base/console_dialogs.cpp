/*
 * Answers the Dialogs interface on a console: messages and questions go to the error stream as one
 * labelled line, questions get the fixed answer without reading anything, and inputs read one line
 * from the given stream, turning echo off at a terminal for a secret and back on afterwards.
 */
#include "console_dialogs.h"

#include <iostream>
#include <termios.h>
#include <unistd.h>

namespace paginor {

namespace {

// CR breaks become LF and trailing line ends go, so "A\rB\r" prints as "A\nB" followed by the one
// line end the caller adds.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\r')
            c = '\n';
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

const char* Label(MessageKind kind) {
    switch (kind) {
    case MessageKind::Warning:
        return "warning: ";
    case MessageKind::Error:
        return "error: ";
    // Plain, Information and Confirmation carry no label.
    default:
        return "";
    }
}

} // namespace

void ConsoleDialogs::Message(MessageKind kind, const std::string&, const std::string& text) {
    err_ << Label(kind) << OneLine(text) << std::endl;
}

bool ConsoleDialogs::Question(MessageKind kind, const std::string&, const std::string& text) {
    err_ << Label(kind) << OneLine(text) << " -> " << (answer_ ? "Yes" : "No") << std::endl;
    return answer_;
}

// Only someone at a terminal is asked; a secret typed there is not shown.
std::optional<std::string> ConsoleDialogs::Input(const std::string&, const std::string& prompt,
                                                 const std::string&, Echo echo) {
    // Only the real standard input at a terminal counts; a stream given in its place is read with
    // no prompt and no change to echo.
    const bool terminal = &in_ == &std::cin && ::isatty(STDIN_FILENO);
    const bool quiet = terminal && echo == Echo::Secret;
    termios saved{};
    if (terminal)
        err_ << OneLine(prompt) << ": " << std::flush;
    if (quiet) {
        ::tcgetattr(STDIN_FILENO, &saved);
        termios noEcho = saved;
        noEcho.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &noEcho);
    }
    std::string line;
    const bool read = static_cast<bool>(std::getline(in_, line));
    if (quiet) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        // The line end typed was not shown either.
        err_ << std::endl;
    }
    if (!read)
        return std::nullopt;
    // A CRLF line end leaves its CR behind after getline.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

} // namespace paginor
