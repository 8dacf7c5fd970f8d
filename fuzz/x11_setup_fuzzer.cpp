// The X server's first answer, as the launcher reads it for its progress window: a server may
// send anything, and reading it must stay inside what it sent.
//
// Input: a byte choosing the screen, then the answer.
#include "fuzz_input.h"
#include "x11_setup.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace paginor;
    if (size == 0)
        return 0;
    const int screen = data[0] % 4;
    const std::string_view reply(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::optional<X11Screen> found = ParseX11SetupReply(reply, screen);
    if (found) {
        fuzz::Expect(reply[0] == 1 && X11SetupReplySize(reply) == reply.size(),
                     "a screen comes only from an accepting answer of the size it states");
        fuzz::Expect(found->idMask != 0, "a screen's client has identifiers to give");
        (void)found->Pixel(0x2f6fb3);
    }
    return 0;
}
