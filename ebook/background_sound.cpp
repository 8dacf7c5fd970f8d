#include "background_sound.h"

#include "text.h"

#include <cctype>

namespace paginor {

namespace {

bool IsSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// The value of the attribute `name` inside one tag's text (between its name and its '>').
std::optional<std::string> Attribute(std::string_view tag, std::string_view name) {
    const std::string low = LowerAscii(tag);
    size_t at = 0;
    while ((at = low.find(name, at)) != std::string::npos) {
        const bool starts = at > 0 && IsSpace(low[at - 1]);
        size_t pos = at + name.size();
        at = pos;
        while (pos < low.size() && IsSpace(low[pos]))
            ++pos;
        if (!starts || pos >= low.size() || low[pos] != '=')
            continue;
        ++pos;
        while (pos < low.size() && IsSpace(low[pos]))
            ++pos;
        if (pos < tag.size() && (tag[pos] == '"' || tag[pos] == '\'')) {
            const size_t close = tag.find(tag[pos], pos + 1);
            const size_t end = close == std::string_view::npos ? tag.size() : close;
            return std::string(tag.substr(pos + 1, end - pos - 1));
        }
        size_t end = pos;
        while (end < tag.size() && !IsSpace(tag[end]))
            ++end;
        return std::string(tag.substr(pos, end - pos));
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> BackgroundSoundSource(std::string_view html) {
    constexpr std::string_view kTag = "<bgsound";
    std::optional<std::string> source;
    size_t at = 0;
    while ((at = html.find('<', at)) != std::string_view::npos) {
        if (html.substr(at, 4) == "<!--") {
            const size_t close = html.find("-->", at + 4);
            if (close == std::string_view::npos)
                break;
            at = close + 3;
            continue;
        }
        const size_t end = html.find('>', at);
        const std::string_view tag =
            html.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        const size_t after = kTag.size();
        if (EqualIgnoringAsciiCase(tag.substr(0, after), kTag) &&
            (tag.size() == after || IsSpace(tag[after]) || tag[after] == '/'))
            if (std::optional<std::string> src = Attribute(tag.substr(after), "src"))
                source = src;
        if (end == std::string_view::npos)
            break;
        at = end + 1;
    }
    return source;
}

} // namespace paginor
