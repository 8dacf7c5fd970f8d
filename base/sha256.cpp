/*
 * Keeps nettle's SHA-256 context behind a pointer to State, which the header only declares, so
 * users of the header need no nettle include. Sha256 hashes a single buffer with one Add and one
 * Finish.
 */
#include "sha256.h"

#include <nettle/sha2.h>

namespace paginor {

// Finish writes exactly kSha256Size bytes, so this size must be nettle's.
static_assert(SHA256_DIGEST_SIZE == kSha256Size);

struct Sha256Digest::State {
    sha256_ctx context;
};

Sha256Digest::Sha256Digest() : state_(std::make_unique<State>()) {
    sha256_init(&state_->context);
}

Sha256Digest::~Sha256Digest() = default;

void Sha256Digest::Add(const void* data, size_t size) {
    sha256_update(&state_->context, size, static_cast<const uint8_t*>(data));
}

std::string Sha256Digest::Finish() {
    std::string sum(kSha256Size, '\0');
    sha256_digest(&state_->context, kSha256Size, reinterpret_cast<uint8_t*>(sum.data()));
    return sum;
}

std::string Sha256(const void* data, size_t size) {
    Sha256Digest digest;
    digest.Add(data, size);
    return digest.Finish();
}

} // namespace paginor
