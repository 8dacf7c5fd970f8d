// What kind of file a name stands for, by its extension.
#pragma once

#include <string>
#include <string_view>

namespace paginor {

// The file name's part from its last '.' on (the '.' included) in capitals; empty when the file
// name has no '.'. Dots in folder names do not count.
std::string UpperExtension(std::string_view path);

// A file is shown as a lone image when its upper-case extension contains ".GIF", ".JPG",
// ".JPEG" or ".PNG"; every other file is shown as a page.
bool ShowsAsImage(std::string_view upperExtension);

// The MIME type a book's file is served with. Files of kinds the table does not know are
// pages, as the viewer shows any other file as a page.
std::string MimeTypeOf(std::string_view path);

inline constexpr std::string_view HtmlMimeType = "text/html";

} // namespace paginor
