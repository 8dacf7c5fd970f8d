/*
 * Turns the arguments after "compile" into CompileOptions and writes the usage text, both from one
 * table of options grouped under headings. Each option's apply either sets a field of
 * CompileOptions itself or queues a change of CompilerSettings in options.overrides; the caller
 * runs these in the order given, so a later option of the same setting wins. A switch and its
 * "off" form share one entry, whose apply gets "1" or "0". A value comes after "=" or as the next
 * argument, and file and folder names are made absolute while parsing.
 */
#include "compile_options.h"

#include "dropped_files.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace paginor {

namespace {

namespace fs = std::filesystem;

using Apply = std::function<void(CompileOptions&, const std::string&)>;

// One row of the table: FindOption matches arguments against name and negated, and BindworkUsage
// prints the row from the same fields.
struct Option {
    const char* name;
    const char* negated; // the switch's "off" form, or nullptr
    // Also the placeholder shown in the usage text and in the "needs a value" error.
    const char* value;   // what follows the option, or nullptr for a switch
    const char* help;
    Apply apply; // a switch gets "1" or "0"
};

struct OptionGroup {
    const char* heading;
    std::vector<Option> options;
};

// Changes are only queued here, in argument order, and run against the settings once they are
// loaded.
void Override(CompileOptions& options, std::function<void(CompilerSettings&)> change) {
    options.overrides.push_back(std::move(change));
}

// The value is captured by copy, so the queued change still holds it after the arguments are gone.
Apply Text(std::string CompilerSettings::*field) {
    return [field](CompileOptions& options, const std::string& value) {
        Override(options, [field, value](CompilerSettings& s) { s.*field = value; });
    };
}

// Names given on the command line stand for files seen from the folder the command runs in.
std::string FullName(const std::string& name) {
    // An empty name stays empty, so an option can clear a setting; "../book" run from /home/a/x
    // becomes /home/a/book, and lexically_normal removes the ".." without touching the disk.
    return name.empty() ? name : fs::absolute(name).lexically_normal().string();
}

// The name is resolved now, against the folder current while parsing, not when the change is later
// run.
Apply FileName(std::string CompilerSettings::*field) {
    return [field](CompileOptions& options, const std::string& value) {
        Override(options,
                 [field, name = FullName(value)](CompilerSettings& s) { s.*field = name; });
    };
}

// Any value but "1" turns the setting off; ParseCompileOptions only ever passes "1" or "0".
Apply Switch(bool CompilerSettings::*field) {
    return [field](CompileOptions& options, const std::string& value) {
        Override(options, [field, on = value == "1"](CompilerSettings& s) { s.*field = on; });
    };
}

// Empty text counts as not digits, so "x600" and "800x" are refused.
bool AllDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void ApplySize(CompileOptions& options, const std::string& value) {
    if (value == "full") {
        Override(options, [](CompilerSettings& s) { s.size = ViewerSize::FullScreen; });
        return;
    }
    if (value == "two-thirds") {
        Override(options, [](CompilerSettings& s) { s.size = ViewerSize::TwoThirds; });
        return;
    }
    // For "800x600", x is 3, width "800" and height "600"; "800" has no 'x', so height is empty
    // and refused, and "800x600x2" leaves height "600x2", which is refused too.
    const size_t x = value.find('x');
    const std::string width = value.substr(0, x);
    const std::string height = x == std::string::npos ? std::string() : value.substr(x + 1);
    if (!AllDigits(width) || !AllDigits(height))
        throw UsageError("--size takes full, two-thirds or WIDTHxHEIGHT (for example 800x600), "
                         "not \"" +
                         value + "\"");
    // The sizes are kept as the digit text, as the settings hold them.
    Override(options, [width, height](CompilerSettings& s) {
        s.size = ViewerSize::Pixels;
        s.pixelWidth = width;
        s.pixelHeight = height;
    });
}

// Reading the password is left to the caller through passwordFromInput. With "--no-password"
// before "--password-stdin", the caller sets passwordRequired after the queued changes run, so the
// later option wins either way.
void ApplyPassword(CompileOptions& options, const std::string& value) {
    options.passwordFromInput = value == "1";
    if (!options.passwordFromInput)
        Override(options, [](CompilerSettings& s) { s.passwordRequired = false; });
}

// Built once on first use as a function-local static, so the Option pointers FindOption returns
// stay valid for the whole run.
const std::vector<OptionGroup>& Groups() {
    static const std::vector<OptionGroup> groups = {
        {"The book",
         {
             {"--settings", nullptr, "FILE", "read the settings from FILE",
              [](CompileOptions& o, const std::string& v) {
                  // Kept as given, not made absolute; the caller refuses a named settings file
                  // that does not exist.
                  o.settingsFile = v;
              }},
             {"--source", nullptr, "FOLDER", "the folder whose files go into the book",
              FileName(&CompilerSettings::sourceDir)},
             {"--recurse", "--no-recurse", nullptr, "with the files of its sub-folders, or not",
              Switch(&CompilerSettings::recurse)},
             {"--follow-links", "--no-follow-links", nullptr,
              "pack the files and folders that links in the folder lead to outside it, or "
              "leave those links out, each with a line in the report (the default)",
              Switch(&CompilerSettings::followLinks)},
             {"--add", nullptr, "FILE", "one more file for the book; repeat it for more",
              [](CompileOptions& o, const std::string& v) {
                  // Each --add adds one absolute name to addedFiles through AddDroppedFiles; the
                  // caller turns these into the source file list.
                  AddDroppedFiles(o.addedFiles, {FullName(v)});
              }},
             {"--target", nullptr, "FILE", "the e-book to write, a program of any name",
              Text(&CompilerSettings::targetFile)},
             {"--start", nullptr, "PAGE", "the page the book opens with",
              Text(&CompilerSettings::startPage)},
             {"--contents", nullptr, "PAGE",
              "the book's table of contents, shown in the viewer's contents panel",
              Text(&CompilerSettings::contentsPage)},
             {"--encrypt", "--no-encrypt", nullptr,
              "store the HTML pages enciphered, or as they are",
              Switch(&CompilerSettings::encrypt)},
             {"--portable", "--no-portable", nullptr,
              "carry the viewer's libraries, so that the book runs where Paginor is not "
              "installed (about 88 MB more, 95 MB with MIDI music), or not",
              Switch(&CompilerSettings::portable)},
             {"--yes", nullptr, nullptr,
              "go on without the files that are missing (without it, missing files stop the "
              "compile)",
              [](CompileOptions& o, const std::string&) {
                  // A plain switch with no "off" form; the "1" it is given is ignored.
                  o.yes = true;
              }},
             {"--strict", nullptr, nullptr,
              "write no e-book when the report lists any problem (a missing file, a broken "
              "link, an unreachable page ...)",
              [](CompileOptions& o, const std::string&) {
                  o.strict = true;
              }},
             {"--link-check", "--no-link-check", nullptr,
              "check the links of the pages and style sheets (the default), or leave them "
              "unchecked",
              [](CompileOptions& o, const std::string& v) {
                  // Only "--link-check" gives "1"; "--no-link-check" gives "0" and turns the check
                  // off.
                  o.checkLinks = v == "1";
              }},
         }},
        {"The viewer window",
         {
             {"--caption", nullptr, "TEXT", "the title of the window",
              Text(&CompilerSettings::caption)},
             {"--size", nullptr, "full|two-thirds|WxH",
              "start maximised, at two thirds of the screen, or W by H pixels", ApplySize},
             {"--sizeable", "--no-sizeable", nullptr, "the reader may resize the window, or not",
              Switch(&CompilerSettings::sizeable)},
             {"--buttons", "--no-buttons", nullptr, "show the button panel and logo, or not",
              Switch(&CompilerSettings::panelVisible)},
             {"--menu", "--no-menu", nullptr, "the full pop-up menu, or the short one",
              Switch(&CompilerSettings::fullMenu)},
             {"--underline-links", "--no-underline-links", nullptr,
              "underline links, or light them up under the pointer",
              Switch(&CompilerSettings::underlineLinks)},
             {"--click-sound", "--no-click-sound", nullptr, "click on links and buttons, or not",
              Switch(&CompilerSettings::clickSound)},
             {"--logo", nullptr, "FILE", "the picture in the corner (48 x 36)",
              FileName(&CompilerSettings::logoFile)},
             {"--click-sound-file", nullptr, "FILE", "the click sound (a WAV file)",
              FileName(&CompilerSettings::clickSoundFile)},
         }},
        {"Security",
         {
             {"--printing", "--no-printing", nullptr, "the reader may print, or not",
              Switch(&CompilerSettings::printing)},
             {"--copy", "--no-copy", nullptr, "the reader may select and copy text, or not",
              Switch(&CompilerSettings::copying)},
             {"--password-stdin", "--no-password", nullptr,
              "the book asks for a password (taken from the first line of standard input), "
              "or for none",
              ApplyPassword},
             {"--contact", nullptr, "TEXT", "your e-mail or web address, shown in the about box",
              Text(&CompilerSettings::contactText)},
             {"--keep-place", "--no-keep-place", nullptr,
              "the viewer keeps the reader's page, zoom, window and bookmarks from one run to "
              "the next, or keeps nothing",
              Switch(&CompilerSettings::keepReaderPlace)},
         }},
    };
    return groups;
}

// The option and whether the name was its "off" form.
std::pair<const Option*, bool> FindOption(const std::string& name) {
    // A linear search over every group; names match exactly, letter case included, and the first
    // match wins.
    for (const OptionGroup& group : Groups())
        for (const Option& option : group.options) {
            if (name == option.name)
                return {&option, false};
            if (option.negated && name == option.negated)
                return {&option, true};
        }
    return {nullptr, false};
}

} // namespace

