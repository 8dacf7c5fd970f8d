/*
 * Keeps, in the variable kRecord, what each variable held before the launcher first changed it, so
 * that any process inheriting the environment can rebuild the one the launcher got.
 * ChangeForViewer writes the record along with each change, EnvironmentBeforeLaunch reads it back
 * out of a list of entries, and StartEnvironment supplies such a list from the kernel's copy.
 */
#include "launch_environment.h"

#include "files.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace paginor {
namespace {

// Lines "NAME=VALUE" for a variable that held VALUE, or "NAME" for one that was unset; '%' and
// line breaks in values are written as %25 and %0A.
constexpr char kRecord[] = "PAGINOR_LAUNCHER_CHANGED";

// '%' is escaped too, so a value that already holds "%0A" comes back unchanged: it is written
// "%250A", and Unescaped turns "%25" into '%' and leaves "0A" as it is.
std::string Escaped(const std::string& text) {
    std::string out;
    for (const char c : text)
        out += c == '%' ? "%25" : c == '\n' ? "%0A" : std::string(1, c);
    return out;
}

// Only the uppercase forms are decoded; any other '%' passes through as it is.
std::string Unescaped(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 3, "%25") == 0) {
            out += '%';
            i += 2;
        } else if (text.compare(i, 3, "%0A") == 0) {
            out += '\n';
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Empty lines are skipped, and a last line without a closing '\n' still counts.
std::vector<std::string> RecordLines(const std::string& record) {
    std::vector<std::string> lines;
    for (size_t start = 0; start < record.size();) {
        const size_t end = std::min(record.find('\n', start), record.size());
        if (end > start)
            lines.push_back(record.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The whole entry when it has no '=', which is how a variable that was unset is recorded.
std::string NameOf(const std::string& entry) {
    return entry.substr(0, entry.find('='));
}

} // namespace

void ChangeForViewer(const std::string& name, const char* value) {
    const char* old = std::getenv(kRecord);
    std::string record = old ? old : "";
    // Only the first change of a name is recorded, so later changes never overwrite the value the
    // launcher received.
    bool recorded = false;
    for (const std::string& line : RecordLines(record))
        recorded = recorded || NameOf(line) == name;
    if (!recorded) {
        const char* held = std::getenv(name.c_str());
        record += (held ? name + "=" + Escaped(held) : name) + "\n";
        ::setenv(kRecord, record.c_str(), 1);
    }
    if (value)
        ::setenv(name.c_str(), value, 1);
    else
        ::unsetenv(name.c_str());
}

// The last record entry wins. Example: the record "QT_X=1\nLD_LIBRARY_PATH\n" with the entries
// HOME=/h, QT_X=2 and LD_LIBRARY_PATH=/a gives HOME=/h, QT_X=1. The unchanged entries keep their
// order and the restored ones follow; a variable recorded as unset stays absent.
std::vector<std::string> EnvironmentBeforeLaunch(const std::vector<std::string>& environment) {
    const std::string prefix = std::string(kRecord) + "=";
    std::vector<std::string> record;
    for (const std::string& entry : environment)
        if (entry.rfind(prefix, 0) == 0)
            record = RecordLines(entry.substr(prefix.size()));
    std::vector<std::string> result;
    for (const std::string& entry : environment) {
        const std::string name = NameOf(entry);
        const bool changed = name == kRecord || std::any_of(record.begin(), record.end(),
                                                            [&](const std::string& line) {
                                                                return NameOf(line) == name;
                                                            });
        if (!changed)
            result.push_back(entry);
    }
    for (const std::string& line : record)
        if (line.find('=') != std::string::npos)
            result.push_back(NameOf(line) + "=" + Unescaped(line.substr(line.find('=') + 1)));
    return result;
}

std::vector<std::string> StartEnvironment() {
    // The kernel's copy of the block the process was started with: setenv never writes there.
    std::string block;
    try {
        block = ReadFileBytes("/proc/self/environ");
    } catch (const FileError&) {
        // Without /proc, the environment as it stands now.
        std::vector<std::string> now;
        for (char** entry = environ; *entry; ++entry)
            now.emplace_back(*entry);
        return now;
    }
    std::vector<std::string> entries;
    // Entries are separated by NUL bytes; empty pieces are skipped.
    for (size_t start = 0; start < block.size();) {
        const size_t end = std::min(block.find('\0', start), block.size());
        if (end > start)
            entries.push_back(block.substr(start, end - start));
        start = end + 1;
    }
    return entries;
}

} // namespace paginor
