// What a compile found wrong with a book, gathered into one list, and what it made: the window
// shows the list after the compile, the command line prints it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace paginor {

enum class ProblemKind {
    Missing,       // a file of the list is not there
    Unreadable,    // a file that cannot be read, or is no regular file
    OutsideLink,   // a link in the folder leads to a file outside it, and was left out
    LeftOut,       // a file whose name another file of the book takes
    BrokenLink,    // a reference whose target is not in the book
    BrokenAnchor,  // a reference to a place that its page does not hold
    LetterCase,    // a reference whose target is in the book under other letter case
    Unreachable,   // a page that no link reaches from the start page
    NotEnciphered, // a page stored plain although the pages are enciphered
    StartPage,     // the start page name picks no file, or one of several
};

// Short, lower case: the report's first column.
std::string KindName(ProblemKind kind);

struct Problem {
    ProblemKind kind;
    std::string file; // the file on disk the problem is in or about; empty for the book
    int line = 0;     // 0 when not known
    std::string message;
};

// "FILE:LINE: kind: message" (without LINE when it is not known, without FILE for the book as a
// whole), as editors read them.
std::string ProblemLine(const Problem& problem);

struct CompileSummary {
    size_t files = 0;             // the book's own files, without its marker and configuration
    uint64_t sourceBytes = 0;     // what they hold
    uint64_t bookBytes = 0;       // the e-book written; 0 when none
    size_t encipheredPages = 0;   // pages stored enciphered
    uint64_t encipheredBytes = 0; // what those pages hold
    uint64_t encipheredStoredBytes = 0; // what they take in the archive
    double seconds = 0;
};

struct CompileReport {
    std::vector<Problem> problems;
    CompileSummary summary;
    std::string ebook; // the file written; empty when none was

    void Add(ProblemKind kind, const std::string& file, int line, const std::string& message) {
        problems.push_back({kind, file, line, message});
    }
};

// The summary in a few lines: files, size, enciphered pages, time, and the number of problems;
// with enciphered pages, that enciphering makes the book larger.
std::string SummaryText(const CompileReport& report);

// Every problem a line, then the summary: what the window copies.
std::string ReportText(const CompileReport& report);

} // namespace paginor
