#include "page_references.h"

#include "html_entities.h"
#include "html_tags.h"
#include "text.h"
#include "utf8.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace paginor {

namespace {

bool IsCssSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool IsNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

// Reads a style sheet's tokens only as far as addresses need: comments and strings are passed
// over whole, so that neither is taken for a url().
class StyleScanner {
public:
    StyleScanner(std::string_view css, int line, PageReferences& found)
        : css_(css), line_(line), found_(found) {}

    void Scan() {
        bool afterImport = false;
        while (pos_ < css_.size()) {
            const char c = css_[pos_];
            if (c == '/' && Next() == '*') {
                SkipComment();
            } else if (c == '"' || c == '\'') {
                const int line = line_;
                std::string text = ReadString();
                if (afterImport)
                    Add(std::move(text), line);
                afterImport = false;
            } else if (c == '@' && ContainsIgnoringAsciiCase(css_.substr(pos_ + 1, 6), "import") &&
                       !IsNameCharacter(At(pos_ + 7))) {
                pos_ += 7;
                afterImport = true;
            } else if ((c == 'u' || c == 'U') && (pos_ == 0 || !IsNameCharacter(css_[pos_ - 1])) &&
                       EqualIgnoringAsciiCase(css_.substr(pos_, 4), "url(")) {
                pos_ += 4;
                ReadUrl();
                afterImport = false;
            } else {
                if (c == ';' || c == '{' || c == '}')
                    afterImport = false;
                Step();
            }
        }
    }

private:
    char At(size_t pos) const { return pos < css_.size() ? css_[pos] : '\0'; }
    char Next() const { return At(pos_ + 1); }

    void Step() {
        if (css_[pos_] == '\n')
            ++line_;
        ++pos_;
    }

    void SkipComment() {
        pos_ += 2;
        while (pos_ < css_.size() && !(css_[pos_] == '*' && Next() == '/'))
            Step();
        pos_ = std::min(css_.size(), pos_ + 2);
    }

    void SkipSpace() {
        while (pos_ < css_.size() && IsCssSpace(css_[pos_]))
            Step();
    }

    // After a backslash: the character it stands for, appended.
    void ReadEscape(std::string& text) {
        if (pos_ >= css_.size())
            return;
        if (HexDigitValue(css_[pos_]) < 0) {
            if (css_[pos_] != '\n')
                text += css_[pos_];
            Step();
            return;
        }
        char32_t code = 0;
        for (int i = 0; i < 6 && pos_ < css_.size() && HexDigitValue(css_[pos_]) >= 0; ++i, ++pos_)
            code = code * 16 + static_cast<char32_t>(HexDigitValue(css_[pos_]));
        if (pos_ < css_.size() && IsCssSpace(css_[pos_]))
            Step();
        AppendUtf8(text, code);
    }

    std::string ReadString() {
        const char quote = css_[pos_++];
        std::string text;
        while (pos_ < css_.size() && css_[pos_] != quote && css_[pos_] != '\n') {
            if (css_[pos_] == '\\') {
                ++pos_;
                ReadEscape(text);
            } else {
                text += css_[pos_++];
            }
        }
        if (pos_ < css_.size() && css_[pos_] == quote)
            ++pos_;
        return text;
    }

    void ReadUrl() {
        SkipSpace();
        const int line = line_;
        std::string text;
        if (pos_ < css_.size() && (css_[pos_] == '"' || css_[pos_] == '\'')) {
            text = ReadString();
        } else {
            while (pos_ < css_.size() && css_[pos_] != ')' && !IsCssSpace(css_[pos_])) {
                if (css_[pos_] == '\\') {
                    ++pos_;
                    ReadEscape(text);
                } else {
                    text += css_[pos_++];
                }
            }
        }
        SkipSpace();
        if (pos_ < css_.size() && css_[pos_] == ')')
            ++pos_;
        Add(std::move(text), line);
    }

    void Add(std::string target, int line) {
        if (target.empty())
            return;
        found_.readValues.push_back(std::move(target));
        found_.references.push_back({found_.readValues.back(), line});
    }

