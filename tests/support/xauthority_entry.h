// One entry of an X authority file, as xauth writes it: big-endian lengths before each field.
#pragma once

#include <cstdint>
#include <string>

namespace paginor::test {

inline std::string XAuthorityEntry(uint16_t family, const std::string& address,
                                   const std::string& display, const std::string& kind,
                                   const std::string& data) {
    const auto number = [](size_t value) {
        return std::string{static_cast<char>(value >> 8 & 0xff), static_cast<char>(value & 0xff)};
    };
    std::string entry = number(family);
    for (const std::string* field : {&address, &display, &kind, &data})
        entry += number(field->size()) + *field;
    return entry;
}

} // namespace paginor::test
