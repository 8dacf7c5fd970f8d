// Real e-books for the viewer's tests: the built viewer program with an archive of the given
// files appended, as the compiler makes them.
#pragma once

#include "scratch_dir.h"

#include <string>
#include <utility>
#include <vector>

namespace paginor::test {

using BookFiles = std::vector<std::pair<std::string, std::string>>; // entry name, content

// Writes the e-book `name` into the scratch folder and returns its path.
std::string MakeEbook(const ScratchDir& dir, const std::string& name, const BookFiles& files);

// A page file enciphered as the compiler stores it: the header line, then each line enciphered.
std::string EncipheredPage(const std::vector<std::string>& lines);

// The built viewer program on its own.
std::string ViewerProgram();

// A small GIF picture, 2 x 2 pixels.
std::string TinyGif();

} // namespace paginor::test
