// The marker file every e-book's archive begins with, on its own: the viewer and the listing
// know a book's archive by it.
#pragma once

#include <string>

namespace paginor {

inline constexpr char kMarkerFileName[] = "0000AAAA.0AA";

// The marker's content: 1024 filler bytes and the product's two identification texts.
std::string MarkerContent();

} // namespace paginor
