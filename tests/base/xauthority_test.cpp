// The cookie an X client gives is the one the X libraries would pick from the same file.
#include "scoped_env.h"
#include "xauthority.h"
#include "xauthority_entry.h"

#include <gtest/gtest.h>

namespace paginor {
namespace {

using test::XAuthorityEntry;

const std::string kCookie = "MIT-MAGIC-COOKIE-1";

TEST(XAuthorityTest, PicksTheFirstEntryForTheAddressAndDisplay) {
    const std::string ipv4 = std::string("\xc0\xa8\x01\x02", 4);
    // Near misses and a second match for "vm"/"0" are placed before and after the right entry. The
    // entry with another auth name is skipped, and the later match never wins because the first
    // hit is taken.
    const std::string file =
        XAuthorityEntry(kXFamilyLocal, "other", "0", kCookie, "other-host") +
        XAuthorityEntry(kXFamilyLocal, "vm", "1", kCookie, "other-display") +
        XAuthorityEntry(kXFamilyLocal, "vm", "0", "XDM-AUTHORIZATION-1", "other-kind") +
        XAuthorityEntry(kXFamilyLocal, "vm", "0", kCookie, "local-0") +
        XAuthorityEntry(kXFamilyLocal, "vm", "0", kCookie, "local-0-later") +
        XAuthorityEntry(kXFamilyInternet, ipv4, "2", kCookie, "internet-2") +
        XAuthorityEntry(kXFamilyLocal, "vm", "", kCookie, "any-display") +
        XAuthorityEntry(kXFamilyWild, "", "7", kCookie, "wild-7");
    struct Case {
        uint16_t family;
        std::string address;
        const char* display;
        const char* cookie; // null: none
    };
    for (const Case& c : {
             // "vm"/"5" finds nothing exact and falls to the entry with an empty display. The
             // internet case on display "7" matches only the wild entry with its empty address.
             Case{kXFamilyLocal, "vm", "0", "local-0"},
             Case{kXFamilyLocal, "other", "0", "other-host"},
             Case{kXFamilyLocal, "vm", "1", "other-display"},
             Case{kXFamilyInternet, ipv4, "2", "internet-2"},
             Case{kXFamilyLocal, "vm", "5", "any-display"}, // no display number given
             Case{kXFamilyInternet, ipv4, "7", "wild-7"},   // wild: any address
             Case{kXFamilyInternet, std::string("\x7f\0\0\x01", 4), "0", nullptr},
             Case{kXFamilyLocal, "elsewhere", "3", nullptr},
         }) {
        // Several cases share display "0", so the trace narrows a failure but does not name a
        // single case.
        SCOPED_TRACE(c.display);
        const std::optional<std::string> cookie = FindXCookie(file, c.family, c.address, c.display);
        // value_or turns a missing cookie into "(none)", so one comparison checks both found and
        // absent cases.
        EXPECT_EQ(cookie.value_or("(none)"), c.cookie ? c.cookie : "(none)");
    }
}

TEST(XAuthorityTest, ATruncatedEntryEndsTheSearch) {
    const std::string entry = XAuthorityEntry(kXFamilyLocal, "vm", "0", kCookie, "local-0");
    // Each proper prefix, the empty one included, must give no cookie rather than a partial read.
    for (size_t size = 0; size < entry.size(); ++size)
        EXPECT_FALSE(FindXCookie(entry.substr(0, size), kXFamilyLocal, "vm", "0")) << size;
    // The whole entry matches, so the failures above come only from the cut.
    EXPECT_EQ(FindXCookie(entry, kXFamilyLocal, "vm", "0"), "local-0");
}

TEST(XAuthorityTest, TheFileIsNamedByTheVariableElseInTheHomeFolder) {
    const test::ScopedEnv home("HOME", "/home/reader");
    {
        const test::ScopedEnv named("XAUTHORITY", "/run/user/1000/gdm/Xauthority");
        EXPECT_EQ(XAuthorityFileName(), "/run/user/1000/gdm/Xauthority");
    }
    // A null value unsets the variable, so the name falls back to HOME followed by "/.Xauthority".
    const test::ScopedEnv unset("XAUTHORITY", nullptr);
    EXPECT_EQ(XAuthorityFileName(), "/home/reader/.Xauthority");
}

} // namespace
} // namespace paginor
