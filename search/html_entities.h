// Character references of HTML text: &amp;, &eacute;, &#233;, &#xE9;.
#pragma once

#include <string>
#include <string_view>

namespace paginor {

// `html[pos]` is '&'. Appends, in UTF-8, the character the reference there stands for and moves
// `pos` past it, as browsers read it: numeric references with or without ';', the named
// references of HTML 4 with ';', and the Latin-1 ones also without. A '&' that starts no
// reference is appended as it stands.
void AppendCharacterReference(std::string_view html, size_t& pos, std::string& out);

} // namespace paginor
