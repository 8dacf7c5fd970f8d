#include "book_read_ahead.h"

#include "book_identity.h"

#include <exception>

namespace paginor {

BookReadAhead::BookReadAhead(const std::string& book)
    : thread_([this, book] {
          try {
              Identified identified;
              identified.identity = BookIdentity(book, &identified.digest);
              identity_.set_value(std::move(identified));
          } catch (...) {
              identity_.set_exception(std::current_exception());
          }
          try {
              headers_.set_value(ReadBookHeaders(book));
          } catch (...) {
              headers_.set_exception(std::current_exception());
          }
      }) {}

BookReadAhead::~BookReadAhead() {
    thread_.join();
}

std::string BookReadAhead::Identity(std::string& digest) {
    Identified identified = identityRead_.get();
    digest = std::move(identified.digest);
    return std::move(identified.identity);
}

BookHeaders BookReadAhead::TakeHeaders() {
    return headersRead_.get();
}

} // namespace paginor
