// A read-only profile file with the rules of the system's private-profile reader: section and
// key names without regard to case, the first occurrence wins, blanks and one pair of quotes
// removed from values, at most 1023 characters. The file is read once into an index, so that
// reading every key takes time in proportion to the file.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace paginor {

class ProfileFile {
public:
    // A missing or unreadable file reads as empty: every read gives its default.
    explicit ProfileFile(const std::string& fileName);

    // A key present with nothing after '=' gives the empty text, not the default.
    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) const;

    // Decimal with an optional sign, or hexadecimal after "0x" (more than two characters) or
    // "$"; anything that is not wholly such a number, the empty text included, gives the
    // default.
    int32_t ReadInteger(const std::string& section, const std::string& key,
                        int32_t defaultValue) const;

private:
    // Values by upper-case section and key name: the first section of a name, the first
    // occurrence of a key in it.
    std::map<std::string, std::map<std::string, std::string>> sections_;
};

} // namespace paginor
