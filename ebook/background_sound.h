// The background sound a page asks for. Books of this kind write it as <bgsound src=...>, a tag
// the page display itself ignores, so the viewer finds it in the document as it passes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace paginor {

// The src of the page's last <bgsound> tag (any letter case; quoted with " or ', or bare), as
// written; tags inside comments do not count. Nothing when the page asks for no sound.
std::optional<std::string> BackgroundSoundSource(std::string_view html);

} // namespace paginor
