/*
 * Turns a CompileReport into text: ReportText writes one ProblemLine per problem, each naming its
 * kind through KindName, then SummaryText. Sizes are shown in decimal megabytes with one decimal,
 * and counts take the singular only for exactly one.
 */
#include "compile_report.h"

#include <cstdio>

namespace paginor {

namespace {

// Decimal, as desktops' file managers show a file's size.
std::string Megabytes(uint64_t bytes) {
    char text[32];
    // 1,234,567 bytes give "1.2 MB", and 999 bytes give "0.0 MB".
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
    return text;
}

std::string Count(size_t count, const char* one, const char* many) {
    // Only exactly 1 takes the singular: 1 gives "1 file", 0 gives "0 files".
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

} // namespace

std::string KindName(ProblemKind kind) {
    switch (kind) {
    case ProblemKind::Missing:
        return "missing";
    case ProblemKind::Unreadable:
        return "unreadable";
    case ProblemKind::OutsideLink:
        return "outside link";
    case ProblemKind::LeftOut:
        return "left out";
    case ProblemKind::BrokenLink:
        return "broken link";
    case ProblemKind::BrokenAnchor:
        return "broken anchor";
    case ProblemKind::LetterCase:
        return "letter case";
    case ProblemKind::Unreachable:
        return "unreachable";
    case ProblemKind::NotEnciphered:
        return "not enciphered";
    case ProblemKind::StartPage:
        return "start page";
    }
    // Reached only by a value outside the named kinds, since every listed kind returns inside the
    // switch.
    return "problem";
}

std::string ProblemLine(const Problem& problem) {
    std::string line;
    if (!problem.file.empty()) {
        line = problem.file + ":";
        if (problem.line > 0)
            line += std::to_string(problem.line) + ":";
        line += " ";
    }
    return line + KindName(problem.kind) + ": " + problem.message;
}

std::string SummaryText(const CompileReport& report) {
    const CompileSummary& s = report.summary;
    std::string text = Count(s.files, "file", "files") + " (" + Megabytes(s.sourceBytes) + ")";
    // Without an e-book, no book size is shown.
    if (!report.ebook.empty())
        text += " in the e-book " + report.ebook + ", " + Megabytes(s.bookBytes);
    else
        text += ", no e-book written";
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f s", s.seconds);
    text += "; " + std::string(seconds) + ".\n";
    // The enciphering note comes only with enciphered pages, and "No page enciphered." only when a
    // book was written; with neither, this part stays empty.
    if (s.encipheredPages > 0) {
        text += Count(s.encipheredPages, "page", "pages") +
                " enciphered: " + Megabytes(s.encipheredBytes) + " of text take " +
                Megabytes(s.encipheredStoredBytes) +
                " in the book. Enciphered text compresses far less than plain text, so "
                "enciphering makes the book larger.\n";
    } else if (!report.ebook.empty()) {
        text += "No page enciphered.\n";
    }
    text += report.problems.empty()
                ? "No problems found.\n"
                : Count(report.problems.size(), "problem", "problems") + " found.\n";
    return text;
}

std::string ReportText(const CompileReport& report) {
    std::string text;
    for (const Problem& problem : report.problems)
        text += ProblemLine(problem) + "\n";
    return text + SummaryText(report);
}

} // namespace paginor
