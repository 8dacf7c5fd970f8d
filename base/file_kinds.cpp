/*
 * Classifies book files by the upper-case extension of their file name: one function cuts that
 * extension, another matches it against image extensions, and the MIME lookup compares it with a
 * fixed table.
 */
#include "file_kinds.h"

#include "text.h"

#include <array>
#include <utility>

namespace paginor {

std::string UpperExtension(std::string_view path) {
    const std::string name = FilePart(path);
    const size_t dot = name.rfind('.');
    // Example: "pages/Intro.Html" gives ".HTML", while "v1.0/readme" gives an empty string since
    // its only dot lies in the folder.
    return dot == std::string::npos ? std::string() : UpperAscii(name.substr(dot));
}

bool ShowsAsImage(std::string_view upperExtension) {
    for (std::string_view image : {".GIF", ".JPG", ".JPEG", ".PNG"})
        if (Contains(upperExtension, image))
            return true;
    return false;
}

std::string MimeTypeOf(std::string_view path) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 26> kTypes{{
        {".HTM", HtmlMimeType},   {".HTML", HtmlMimeType},     {".TXT", "text/plain"},
        {".CSS", "text/css"},     {".JS", "text/javascript"},  {".JSON", "application/json"},
        {".XML", "text/xml"},     {".GIF", "image/gif"},       {".JPG", "image/jpeg"},
        {".JPEG", "image/jpeg"},  {".PNG", "image/png"},       {".BMP", "image/bmp"},
        {".ICO", "image/x-icon"}, {".SVG", "image/svg+xml"},   {".WEBP", "image/webp"},
        {".WAV", "audio/wav"},    {".MID", "audio/midi"},      {".MIDI", "audio/midi"},
        {".RMI", "audio/midi"},   {".MP3", "audio/mpeg"},      {".OGG", "audio/ogg"},
        {".AU", "audio/basic"},   {".TTF", "font/ttf"},        {".WOFF", "font/woff"},
        {".WOFF2", "font/woff2"}, {".PDF", "application/pdf"},
    }};
    const std::string extension = UpperExtension(path);
    // An exact match on the whole extension, already in capitals: "Logo.png" gives ".PNG", which
    // finds image/png.
    for (const auto& [known, type] : kTypes)
        if (extension == known)
            return std::string(type);
    // An unknown or missing extension falls back to a page.
    return std::string(HtmlMimeType);
}

} // namespace paginor
