// A file descriptor that closes itself, and whole reads and writes on descriptors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

namespace paginor {

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { Close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            Close();
            fd_ = other.release();
        }
        return *this;
    }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    // False when closing reports an error (data may not have reached the disk).
    bool Close();

private:
    int fd_;
};

// Writes every byte, retrying short writes; false on an error (errno says which).
bool WriteAll(int fd, const void* data, size_t size);

// Reads until `size` bytes are in or the file ends; returns how many were read, or -1 on an
// error (errno says which).
long ReadUpTo(int fd, void* into, size_t size);

// As ReadUpTo, from `offset` on, without moving the file's position (pread).
long ReadUpToAt(int fd, void* into, size_t size, uint64_t offset);

} // namespace paginor
