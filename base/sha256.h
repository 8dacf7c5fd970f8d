// SHA-256 by nettle, which uses the processor's SHA instructions where it has them, linked
// statically too: the launcher checks its whole stub at every start.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace paginor {

inline constexpr size_t kSha256Size = 32;

// The sum of bytes given in pieces.
class Sha256Digest {
public:
    Sha256Digest();
    ~Sha256Digest();
    Sha256Digest(const Sha256Digest&) = delete;
    Sha256Digest& operator=(const Sha256Digest&) = delete;

    void Add(const void* data, size_t size);
    // kSha256Size bytes; once.
    std::string Finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The kSha256Size bytes of the sum of `size` bytes at `data`.
std::string Sha256(const void* data, size_t size);

} // namespace paginor
