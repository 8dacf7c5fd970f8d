// What the fuzz targets share: every reader under test takes a file, so the input becomes one;
// and a broken promise of a routine becomes a crash, which the fuzzer keeps as a finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace paginor::fuzz {

// The path of `name` in a folder of this process's own below TMPDIR (made on first use and
// removed at exit). Nothing is written there.
std::string ScratchPath(const std::string& name);

// ScratchPath(name) holding exactly the bytes.
std::string InputFile(const std::string& name, const uint8_t* data, size_t size);

// Ends the process with the promise on standard error unless it holds.
void Expect(bool holds, const char* promise);

} // namespace paginor::fuzz
