#include "page_text.h"

#include "html_entities.h"
#include "html_tags.h"
#include "text.h"
#include "utf8.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace paginor {

namespace {

// Elements that flow inside a line of text: their tags split no word ("<b>H</b>ello").
// Every other tag, known or not, ends a word.
bool IsInline(std::string_view name) {
    static constexpr std::array<std::string_view, 37> kInline{
        "a",   "abbr", "acronym", "b",    "bdi", "bdo",  "big",   "cite",  "code",   "data",
        "del", "dfn",  "em",      "font", "i",   "ins",  "kbd",   "label", "mark",   "nobr",
        "q",   "rp",   "rt",      "ruby", "s",   "samp", "small", "span",  "strike", "strong",
        "sub", "sup",  "time",    "tt",   "u",   "var",  "wbr"};
    return std::find(kInline.begin(), kInline.end(), name) != kInline.end();
}

// Appends text, entities read and white space folded into single blanks.
class TextWriter {
public:
    explicit TextWriter(std::string& out) : out_(out) {}

    void Break() {
        if (!out_.empty() && out_.back() != ' ')
            out_ += ' ';
    }

    void Append(std::string_view html) {
        for (size_t pos = 0; pos < html.size();) {
            const char c = html[pos];
            if (IsSpace(c)) {
                Break();
                ++pos;
            } else if (c == '&') {
                AppendCharacterReference(html, pos, out_);
            } else if (static_cast<unsigned char>(c) < 0x80) {
                out_ += c;
                ++pos;
            } else {
                AppendUtf8(out_, NextCharacter(html, pos));
            }
        }
    }

    // Without a trailing blank.
    void Finish() {
        if (!out_.empty() && out_.back() == ' ')
            out_.pop_back();
    }

private:
    std::string& out_;
};

// Below this share of the whole text, what is left without the navigation is taken for a page
// that is navigation itself (a table of contents), which keeps its whole text.
constexpr size_t kMainTextShare = 10;

} // namespace

PageText ExtractPageText(std::string_view html) {
    PageText page;
    std::string whole;
    page.body.reserve(html.size() / 2);
    whole.reserve(html.size() / 2);
    TextWriter body(page.body);
    TextWriter all(whole);
    // The navigation element the text is in: its name and how deep its kind is nested there.
    std::string navigation;
    int navigationDepth = 0;
    int linkDepth = 0;
    size_t linkedWhole = 0;
    const auto append = [&](std::string_view text) {
        const size_t before = whole.size();
        all.Append(text);
        if (linkDepth > 0)
            linkedWhole += whole.size() - before;
        if (navigation.empty()) {
            const size_t mainBefore = page.body.size();
            body.Append(text);
            if (linkDepth > 0)
                page.linkedBytes += page.body.size() - mainBefore;
        }
    };
    size_t pos = 0;
    while (pos < html.size()) {
        const size_t open = html.find('<', pos);
        append(html.substr(pos, open == std::string_view::npos ? open : open - pos));
        if (open == std::string_view::npos)
            break;
        if (const size_t close = MarkupDeclarationEnd(html, open);
            close != std::string_view::npos) {
            pos = close;
            continue;
        }
        if (!StartsTag(html, open)) {
            append("<");
            pos = open + 1;
            continue;
        }
        const Tag tag = ReadTag(html, open);
        pos = TagEnd(html, open);
        if (!IsInline(tag.name)) {
            all.Break();
            if (navigation.empty())
                body.Break();
        }
        if (tag.name == "a")
            linkDepth = std::max(0, linkDepth + (tag.closing ? -1 : 1));
        if (!navigation.empty() && tag.name == navigation) {
            navigationDepth += tag.closing ? -1 : 1;
            if (navigationDepth == 0)
                navigation.clear();
        } else if (navigation.empty() && !tag.closing && !IsVoid(tag.name) &&
                   html[pos - 2] != '/' && IsNavigation(tag, html.substr(open, pos - open))) {
            navigation = tag.name;
            navigationDepth = 1;
        }
        if (tag.closing)
            continue;
        if (tag.name == "title" || tag.name == "textarea" || IsHiddenRawText(tag.name)) {
            const size_t end = EndTagStart(html, pos, tag.name);
            if (tag.name == "textarea") {
                append(html.substr(pos, end - pos));
            } else if (tag.name == "title" && page.title.empty()) {
                TextWriter title(page.title);
                title.Append(html.substr(pos, end - pos));
                page.title = TrimBlanks(page.title);
            }
            pos = end;
        }
    }
    body.Finish();
    all.Finish();
    if (page.body.size() * kMainTextShare < whole.size()) {
        page.body = std::move(whole);
        page.linkedBytes = linkedWhole;
    }
    // A blank a link ended with may be the one the text lost at its end.
    page.linkedBytes = std::min(page.linkedBytes, page.body.size());
    return page;
}

} // namespace paginor
