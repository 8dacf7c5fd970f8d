/*
 * Implements the self-closing descriptor and the whole-buffer loops: each loop retries on EINTR
 * and keeps calling until every byte is moved, the input ends or an error is reported.
 */
#include "descriptor.h"

#include <cerrno>
#include <unistd.h>

namespace paginor {

bool Descriptor::Close() {
    if (fd_ < 0)
        return true;
    // release() clears fd_ before close runs, so a failing close still leaves the object empty and
    // the destructor never closes the same number again.
    return ::close(release()) == 0;
}

bool WriteAll(int fd, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that moves nothing ends the loop as well, so it cannot spin.
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

namespace {

// Calls `readSome(into, size, done)` until `size` bytes are in or it reads nothing more.
template <typename ReadSome> long ReadWhole(void* into, size_t size, ReadSome readSome) {
    char* bytes = static_cast<char*>(into);
    size_t done = 0;
    while (done < size) {
        // done is passed along so a positioned read can move its offset on by what is already in.
        const ssize_t n = readSome(bytes + done, size - done, done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<long>(done);
}

} // namespace

long ReadUpTo(int fd, void* into, size_t size) {
    return ReadWhole(into, size,
                     [fd](char* at, size_t left, size_t) { return ::read(fd, at, left); });
}

long ReadUpToAt(int fd, void* into, size_t size, uint64_t offset) {
    return ReadWhole(into, size, [fd, offset](char* at, size_t left, size_t done) {
        return ::pread(fd, at, left, static_cast<off_t>(offset + done));
    });
}

} // namespace paginor
