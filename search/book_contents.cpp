/*
 * Builds a book's table of contents from its pages' HTML, or from its page list when no page gives
 * one. LinksOfPage scans a page tag by tag, tracking how deep it is in lists and whether it is
 * inside a navigation part. It keeps each link whose target resolves to a file of the book and
 * whose text has a letter or digit. ContentsFromPages tries the author's contents page, then the
 * start page, with it. ContentsByFolder instead lays indexed pages out under folder headings, and
 * EntryOfPage finds the entry that matches the page on display.
 */
#include "book_contents.h"

#include "html_entities.h"
#include "html_tags.h"
#include "text.h"
#include "text_folding.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace paginor {

namespace {

// Fewer links than this make no table of contents.
constexpr size_t kFewestEntries = 3;

bool IsList(std::string_view name) {
    return name == "ul" || name == "ol" || name == "dl";
}

// The text of a link as the reader sees it: references read, white space one blank.
std::string LinkText(std::string_view html) {
    std::string text;
    bool inTag = false;
    for (size_t pos = 0; pos < html.size();) {
        const char c = html[pos];
        if (inTag) {
            inTag = c != '>';
            ++pos;
        } else if (c == '<') {
            inTag = true;
            ++pos;
        } else if (IsSpace(c)) {
            if (!text.empty() && text.back() != ' ')
                text += ' ';
            ++pos;
        } else if (c == '&') {
            // This branch does not move pos itself, so AppendCharacterReference is relied on to
            // move it past the reference.
            AppendCharacterReference(html, pos, text);
        } else {
            text += c;
            ++pos;
        }
    }
    return TrimBlanks(text);
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

std::string PercentDecoded(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Only a '%' followed by two hex digits is decoded, so "a%20b" gives "a b" while "100%" or
        // "%zz" stay as written.
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
            HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// "a/./b/../c" as "a/c"; a leading '/' stays.
std::string NormalPath(const std::string& path) {
    std::vector<std::string> parts;
    size_t pos = 0;
    // The loop runs until pos passes the end so that the part after the last '/' is read. Empty
    // and "." parts drop out, and ".." removes the part before it, or nothing at the top, so
    // "../a" gives "a" and a trailing '/' is lost.
    while (pos <= path.size()) {
        const size_t slash = std::min(path.find('/', pos), path.size());
        const std::string part = path.substr(pos, slash - pos);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        pos = slash + 1;
    }
    std::string normal = !path.empty() && path[0] == '/' ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i)
        normal += (i > 0 ? "/" : "") + parts[i];
    return normal;
}

// The link's target in the book, resolved against the page; nothing for an address outside
// it or a script.
std::optional<std::string> Target(std::string_view href, const std::string& pagePath) {
    std::string link = TrimBlanks(href);
    // Character references are read first, so "a&amp;b.html" names the file "a&b.html".
    std::string decoded;
    for (size_t pos = 0; pos < link.size();)
        if (link[pos] == '&')
            AppendCharacterReference(link, pos, decoded);
        else
            decoded += link[pos++];
    link = decoded;
    const size_t colon = link.find(':');
    // A ':' before any '/', '?' or '#' marks a scheme such as "mailto:" and gives nothing, while
    // "a/b:c.html" is still a path; a link starting with "//" names another host and is left out
    // too.
    if (link.empty() || (colon != std::string::npos && colon < link.find_first_of("/?#")))
        return std::nullopt;
    if (link.rfind("//", 0) == 0)
        return std::nullopt;
    const size_t hash = link.find('#');
    const std::string fragment = hash == std::string::npos ? "" : link.substr(hash);
    // The file part ends at the query or the fragment; a bare "#intro" or "?x" stays on this page
    // and keeps its fragment.
    std::string file = link.substr(0, std::min(link.find_first_of("?#"), link.size()));
    if (file.empty())
        return pagePath + fragment;
    file = PercentDecoded(file);
    // Only the file part is percent-decoded. It resolves against the page's folder, which is empty
    // when the page path has no '/': "text/ch1/a.html" with "../img/b%20c.html#x" gives
    // "text/img/b c.html#x".
    const std::string folder = pagePath.substr(0, pagePath.rfind('/') + 1);
    return NormalPath(file[0] == '/' ? file : folder + file) + fragment;
}

bool HasLetterOrDigit(const std::string& text) {
    return WordReader(text).Next();
}

// Depths counted from the outermost list the entries lie in.
void FromZero(std::vector<ContentsEntry>& entries) {
    // With no entries the loop does not run and nothing changes; links found at list depths 2 and
    // 3 end up at 0 and 1.
    int least = INT32_MAX;
    for (const ContentsEntry& entry : entries)
        least = std::min(least, entry.depth);
    for (ContentsEntry& entry : entries)
        entry.depth -= least;
}

} // namespace

PageLinks LinksOfPage(std::string_view html, const std::string& pagePath) {
    std::vector<ContentsEntry> main;
    // Each navigation part's links.
    std::vector<std::vector<ContentsEntry>> parts;
    std::string navigation;
    int navigationDepth = 0;
    // Counts the ul, ol and dl tags open at the current point, kept at 0 or above when closing
    // tags are stray.
    int listDepth = 0;
    size_t pos = 0;
    while (pos < html.size()) {
        const size_t open = html.find('<', pos);
        if (open == std::string_view::npos)
            break;
        // A markup declaration is skipped to its end, so a link inside it is not taken.
        if (const size_t close = MarkupDeclarationEnd(html, open);
            close != std::string_view::npos) {
            pos = close;
            continue;
        }
        if (!StartsTag(html, open)) {
            pos = open + 1;
            continue;
        }
        const Tag tag = ReadTag(html, open);
        pos = TagEnd(html, open);
        const std::string_view tagText = html.substr(open, pos - open);
        if (IsList(tag.name))
            listDepth = std::max(0, listDepth + (tag.closing ? -1 : 1));
        // Inside a navigation part only tags with its name change its depth, so nested elements of
        // that name do not end it early. A new part starts only at an opening tag that is not void
        // and not written as "<x/>" (pos - 2 is the byte before '>'), since such a tag has no end
        // to wait for.
        if (!navigation.empty() && tag.name == navigation) {
            navigationDepth += tag.closing ? -1 : 1;
            if (navigationDepth == 0)
                navigation.clear();
        } else if (navigation.empty() && !tag.closing && !IsVoid(tag.name) &&
                   html[pos - 2] != '/' && IsNavigation(tag, tagText)) {
            navigation = tag.name;
            navigationDepth = 1;
            parts.emplace_back();
        }
        if (tag.closing)
            continue;
        if (IsHiddenRawText(tag.name) || tag.name == "title") {
            pos = EndTagStart(html, pos, tag.name);
            continue;
        }
        if (tag.name != "a")
            continue;
        const std::string href = AttributeValue(tagText, "href");
        // pos moves to the link's end tag, so the link's text is not scanned for tags a second
        // time.
        const size_t end = EndTagStart(html, pos, "a");
        const std::string title = LinkText(html.substr(pos, end - pos));
        pos = end;
        const std::optional<std::string> target = Target(href, pagePath);
        if (href.empty() || !target || !HasLetterOrDigit(title))
            continue;
        (navigation.empty() ? main : parts.back()).push_back({title, *target, listDepth});
    }
    PageLinks links;
    // The navigation part with the most links wins, the first one on a tie, when it has at least
    // kFewestEntries links and no fewer than the rest of the page: 5 in a navigation part beat 4
    // elsewhere, but 2 never do. Otherwise the rest of the page is taken, however few links it
    // has.
    const auto richest =
        std::max_element(parts.begin(), parts.end(),
                         [](const auto& a, const auto& b) { return a.size() < b.size(); });
    if (richest != parts.end() && richest->size() >= kFewestEntries &&
        richest->size() >= main.size()) {
        links.fromNavigation = true;
        links.entries = std::move(*richest);
    } else {
        links.entries = std::move(main);
    }
    FromZero(links.entries);
    return links;
}

BookContents ContentsFromPages(const std::optional<ContentsPage>& authorPage,
                               const std::optional<ContentsPage>& startPage) {
    BookContents contents;
    if (authorPage) {
        contents.entries = LinksOfPage(authorPage->html, authorPage->path).entries;
        if (!contents.entries.empty()) {
            contents.source = ContentsSource::AuthorPage;
            return contents;
        }
    }
    if (startPage) {
        PageLinks links = LinksOfPage(startPage->html, startPage->path);
        if (!links.entries.empty()) {
            contents.source = links.fromNavigation ? ContentsSource::StartPageNavigation
                                                   : ContentsSource::StartPageLinks;
            contents.entries = std::move(links.entries);
        }
    }
    return contents;
}

BookContents ContentsByFolder(const std::vector<IndexedPage>& pages,
                              const std::string& bookFolder) {
    // The trailing '/' keeps "book" from matching "bookmarks/a.html" as a prefix.
    std::string root = bookFolder;
    if (!root.empty() && root.back() != '/')
        root += '/';
    // By folder, then by name; pages outside the book's folder by their whole path.
    std::map<std::string, const IndexedPage*> byPath;
    // std::map orders the keys bytewise, so keys with the same folder prefix are adjacent; when a
    // key is already present, emplace keeps the first page.
    for (const IndexedPage& page : pages)
        byPath.emplace(page.path.rfind(root, 0) == 0 ? page.path.substr(root.size()) : page.path,
                       &page);
    BookContents contents;
    std::vector<std::string> open; // the folders whose headings came last
    for (const auto& [relative, page] : byPath) {
        std::vector<std::string> folders;
        // Every '/'-separated part except the last, which is the file name, is a folder; empty
        // parts such as the one in "a//b" are skipped.
        for (size_t pos = 0, slash; (slash = relative.find('/', pos)) != std::string::npos;
             pos = slash + 1)
            if (slash > pos)
                folders.push_back(relative.substr(pos, slash - pos));
        // Headings are written only for folders past the part shared with the previous page's
        // folders, each at its own level: after "a/b/x.html", "a/c/y.html" adds heading "c" at 1
        // and the page at 2, and does not repeat "a".
        size_t same = 0;
        while (same < open.size() && same < folders.size() && open[same] == folders[same])
            ++same;
        for (size_t i = same; i < folders.size(); ++i)
            contents.entries.push_back({folders[i], "", static_cast<int>(i)});
        open = folders;
        contents.entries.push_back({page->title.empty() ? FilePart(page->path) : page->title,
                                    page->path, static_cast<int>(folders.size())});
    }
    return contents;
}

std::optional<size_t> EntryOfPage(const std::vector<ContentsEntry>& entries,
                                  const std::string& page) {
    // An exact match of page and fragment returns at once. Otherwise the first entry for the same
    // file is kept, and headings with an empty target are skipped: with "c.html#a" and "c.html#b",
    // page "c.html#z" gives 0.
    const std::string file = page.substr(0, page.find('#'));
    std::optional<size_t> first;
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string& target = entries[i].target;
        if (target == page)
            return i;
        if (!first && !target.empty() && target.substr(0, target.find('#')) == file)
            first = i;
    }
    return first;
}

} // namespace paginor
