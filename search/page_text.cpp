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

// Elements whose content is no text of the page, read up to their end tag without looking
// for tags inside.
bool IsHiddenRawText(std::string_view name) {
    return name == "script" || name == "style" || name == "noscript" || name == "template" ||
           name == "xmp" || name == "iframe" || name == "noembed" || name == "noframes";
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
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

} // namespace

PageText ExtractPageText(std::string_view html) {
    PageText page;
    page.body.reserve(html.size() / 2);
    TextWriter body(page.body);
    size_t pos = 0;
    while (pos < html.size()) {
        const size_t open = html.find('<', pos);
        body.Append(html.substr(pos, open == std::string_view::npos ? open : open - pos));
        if (open == std::string_view::npos)
            break;
        if (const size_t close = MarkupDeclarationEnd(html, open);
            close != std::string_view::npos) {
            pos = close;
            continue;
        }
        if (!StartsTag(html, open)) {
            body.Append("<");
            pos = open + 1;
            continue;
        }
        const Tag tag = ReadTag(html, open);
        pos = TagEnd(html, open);
        if (!IsInline(tag.name))
            body.Break();
        if (tag.closing)
            continue;
        if (tag.name == "title" || tag.name == "textarea" || IsHiddenRawText(tag.name)) {
            const size_t end = EndTagStart(html, pos, tag.name);
            if (tag.name == "textarea") {
                body.Append(html.substr(pos, end - pos));
            } else if (tag.name == "title" && page.title.empty()) {
                TextWriter title(page.title);
                title.Append(html.substr(pos, end - pos));
                page.title = TrimBlanks(page.title);
            }
            pos = end;
        }
    }
    body.Finish();
    return page;
}

} // namespace paginor
