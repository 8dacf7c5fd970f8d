#include "page_files.h"

#include "files.h"
#include "line_cipher.h"
#include "text.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace paginor {

std::vector<std::string> SplitPageLines(std::string_view bytes, LineEnds ends) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\r' && !(c == '\n' && ends == LineEnds::Any))
            continue;
        lines.emplace_back(bytes.substr(start, i - start));
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < bytes.size())
        lines.emplace_back(bytes.substr(start));
    return lines;
}

std::string FirstPageLine(const std::string& path) {
    const std::string bytes = ReadFileBytes(path);
    const size_t end = bytes.find_first_of("\r\n");
    return bytes.substr(0, end);
}

EncipherResult EncipherPage(std::string_view page, std::string& enciphered) {
    PageEncipherer encipherer;
    encipherer.Look(page);
    const EncipherResult verdict = encipherer.Verdict();
    if (verdict != EncipherResult::Enciphered)
        return verdict;
    std::string out;
    encipherer.Encipher(page, out);
    encipherer.Finish(out);
    enciphered = std::move(out);
    return verdict;
}

namespace {

// The key's shift for each column of a line, as EncipherLine adds it.
struct KeyShifts {
    std::array<unsigned char, CipherKeyText.size()> shift{};
    constexpr KeyShifts() {
        for (size_t i = 0; i < shift.size(); ++i)
            shift[i] =
                static_cast<unsigned char>(static_cast<unsigned char>(CipherKeyText[i]) >> 2);
    }
};
constexpr KeyShifts kKey;

unsigned char Enciphered(unsigned char in, size_t column) {
    return static_cast<unsigned char>(255 - in + kKey.shift[column]);
}

// The key's shifts over and over: a run of a line's bytes from any column takes one stretch of
// it, which a loop of fixed steps enciphers many bytes at a time.
struct RepeatedShifts {
    static constexpr size_t kRepeats = 8;
    std::array<unsigned char, CipherKeyText.size() * kRepeats> shift{};
    constexpr RepeatedShifts() {
        for (size_t i = 0; i < shift.size(); ++i)
            shift[i] = kKey.shift[i % CipherKeyText.size()];
    }
};
constexpr RepeatedShifts kRepeated;

// Enciphers `length` bytes of one line, the first of them in the key's column `key`, into `to`,
// and moves `key` past them. 255 - in + shift is shift + ~in, modulo 256.
void EncipherRun(const char* from, size_t length, size_t& key, char* to) {
    constexpr size_t kStep = 16;
    while (length > 0) {
        const size_t part = std::min(length, kRepeated.shift.size() - key);
        const unsigned char* shift = kRepeated.shift.data() + key;
        const auto one = [&](size_t i) {
            to[i] = static_cast<char>(shift[i] + static_cast<unsigned char>(~from[i]));
        };
        size_t i = 0;
        for (; i + kStep <= part; i += kStep)
            for (size_t k = i; k < i + kStep; ++k)
                one(k);
        for (; i < part; ++i)
            one(i);
        from += part;
        to += part;
        length -= part;
        key = (key + part) % CipherKeyText.size();
    }
}

// Where `c` is next found in [from, end), or `end`.
const char* NextOf(const char* from, const char* end, char c) {
    const void* found = std::memchr(from, c, static_cast<size_t>(end - from));
    return found ? static_cast<const char*>(found) : end;
}

// No byte below this one enciphers to a CR in any column: a piece of such bytes (any ASCII or
// UTF-8 text) cannot damage a line.
constexpr unsigned char LowestDamagingByte() {
    unsigned char lowest = 255;
    for (const unsigned char shift : kKey.shift)
        lowest = std::min(lowest, static_cast<unsigned char>(255 + shift - '\r'));
    return lowest;
}
constexpr unsigned char kLowestDamagingByte = LowestDamagingByte();

} // namespace

bool PageEncipherer::Step(Position& at, char c) {
    if (c == '\n' && at.afterCr) {
        at.afterCr = false;
        return false;
    }
    at.afterCr = c == '\r';
    if (c == '\r' || c == '\n') {
        at.key = 0;
        at.inLine = false;
    } else {
        at.key = at.key + 1 == CipherKeyText.size() ? 0 : at.key + 1;
        at.inLine = true;
    }
    return true;
}

