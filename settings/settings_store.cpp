#include "settings_store.h"

#include "files.h"
#include "text.h"

#include <optional>
#include <unistd.h>
#include <vector>

namespace paginor {

namespace {

struct Store {
    std::string fileName;
    std::vector<std::string> lines;
    // The lines differ from the file: a save failed, or saving waits for IniClose.
    bool unsaved = false;
    bool saveAtClose = false;
};

Store& TheStore() {
    static Store store;
    return store;
}

// CR LF, a lone CR and a lone LF each end a line.
std::vector<std::string> SplitSettingsLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(std::move(line));
            line.clear();
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty())
        lines.push_back(std::move(line));
    return lines;
}

// Every change is saved at once, or at IniClose; a file whose lines did not change is left as
// it is.
void Save() {
    Store& store = TheStore();
    store.unsaved = true;
    if (store.saveAtClose)
        return;
    std::string bytes;
    for (const std::string& line : store.lines)
        bytes += line + "\r\n";
    ReplaceFileAtomically(store.fileName, bytes);
    store.unsaved = false;
}

std::string NameForComparison(std::string_view name) {
    return TrimSpaces(UpperAscii(name));
}

bool IsSectionHeader(const std::string& line) {
    return Contains(line, "[") && Contains(line, "]");
}

std::string SectionName(const std::string& line) {
    const size_t open = line.find('[');
    const size_t close = line.find(']', open);
    return line.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
}

struct Pair {
    std::string key; // trimmed, as it stands in the file
    std::string value;
};

std::optional<Pair> AsPair(const std::string& line) {
    const size_t equals = line.find('=');
    if (equals == std::string::npos)
        return std::nullopt;
    return Pair{TrimSpaces(line.substr(0, equals)), TrimSpaces(line.substr(equals + 1))};
}

bool SameName(const std::string& a, const std::string& b) {
    return NameForComparison(a) == NameForComparison(b);
}

// Index of the first header of the section, if any; later headers of the name are never reached.
std::optional<size_t> FindSection(const std::string& section) {
    const std::vector<std::string>& lines = TheStore().lines;
    for (size_t i = 0; i < lines.size(); ++i)
        if (IsSectionHeader(lines[i]) && SameName(SectionName(lines[i]), section))
            return i;
    return std::nullopt;
}

} // namespace

void IniOpen(const std::string& fileName) {
    Store& store = TheStore();
    store.fileName = fileName;
    store.lines.clear();
    store.unsaved = false;
    store.saveAtClose = false;
    if (FileExists(fileName))
        store.lines = SplitSettingsLines(ReadFileBytes(fileName, kMaxSettingsFileBytes));
}

void IniOpenForWriting(const std::string& fileName) {
    IniOpen(fileName);
    TheStore().saveAtClose = true;
}

std::string IniReadString(const std::string& section, const std::string& key,
                          const std::string& defaultValue) {
    const std::vector<std::string>& lines = TheStore().lines;
    const std::optional<size_t> header = FindSection(section);
    if (!header)
        return defaultValue;
    // The search runs on past the next header: a key missing from its own section is
    // found in any later section that holds it.
    for (size_t i = *header + 1; i < lines.size(); ++i) {
        const std::optional<Pair> pair = AsPair(lines[i]);
        if (pair && SameName(pair->key, key))
            return pair->value;
    }
    return defaultValue;
}

int32_t IniReadInteger(const std::string& section, const std::string& key, int32_t defaultValue) {
    return TextToInteger(IniReadString(section, key, std::to_string(defaultValue)));
}

void IniWriteString(const std::string& section, const std::string& key, const std::string& value) {
    std::vector<std::string>& lines = TheStore().lines;
    std::optional<size_t> header = FindSection(section);
    if (!header) {
        lines.emplace_back();
        lines.push_back("[" + section + "]");
        header = lines.size() - 1;
    }
    std::optional<size_t> stop;
    for (size_t i = *header + 1; i < lines.size(); ++i) {
        const std::optional<Pair> pair = AsPair(lines[i]);
        if (pair && SameName(pair->key, key)) {
            std::string line = pair->key + "=" + value;
            if (line == lines[i])
                return;
            lines[i] = std::move(line);
            Save();
            return;
        }
        if (Contains(lines[i], "[")) {
            stop = i;
            break;
        }
    }
    std::string line = key + "=" + value;
    if (!stop) {
        lines.push_back(std::move(line));
    } else {
        // The store writes an empty line ahead of every header and the new pair goes before
        // it. Where that empty line is missing (a file written by hand, or a value holding
        // '['), the pair goes right before the stopping line so that it stays in its section.
        const size_t at = lines[*stop - 1].empty() ? *stop - 1 : *stop;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
    }
    Save();
}

void IniWriteInteger(const std::string& section, const std::string& key, int32_t value) {
    IniWriteString(section, key, std::to_string(value));
}

void IniClose() {
    Store& store = TheStore();
    if (store.unsaved && (store.saveAtClose || (FileExists(store.fileName) &&
                                                ::access(store.fileName.c_str(), W_OK) == 0))) {
        store.saveAtClose = false;
        Save();
    }
    store.lines.clear();
    store.unsaved = false;
}

int32_t TextToInteger(const std::string& text) {
    size_t i = text.find_first_not_of(' ');
    if (i == std::string::npos)
        return 0;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-')
        negative = text[i++] == '-';
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    }
    uint32_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return static_cast<int32_t>(value); // the digits so far, without the sign
        value = value * static_cast<uint32_t>(base) + static_cast<uint32_t>(digit);
    }
    return static_cast<int32_t>(negative ? 0u - value : value);
}

} // namespace paginor
