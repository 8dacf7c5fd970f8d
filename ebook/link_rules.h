// What the viewer does with a clicked link, and with a page's request for a sound.
#pragma once

#include <string>
#include <string_view>

namespace paginor {

enum class LinkAction {
    OpenAddress, // a mail, web or FTP address: handed to the desktop as it stands
    OpenFile,    // a file that is not a page (picture, sound, document, folder): the desktop
    Follow,      // a page or an anchor: shown in its target frame
};

// Mail, web ("http://" and "https://") and FTP addresses anywhere in the link go to the
// desktop; so does a link without '#' whose extension (from its last '.' on, unless a '\' or
// ':' follows it) is not part of ".htm.html.txt"; everything else stays in the viewer.
LinkAction ClassifyLink(std::string_view url);

// Web addresses stay as they are; otherwise every '\' becomes '/' and the first doubled
// separator collapses (only that one).
std::string LinkToPath(std::string_view text);

// A background sound the viewer plays: the source names a MIDI or WAV file.
bool IsSoundSource(std::string_view source);

} // namespace paginor
