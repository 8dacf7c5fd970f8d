// The branch filter of a runtime's pack: whatever the bytes, decoding in any parts gives back
// what was encoded, and decoding bytes that were never encoded stays inside them.
//
// Input: a byte choosing the size of the parts the decoder gets, then the file's bytes.
#include "branch_filter.h"
#include "fuzz_input.h"

#include <algorithm>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace paginor;
    if (size == 0)
        return 0;
    const size_t part = data[0] % 16 + 1;
    const std::string original(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string encoded = original;
    BranchFilter encoder(BranchFilter::Direction::Encode);
    fuzz::Expect(encoder.Filter(reinterpret_cast<unsigned char*>(encoded.data()), encoded.size(),
                                true) == encoded.size(),
                 "a whole file is filtered whole");
    for (const bool neverEncoded : {false, true}) {
        const std::string& input = neverEncoded ? original : encoded;
        BranchFilter decoder(BranchFilter::Direction::Decode);
        std::string decoded, pending;
        size_t at = 0;
        do {
            const size_t take = std::min(part, input.size() - at);
            pending.append(input, at, take);
            at += take;
            const size_t done = decoder.Filter(reinterpret_cast<unsigned char*>(pending.data()),
                                               pending.size(), at == input.size());
            fuzz::Expect(done <= pending.size() && done + 4 >= pending.size(),
                         "all but at most 4 bytes are final");
            decoded.append(pending, 0, done);
            pending.erase(0, done);
        } while (at < input.size());
        fuzz::Expect(pending.empty() && decoded.size() == input.size(),
                     "the file's end makes every byte final");
        if (!neverEncoded)
            fuzz::Expect(decoded == original, "decoding gives back what was encoded");
    }
    return 0;
}