    std::string_view css_;
    size_t pos_ = 0;
    int line_;
    PageReferences& found_;
};

bool IsHtmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// "a.png 1x, b.png 2x": the addresses of the candidates.
void AddSourceSet(std::string_view set, int line, std::vector<Reference>& out) {
    size_t pos = 0;
    while (pos < set.size()) {
        while (pos < set.size() && (IsHtmlSpace(set[pos]) || set[pos] == ','))
            ++pos;
        const size_t start = pos;
        while (pos < set.size() && !IsHtmlSpace(set[pos]))
            ++pos;
        std::string_view url = set.substr(start, pos - start);
        bool ended = false; // a comma closes the candidate without descriptors
        while (!url.empty() && url.back() == ',') {
            url.remove_suffix(1);
            ended = true;
        }
        if (!url.empty())
            out.push_back({url, line});
        if (!ended) {
            // The descriptors, up to the comma outside parentheses that ends them.
            int depth = 0;
            while (pos < set.size() && (set[pos] != ',' || depth > 0)) {
                depth += set[pos] == '(' ? 1 : set[pos] == ')' ? -1 : 0;
                ++pos;
            }
        }
    }
}

// "5; url=next.html": the address a refresh goes to.
void AddRefresh(std::string_view content, int line, std::vector<Reference>& out) {
    const std::string lower = LowerAscii(content);
    const size_t url = lower.find("url");
    if (url == std::string::npos)
        return;
    size_t pos = url + 3;
    while (pos < content.size() && IsHtmlSpace(content[pos]))
        ++pos;
    if (pos >= content.size() || content[pos] != '=')
        return;
    ++pos;
    while (pos < content.size() && IsHtmlSpace(content[pos]))
        ++pos;
    std::string_view target = content.substr(pos);
    if (!target.empty() && (target.front() == '"' || target.front() == '\'')) {
        const char quote = target.front();
        target.remove_prefix(1);
        target = target.substr(0, target.find(quote));
    }
    while (!target.empty() && IsHtmlSpace(target.back()))
        target.remove_suffix(1);
    if (!target.empty())
        out.push_back({target, line});
}

// The first letters of the attributes that refer or name places, but "content".
constexpr std::array<bool, 256> kReferenceNameStarts = [] {
    std::array<bool, 256> starts{};
    for (const char c : std::string_view("hsbdpin"))
        starts[static_cast<unsigned char>(c)] = true;
    return starts;
}();

// Counts the lines up to each position asked for, in increasing order, each byte once.
class LineCounter {
public:
    explicit LineCounter(std::string_view html) : html_(html) {}

