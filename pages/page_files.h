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

// EncipherPage for a page given in pieces, so that a page of any size is enciphered in little
// memory: Look at every piece, then, when the verdict is Enciphered, Encipher every piece again
// in order and Finish.
class PageEncipherer {
public:
    void Look(std::string_view piece);
    EncipherResult Verdict() const;
    // Each appends to `out`.
    void Encipher(std::string_view piece, std::string& out);
    void Finish(std::string& out);

private:
    // Where the next byte stands in its line: `key` is its place in the key, `inLine` says
    // that bytes came since the last line end, `afterCr` that the last byte was a CR, whose LF
    // belongs to the same line end.
    struct Position {
        size_t key = 0;
        bool inLine = false;
        bool afterCr = false;
    };
    // Moves past a line end, or past a byte of a line; false for the LF of a CR LF.
    static bool Step(Position& at, char c);
    // Moves past every byte of the piece, as Step one at a time.
    static void Skip(Position& at, std::string_view piece);

    std::string firstLine_; // its last bytes, as many as the marker has but one
    bool inFirstLine_ = true;
    bool marked_ = false;
    bool damaged_ = false;
    Position looked_;
    Position enciphered_;
    bool started_ = false;
};

// The first line holds the marker anywhere.
bool IsEncipheredPage(const std::string& path);

// Some line of the page holds "FRAMESET" in any letter case.
bool IsFramesetPage(std::string_view page);

// The lines a page shows: for an enciphered page (whose first line is exactly the header
// line) every further line deciphered, for a plain page every line as it stands.
std::vector<std::string> ReadPageLines(const std::string& path);

} // namespace paginor
