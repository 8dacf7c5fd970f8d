#include "xauthority.h"

#include <cstdlib>

namespace paginor {
namespace {

constexpr std::string_view kCookieKind = "MIT-MAGIC-COOKIE-1";

// Fields are big-endian whatever the host: the file moves between machines.
class EntryReader {
public:
    explicit EntryReader(std::string_view file) : file_(file) {}

    bool AtEnd() const { return pos_ >= file_.size(); }

    std::optional<uint16_t> Number() {
        if (file_.size() - pos_ < 2)
            return std::nullopt;
        const auto byte = [&](size_t i) {
            return static_cast<unsigned char>(file_[pos_ + i]);
        };
        const uint16_t value = static_cast<uint16_t>(byte(0) << 8 | byte(1));
        pos_ += 2;
        return value;
    }

    std::optional<std::string_view> Field() {
        const std::optional<uint16_t> size = Number();
        if (!size || file_.size() - pos_ < *size)
            return std::nullopt;
        const std::string_view field = file_.substr(pos_, *size);
        pos_ += *size;
        return field;
    }

private:
    std::string_view file_;
    size_t pos_ = 0;
};

} // namespace

std::string XAuthorityFileName() {
    if (const char* file = std::getenv("XAUTHORITY"); file && *file)
        return file;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.Xauthority";
    return {};
}

std::optional<std::string> FindXCookie(std::string_view file, uint16_t family,
                                       std::string_view address, std::string_view display) {
    EntryReader reader(file);
    while (!reader.AtEnd()) {
        const std::optional<uint16_t> entryFamily = reader.Number();
        const std::optional<std::string_view> entryAddress =
            entryFamily ? reader.Field() : std::nullopt;
        const std::optional<std::string_view> entryDisplay =
            entryAddress ? reader.Field() : std::nullopt;
        const std::optional<std::string_view> kind = entryDisplay ? reader.Field() : std::nullopt;
        const std::optional<std::string_view> data = kind ? reader.Field() : std::nullopt;
        if (!data)
            return std::nullopt;
        const bool addressMatches =
            *entryFamily == kXFamilyWild || (*entryFamily == family && *entryAddress == address);
        if (addressMatches && (entryDisplay->empty() || *entryDisplay == display) &&
            *kind == kCookieKind)
            return std::string(*data);
    }
    return std::nullopt;
}

} // namespace paginor
