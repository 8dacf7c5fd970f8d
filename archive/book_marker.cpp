/*
 * Builds the marker's content: 1024 zero bytes followed by two identification texts.
 */
#include "book_marker.h"

namespace paginor {

std::string MarkerContent() {
    return std::string(1024, '\0') + "Paginor e-book" + "Lanterly Paginor 2.12";
}

} // namespace paginor
