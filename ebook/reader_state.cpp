/*
 * Keeps a reader's place in one book as a small text file of "key=value" lines, with tab-separated
 * fields inside a value. SaveReaderState builds the whole text in memory: a first line, then one
 * line per setting, with control characters blanked so no value can split a line or a field.
 * LoadReaderState splits the file into lines and each line at its first '='. It starts from a
 * default ReaderState and overwrites only what a line it knows can parse, so a damaged line just
 * leaves the default. Bookmarks also travel in a separate page<TAB>name format that carries no
 * scroll position.
 */
#include "reader_state.h"

#include "descriptor.h"
#include "files.h"
#include "text.h"

#include <charconv>
#include <sstream>

namespace paginor {

namespace {

// Written first by SaveReaderState; LoadReaderState never checks it, because a line without '=' is
// skipped.
constexpr char kFirstLine[] = "# Paginor reader state 1";
// A state file holds a few kilobytes; a larger one is no state of ours.
constexpr size_t kLargestState = 4 << 20;

// Tabs and line breaks would split a line: each control character is a blank.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = ' ';
    return text;
}

// Leading digits are enough: "12px" gives 12. A leading '+', a blank, no digits or an out-of-range
// number all leave the value at 0.
int Integer(std::string_view text) {
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Gives at most `count` fields, and the last one keeps the rest, tabs included: Fields("a\tb\tc",
// 2) is {"a", "b\tc"}. It always gives at least one field, possibly empty, so fields[0] can always
// be read.
std::vector<std::string_view> Fields(std::string_view line, size_t count) {
    std::vector<std::string_view> fields;
    while (fields.size() + 1 < count) {
        const size_t tab = line.find('\t');
        if (tab == std::string_view::npos)
            break;
        fields.push_back(line.substr(0, tab));
        line.remove_prefix(tab + 1);
    }
    fields.push_back(line);
    return fields;
}

// The views point into `text`, which must outlive them. A final line without '\n' is kept, and a
// trailing '\n' adds no empty line.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        // When there is no '\n', find gives npos, so the min makes the rest of the text one line.
        const size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return lines;
}

} // namespace

std::string ReaderStateFile(const std::string& folder, const std::string& bookDigest) {
    return folder + "/" + bookDigest + ".state";
}

ReaderState LoadReaderState(const std::string& file) {
    ReaderState state;
    if (!FileExists(file))
        return state;
    const std::string text = ReadFileBytes(file, kLargestState);
    // A key that comes again overwrites the earlier value, except bookmark, which appends each
    // one.
    for (const std::string_view line : Lines(text)) {
        // The split is at the first '=', so a page path that holds '=' survives whole.
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        const std::string_view key = line.substr(0, equals);
        const std::string_view value = line.substr(equals + 1);
        if (key == "page") {
            state.page = std::string(value);
        } else if (key == "scroll") {
            const auto fields = Fields(value, 2);
            state.scrollX = Integer(fields[0]);
            // A scroll value without a tab sets only X and resets Y to 0.
            state.scrollY = fields.size() > 1 ? Integer(fields[1]) : 0;
        } else if (key == "zoom") {
            // Not strtod: the desktop's locale may want a comma.
            double zoom = 0;
            // When no number parses, zoom stays 0 and fails the range test. A parsed "nan" fails
            // it too, so the default 1.0 stays.
            std::from_chars(value.data(), value.data() + value.size(), zoom);
            if (zoom >= 0.25 && zoom <= 5.0)
                state.zoom = zoom;
        } else if (key == "window") {
            const auto fields = Fields(value, 5);
            if (fields.size() == 5) {
                state.x = Integer(fields[0]);
                state.y = Integer(fields[1]);
                // Negative sizes become 0, and width 0 reads as no window kept.
                state.width = std::max(0, Integer(fields[2]));
                state.height = std::max(0, Integer(fields[3]));
                state.maximized = fields[4] == "maximized";
            }
        } else if (key == "panel") {
            const auto fields = Fields(value, 3);
            // "shown" alone is enough to show the panel; part and width change only when all three
            // fields are there.
            state.panelShown = fields[0] == "shown";
            if (fields.size() == 3) {
                state.panelPart = std::string(fields[1]);
                state.panelWidth = std::max(0, Integer(fields[2]));
            }
        } else if (key == "dark") {
            state.darkPages = value == "1";
        } else if (key == "bookmark") {
            const auto fields = Fields(value, 3);
            // Fields are scrollY, page, name, matching the save order below; the name may hold
            // tabs. Braces follow Bookmark's member order: name, page, scrollY.
            if (fields.size() == 3 && !fields[1].empty())
                state.bookmarks.push_back(
                    {std::string(fields[2]), std::string(fields[1]), Integer(fields[0])});
        }
    }
    return state;
}

void SaveReaderState(const std::string& file, const ReaderState& state) {
    std::ostringstream text;
    text << kFirstLine << '\n';
    // Without a page no scroll line is written either, so a load keeps both defaults.
    if (!state.page.empty()) {
        text << "page=" << OneLine(state.page) << '\n';
        text << "scroll=" << state.scrollX << '\t' << state.scrollY << '\n';
    }
    // The stream's default precision is six significant digits: 1.2345678 comes back as 1.23457.
    text << "zoom=" << state.zoom << '\n';
    if (state.width > 0)
        text << "window=" << state.x << '\t' << state.y << '\t' << state.width << '\t'
             << state.height << '\t' << (state.maximized ? "maximized" : "normal") << '\n';
    text << "panel=" << (state.panelShown ? "shown" : "hidden") << '\t' << OneLine(state.panelPart)
         << '\t' << state.panelWidth << '\n';
    text << "dark=" << (state.darkPages ? 1 : 0) << '\n';
    for (const Bookmark& bookmark : state.bookmarks)
        text << "bookmark=" << bookmark.scrollY << '\t' << OneLine(bookmark.page) << '\t'
             << OneLine(bookmark.name) << '\n';
    const std::string bytes = text.str();
    // The text is complete before the file is touched. Commit runs only after a full write; a
    // throw skips it.
    FileReplacement replacement(file);
    if (!WriteAll(replacement.fd(), bytes.data(), bytes.size()))
        throw FileErrorFromErrno("Cannot write file", file);
    replacement.Commit(0600);
}

std::string ExportBookmarks(const std::vector<Bookmark>& bookmarks) {
    // Starts with '#', so ImportBookmarks skips it when reading this text back.
    std::string text = "# Bookmarks: page<TAB>name\n";
    for (const Bookmark& bookmark : bookmarks)
        text += OneLine(bookmark.page) + '\t' + OneLine(bookmark.name) + '\n';
    return text;
}

std::vector<Bookmark> ImportBookmarks(std::string_view text) {
    std::vector<Bookmark> bookmarks;
    for (const std::string_view line : Lines(text)) {
        // The trimmed copy only tests for blank and comment lines: "  # note" is skipped too.
        const std::string trimmed = TrimBlanks(std::string(line));
        if (trimmed.empty() || trimmed[0] == '#')
            continue;
        // Fields come from the untrimmed line and are trimmed one by one. A line with no tab, or
        // an empty name after the tab, names the bookmark by its page: "ch1.html\t" gives name
        // "ch1.html". Imported bookmarks have scroll 0.
        const auto fields = Fields(line, 2);
        const std::string page = TrimBlanks(std::string(fields[0]));
        const std::string name = fields.size() > 1 ? TrimBlanks(std::string(fields[1])) : page;
        if (!page.empty())
            bookmarks.push_back({name.empty() ? page : name, page, 0});
    }
    return bookmarks;
}

} // namespace paginor