CompileOptions ParseCompileOptions(const std::vector<std::string>& args) {
    CompileOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Help does not end the parsing: the remaining arguments are still checked, so a bad one
        // raises UsageError even with --help.
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            continue;
        }
        // "--source=/x" gives name "--source" and value "/x"; only the first '=' splits, so a
        // value may hold more of them.
        const size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        const auto [option, negated] = FindOption(name);
        // An argument starting with "--" is reported as an unknown option; anything else, such as
        // a bare file name or "-v", as an unexpected argument.
        if (!option)
            throw UsageError(arg.rfind("--", 0) == 0 ? "unknown option " + name
                                                     : "unexpected argument \"" + arg + "\"");
        // Switches and "off" forms take no value, so "--no-recurse=1" is refused rather than read.
        if (!option->value || negated) {
            if (equals != std::string::npos)
                throw UsageError(name + " takes no value");
            option->apply(options, negated ? "0" : "1");
            continue;
        }
        if (equals != std::string::npos) {
            option->apply(options, arg.substr(equals + 1));
        } else if (i + 1 < args.size()) {
            // The next argument is taken whatever it looks like: "--target --encrypt" makes
            // "--encrypt" the target name.
            option->apply(options, args[++i]);
        } else {
            throw UsageError(name + " needs a value: " + name + " " + option->value);
        }
    }
    return options;
}

