// What the viewer reads of its book before it can show anything, read on a thread of its own
// while Qt and the window start: the book's identity, then the directory and headers of its
// archive. Each answer is awaited where it is needed.
#pragma once

#include "book_unpacking.h"

#include <future>
#include <string>
#include <thread>

namespace paginor {

class BookReadAhead {
public:
    explicit BookReadAhead(const std::string& book);
    // Waits for the thread.
    ~BookReadAhead();
    BookReadAhead(const BookReadAhead&) = delete;
    BookReadAhead& operator=(const BookReadAhead&) = delete;

    // BookIdentity's answer, and the digest; FileError as BookIdentity throws it. Once.
    std::string Identity(std::string& digest);
    // ReadBookHeaders's answer; once.
    BookHeaders TakeHeaders();

private:
    struct Identified {
        std::string identity;
        std::string digest;
    };
    std::promise<Identified> identity_;
    std::promise<BookHeaders> headers_;
    std::future<Identified> identityRead_ = identity_.get_future();
    std::future<BookHeaders> headersRead_ = headers_.get_future();
    std::thread thread_;
};

} // namespace paginor