void PageEncipherer::Look(std::string_view piece) {
    if (inFirstLine_) {
        const size_t end = piece.find_first_of("\r\n");
        inFirstLine_ = end == std::string_view::npos;
        // The marker may straddle two pieces: the last bytes of the line so far come along.
        firstLine_.append(piece.substr(0, end));
        marked_ = marked_ || Contains(firstLine_, EncipheredMarker);
        if (firstLine_.size() >= EncipheredMarker.size())
            firstLine_.erase(0, firstLine_.size() - (EncipheredMarker.size() - 1));
    }
    if (std::all_of(piece.begin(), piece.end(),
                    [](char c) { return static_cast<unsigned char>(c) < kLowestDamagingByte; })) {
        Skip(looked_, piece);
        return;
    }
    for (const char c : piece) {
        const size_t key = looked_.key;
        if (Step(looked_, c) && looked_.inLine)
            damaged_ = damaged_ || Enciphered(static_cast<unsigned char>(c), key) == '\r';
    }
}

void PageEncipherer::Skip(Position& at, std::string_view piece) {
    const size_t end = piece.find_last_of("\r\n");
    if (end == std::string_view::npos) {
        if (!piece.empty())
            at = {(at.key + piece.size()) % CipherKeyText.size(), true, false};
        return;
    }
    const size_t rest = piece.size() - end - 1;
    at = {rest % CipherKeyText.size(), rest > 0, rest == 0 && piece[end] == '\r'};
}

EncipherResult PageEncipherer::Verdict() const {
    return marked_    ? EncipherResult::AlreadyEnciphered
           : damaged_ ? EncipherResult::WouldBeDamaged
                      : EncipherResult::Enciphered;
}

void PageEncipherer::Encipher(std::string_view piece, std::string& out) {
    if (!started_)
        out.append(EncipheredHeaderLine).append("\r\n");
    started_ = true;
    // A line's run of bytes at a time: only line ends need Step. Written through a block of
    // its own, since growing `out` first would fill it with bytes only to write them over.
    out.reserve(out.size() + piece.size() + piece.size() / 16);
    char block[1 << 14];
    size_t used = 0;
    const char* at = piece.data();
    const char* const end = at + piece.size();
    const char* nextCr = NextOf(at, end, '\r');
    const char* nextLf = NextOf(at, end, '\n');
    while (at < end) {
        const char* const lineEnd = std::min(nextCr, nextLf);
        if (at < lineEnd) {
            size_t key = enciphered_.key;
            while (at < lineEnd) {
                if (used == sizeof block) {
                    out.append(block, used);
                    used = 0;
                }
                const size_t part =
                    std::min(static_cast<size_t>(lineEnd - at), sizeof block - used);
                EncipherRun(at, part, key, block + used);
                used += part;
                at += part;
            }
            enciphered_ = {key, true, false};
        }
        if (at == end)
            break;
        if (Step(enciphered_, *at)) {
            if (sizeof block - used < 2) {
                out.append(block, used);
                used = 0;
            }
            block[used++] = '\r';
            block[used++] = '\n';
        }
        if (at == nextCr)
            nextCr = NextOf(at + 1, end, '\r');
        else
            nextLf = NextOf(at + 1, end, '\n');
        ++at;
    }
    out.append(block, used);
}

void PageEncipherer::Finish(std::string& out) {
    if (!started_)
        out.append(EncipheredHeaderLine).append("\r\n");
    started_ = true;
    // A last line without a line end is still a line.
    if (enciphered_.inLine)
        out.append("\r\n");
}

bool IsEncipheredPage(const std::string& path) {
    return Contains(FirstPageLine(path), EncipheredMarker);
}

// The word holds no line end, so a line holds it exactly when the whole text does.
bool IsFramesetPage(std::string_view page) {
    return ContainsIgnoringAsciiCase(page, "FRAMESET");
}

std::vector<std::string> ReadPageLines(const std::string& path) {
    const std::string bytes = ReadFileBytes(path);
    // Enciphered files end their lines with CR LF, so the header is the text before the first CR.
    if (bytes.substr(0, bytes.find('\r')) != EncipheredHeaderLine)
        return SplitPageLines(bytes, LineEnds::Any);

    std::vector<std::string> lines = SplitPageLines(bytes, LineEnds::CrOrCrLf);
    lines.erase(lines.begin());
    std::transform(lines.begin(), lines.end(), lines.begin(),
                   [](const std::string& line) { return DecipherLine(line); });
    return lines;
}

} // namespace paginor