std::string BindworkUsage() {
    // Help text starts at column 30 and wraps before column 80.
    constexpr size_t kHelpColumn = 30;
    constexpr size_t kLineWidth = 80;
    std::ostringstream text;
    text << "Usage: bindwork                     opens the compiler's window\n"
            "       bindwork --settings FILE     opens it on the settings in FILE\n"
            "       bindwork compile [OPTIONS]   writes an e-book without a window\n"
            "       bindwork --help              shows this text\n"
            "       bindwork --version           shows the version\n"
            "\n"
            "bindwork compile starts from the settings that the compiler's window saves,\n"
            "FOLIVANT.INI in $XDG_CONFIG_HOME/paginor (~/.config/paginor), or from\n"
            "--settings FILE. The options below override single settings for this run only;\n"
            "the settings file is left as it is. Messages and progress go to standard error,\n"
            "and so does the report of what is wrong with the book, one problem a line as\n"
            "FILE:LINE: kind: message. A start page name that picks no file stops the compile.\n"
            "The exit status is 0 only when the e-book was written.\n";
    for (const OptionGroup& group : Groups()) {
        text << '\n' << group.heading << ":\n";
        for (const Option& option : group.options) {
            std::string form = option.name;
            if (option.negated)
                form += std::string(", ") + option.negated;
            if (option.value)
                form += std::string(" ") + option.value;
            text << "  " << form;
            size_t column = 2 + form.size();
            // "--follow-links, --no-follow-links" is 33 characters, so column 35 is past 29 and
            // its help starts on the next line; shorter forms keep at least one space before the
            // help column.
            if (column >= kHelpColumn - 1) {
                text << '\n';
                column = 0;
            }
            std::istringstream words(option.help);
            std::string word;
            for (bool first = true; words >> word; first = false) {
                // A word that would pass column 80 starts a new line, indented again to the help
                // column; the first word of a help text never wraps.
                if (!first && column + 1 + word.size() > kLineWidth) {
                    text << '\n';
                    column = 0;
                }
                // Below the help column the text is padded out to it; past it, only one space
                // separates words.
                if (column < kHelpColumn) {
                    text << std::string(kHelpColumn - column, ' ');
                    column = kHelpColumn;
                } else {
                    text << ' ';
                    ++column;
                }
                text << word;
                column += word.size();
            }
            text << '\n';
        }
    }
    // Only the example and the fixed paragraph above are not drawn from the table.
    text << "\nExample:\n"
            "  bindwork compile --source ~/books/lighthouse --target ~/lighthouse \\\n"
            "      --start index.html --caption \"The Lighthouse\" --encrypt\n";
    return text.str();
}

} // namespace paginor
