// Page files: how pages split into lines, and enciphered pages (a header line followed by
// the page's lines, each enciphered by itself).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace paginor {

inline constexpr std::string_view EncipheredHeaderLine = "THIS FILE IS {~ENCRYPTED~}";
inline constexpr std::string_view EncipheredMarker = "~ENCRYPTED~";

enum class LineEnds {
    // Enciphered files: CR or CR LF end a line, an LF elsewhere is an ordinary byte.
    CrOrCrLf,
    // Plain pages: CR, CR LF or a lone LF end a line, so that LF-only pages keep their lines.
    Any,
};

// A last line without a line end is still a line; an empty text has no lines.
std::vector<std::string> SplitPageLines(std::string_view bytes, LineEnds ends);

// The first line of a plain page (under LineEnds::Any), or empty for an empty file.
std::string FirstPageLine(const std::string& path);

enum class EncipherResult {
    Enciphered,
    // The first line already holds the marker; nothing was enciphered.
    AlreadyEnciphered,
    // A byte would encipher to a CR and split its line; nothing was enciphered.
    WouldBeDamaged,
};

// Puts into `enciphered` the header line and every line of the page enciphered, each followed
// by CR LF.
EncipherResult EncipherPage(std::string_view page, std::string& enciphered);

// The first line holds the marker anywhere.
bool IsEncipheredPage(const std::string& path);

// Some line of the page holds "FRAMESET" in any letter case.
bool IsFramesetPage(std::string_view page);

// The lines a page shows: for an enciphered page (whose first line is exactly the header
// line) every further line deciphered, for a plain page every line as it stands.
std::vector<std::string> ReadPageLines(const std::string& path);

} // namespace paginor
