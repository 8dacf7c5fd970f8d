#include "compile_command.h"

#include "compile_book.h"
#include "console_dialogs.h"
#include "files.h"
#include "report_errors.h"
#include "settings_store.h"
#include "system_dirs.h"
#include "text.h"
#include "work_folder.h"

#include <array>
#include <csignal>
#include <iomanip>
#include <iostream>
#include <unistd.h>

namespace paginor {

namespace {

constexpr int kPercentStep = 5;

std::string ReadPassword(std::istream& in, std::ostream& err) {
    ConsoleDialogs terminal(in, err, false);
    return terminal.Input("", "Password for the book", "", Dialogs::Echo::Secret).value_or("");
}

// A signal stops the compile at its next step, so that the pages and work files are put
// right; a second one ends the program at once.
volatile std::sig_atomic_t stopRequested = 0;

extern "C" void RequestStop(int) {
    stopRequested = 1;
}

class StopOnSignals {
public:
    StopOnSignals() {
        stopRequested = 0;
        struct sigaction action {};
        action.sa_handler = RequestStop;
        action.sa_flags = SA_RESETHAND | SA_RESTART;
        sigemptyset(&action.sa_mask);
        for (size_t i = 0; i < kSignals.size(); ++i)
            ::sigaction(kSignals[i], &action, &saved_[i]);
    }
    ~StopOnSignals() {
        for (size_t i = 0; i < kSignals.size(); ++i)
            ::sigaction(kSignals[i], &saved_[i], nullptr);
    }
    StopOnSignals(const StopOnSignals&) = delete;
    StopOnSignals& operator=(const StopOnSignals&) = delete;

private:
    static constexpr std::array<int, 3> kSignals{SIGINT, SIGTERM, SIGHUP};
    std::array<struct sigaction, 3> saved_{};
};

// LoadSettings writes the file it read back as the settings store keeps its lines (CR LF after
// each), as the window does with its own file. A run reads a copy in a private folder, so that
// the author's file stays byte for byte as it is.
CompilerSettings LoadSettingsUntouched(const std::string& settingsFile) {
    if (!FileExists(settingsFile))
        return LoadSettings(settingsFile); // gives every default without making the file
    const WorkFolder work;
    const std::string copy = work.path() + "settings.ini";
    ReplaceFileAtomically(copy, ReadFileBytes(settingsFile, kMaxSettingsFileBytes));
    return LoadSettings(copy);
}

// So that a scripted build never makes a protected book unnoticed.
void TellWhatTheBookGets(const std::string& settingsFile, bool read,
                         const CompilerSettings& settings, std::ostream& err) {
    if (read)
        err << "Settings read from " << settingsFile << "\n";
    else
        err << "Settings: none in " << settingsFile << ", the defaults apply\n";
    err << "The book " << (settings.passwordRequired ? "asks" : "does not ask")
        << " for a password; its HTML pages are "
        << (settings.encrypt ? "enciphered" : "stored as they are") << ".\n";
    if (settings.portable)
        err << "The book is portable: it carries the viewer's libraries.\n";
}

} // namespace

int CompileCommand(const std::vector<std::string>& args, const std::string& compilerFile,
                   const std::string& runtimeFile, std::istream& in, std::ostream& out,
                   std::ostream& err) {
    CompileOptions options;
    try {
        options = ParseCompileOptions(args);
    } catch (const UsageError& e) {
        err << "bindwork compile: " << e.what() << "\nTry \"bindwork --help\".\n";
        return 2;
    }
    if (options.help) {
        out << BindworkUsage();
        return 0;
    }

    ConsoleDialogs dialogs(in, err, options.yes);
    CompileEnd end = CompileEnd::Cancelled;
    CompileReport report;
    const bool ran = ReportErrors(dialogs, [&] {
        std::string settingsFile = options.settingsFile;
        // Only read: a settings folder that cannot be made or written does not stop a build.
        if (settingsFile.empty())
            settingsFile = SettingsFolder() + "/FOLIVANT.INI";
        else if (!FileExists(settingsFile))
            throw FileError("Cannot open file " + settingsFile + ": it does not exist");
        const bool read = FileExists(settingsFile);
        CompilerSettings settings = LoadSettingsUntouched(settingsFile);
        for (const auto& change : options.overrides)
            change(settings);
        if (options.passwordFromInput) {
            settings.passwordRequired = true;
            settings.password = ReadPassword(in, err);
            // A blank one would silently become the built-in default password.
            if (TrimBlanks(settings.password).empty())
                throw UsageError("--password-stdin found no password on standard input");
        }

        TellWhatTheBookGets(settingsFile, read, settings, err);

        std::vector<SourceFile> files;
        for (const std::string& name : options.addedFiles)
            files.push_back({name, ""});
        const CompilePaths paths{"", compilerFile, runtimeFile};
        std::string shownStep;
        int shownPercent = 0;
        StopOnSignals stopOnSignals;
        const CompileChecks checks{options.checkLinks, options.strict, true};
        end = CompileBook(
            settings, files, paths, dialogs,
            [&](const std::string& step, double fraction) {
                // A long step, such as the archiving, shows how far it has got.
                const int percent = static_cast<int>(fraction * 100);
                if (step != shownStep || percent >= shownPercent + kPercentStep) {
                    shownStep = step;
                    shownPercent = percent;
                    err << "[" << std::setw(3) << percent << "%] " << step << std::endl;
                }
                return stopRequested == 0;
            },
            report, checks);
    });
    for (const Problem& problem : report.problems)
        err << EscapeControls(ProblemLine(problem)) << "\n";
    if (!ran)
        return 1;
    switch (end) {
    case CompileEnd::Written:
        err << "HTML files compiled - " << report.ebook << "\n" << SummaryText(report);
        return 0;
    case CompileEnd::ProblemsFound:
        err << "No e-book written: "
            << (options.strict ? "--strict stops the compile at any problem.\n"
                               : "the start page name picks no file of the book.\n");
        return 1;
    case CompileEnd::MissingFiles:
        err << "No e-book written. Add --yes to leave the missing files out.\n";
        return 1;
    case CompileEnd::Cancelled:
        err << "Stopped. No e-book written; the source files are as they were.\n";
        return 1;
    case CompileEnd::Refused: // the refusal has said why, naming the file
        return 1;
    }
    return 1;
}

} // namespace paginor
