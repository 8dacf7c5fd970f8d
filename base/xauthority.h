// The cookies an X server asks of its clients, as the user's authority file keeps them
// ($XAUTHORITY, else ~/.Xauthority): entries of family, address, display number, kind and data.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace paginor {

// The families of addresses an entry names; a wild entry stands for every address.
enum XAuthorityFamily : uint16_t {
    kXFamilyInternet = 0,
    kXFamilyInternet6 = 6,
    kXFamilyLocal = 256, // the address is the host's name
    kXFamilyWild = 65535,
};

// The file the user's cookies are in; empty when neither $XAUTHORITY nor $HOME names one.
std::string XAuthorityFileName();

// The data of the first MIT-MAGIC-COOKIE-1 entry in `file` (the bytes of an authority file)
// for the address and display number, as the X libraries pick it: the family and the address
// match or the entry is wild, and its display number matches or is empty. Nothing when none
// does; a truncated entry ends the search.
std::optional<std::string> FindXCookie(std::string_view file, uint16_t family,
                                       std::string_view address, std::string_view display);

} // namespace paginor