    // memchr leaps over the long stretches between line ends that a byte-wise count steps through.
    int At(size_t pos) {
        if (pos > counted_) {
            const char* end = html_.data() + pos;
            for (const char* at = html_.data() + counted_;
                 (at = static_cast<const char*>(std::memchr(at, '\n', end - at))) != nullptr; ++at)
                ++line_;
            counted_ = pos;
        }
        return line_;
    }

private:
    std::string_view html_;
    size_t counted_ = 0;
    int line_ = 1;
};

// An attribute's value as the browser reads it: character references read, into `found` when
// there are any.
std::string_view AttributeValue(std::string_view value, PageReferences& found) {
    if (value.find('&') == std::string_view::npos)
        return value;
    std::string& out = found.readValues.emplace_back();
    for (size_t pos = 0; pos < value.size();) {
        if (value[pos] == '&')
            AppendCharacterReference(value, pos, out);
        else
            out += value[pos++];
    }
    return out;
}

// Elements whose content is read up to their end tag without looking for tags inside. Most
// tags are short and none of these: the length says so before any comparison.
bool IsRawText(std::string_view name) {
    if (name.size() < 3)
        return false;
    return name == "script" || name == "style" || name == "textarea" || name == "title" ||
           name == "xmp" || name == "noembed" || name == "noframes" || name == "iframe";
}

// TagEnd for the end tag at `open`: nearly every one is "</name>", whose end needs no look for
// quotes.
size_t EndTagEnd(std::string_view html, size_t open) {
    size_t at = open + 2;
    while (at < html.size() && IsAsciiLetterOrDigit(html[at]))
        ++at;
    return at < html.size() && html[at] == '>' ? at + 1 : TagEnd(html, open);
}

// Returns the tag's end.
size_t ReadTagReferences(std::string_view html, std::string_view tag, size_t open, size_t nameEnd,
                         LineCounter& lines, PageReferences& found) {
    std::vector<Reference>& out = found.references;
    const bool base = tag == "base";
    const bool named = tag == "a" || tag == "map";
    const bool object = tag == "object";
    const bool meta = tag == "meta";
    bool refresh = false;
    std::string_view content;
    int line = 0;
    const size_t end = ForEachAttributeToTagEnd(
        html, open, nameEnd, [&](std::string_view name, std::string_view raw) {
            // Only these names matter; "class" and the like go by after a look at their first byte.
            if (name.size() < 2 || name.size() > 10 ||
                !kReferenceNameStarts[static_cast<unsigned char>(name[0])]) {
                if (!(meta && (name == "content" || name == "http-equiv")))
                    return;
            }
            if (line == 0)
                line = lines.At(open);
            if (name == "href") {
                if (!base)
                    out.push_back({AttributeValue(raw, found), line});
                else if (found.base.empty())
                    found.base = TrimBlanks(AttributeValue(raw, found));
            } else if (name == "src" || name == "background" || name == "poster" ||
                       (object && name == "data")) {
                out.push_back({AttributeValue(raw, found), line});
            } else if (name == "srcset") {
                AddSourceSet(AttributeValue(raw, found), line, out);
            } else if (name == "style") {
                ReadStyleReferences(AttributeValue(raw, found), line, found);
            } else if (name == "id" || (named && name == "name")) {
                found.anchors.push_back(AttributeValue(raw, found));
            } else if (meta && name == "http-equiv") {
                refresh = EqualIgnoringAsciiCase(raw, "refresh");
            } else if (meta && name == "content") {
                content = AttributeValue(raw, found);
            }
        });
    if (refresh)
        AddRefresh(content, line, out);
    return end;
}

} // namespace

void PageReferences::Clear() {
    references.clear();
    anchors.clear();
    base.clear();
    readValues.clear();
}

void ReadPageReferences(std::string_view html, PageReferences& found) {
    found.Clear();
    LineCounter lines(html);
    size_t pos = 0;
    while (pos < html.size()) {
        const size_t open = html.find('<', pos);
        if (open == std::string_view::npos)
            break;
        // Most tags are start tags: told by their first letter before anything else is asked.
        const char next = open + 1 < html.size() ? html[open + 1] : '\0';
        if (!IsAsciiLetter(next)) {
            if (next == '!' || next == '?')
                pos = MarkupDeclarationEnd(html, open);
            else if (StartsTag(html, open)) // an end tag refers to nothing
                pos = EndTagEnd(html, open);
            else
                pos = open + 1;
            continue;
        }
        const std::string_view written = TagNameAt(html, open);
        const size_t nameEnd = static_cast<size_t>(written.data() - html.data()) + written.size();
        // The names that matter are short: a longer one is left as it is, matching none.
        char lower[16];
        std::string_view name = written;
        if (written.size() <= sizeof lower) {
            for (size_t i = 0; i < written.size(); ++i)
                lower[i] = html_tags_detail::LowerAsciiLetter(written[i]);
            name = std::string_view(lower, written.size());
        }
        pos = ReadTagReferences(html, name, open, nameEnd, lines, found);
        if (IsRawText(name)) {
            const size_t end = EndTagStart(html, pos, name);
            if (name == "style")
                ReadStyleReferences(html.substr(pos, end - pos), lines.At(pos), found);
            pos = end;
        }
    }
}

void ReadStyleReferences(std::string_view css, int firstLine, PageReferences& found) {
    StyleScanner(css, firstLine, found).Scan();
}

} // namespace paginor
