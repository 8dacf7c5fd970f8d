// The environment a book was started with. The launcher changes variables for the viewer it
// starts (the book's file, a portable runtime's library path and fonts, Qt's own variables), and
// records what each held before in one variable, so that the programs the viewer starts for the
// reader (the desktop's opener) get the environment the reader's desktop gave the book, with
// nothing of the book's.
#pragma once

#include <string>
#include <vector>

namespace paginor {

// Sets `name` to `value` for the viewer, or unsets it when `value` is null; the first change of
// a name records the value it held (or that it was unset).
void ChangeForViewer(const std::string& name, const char* value);

// `environment` ("NAME=VALUE" strings, as a process received them) with every recorded
// variable back at the value the launcher received, and the record itself removed.
std::vector<std::string> EnvironmentBeforeLaunch(const std::vector<std::string>& environment);

// The environment this process received when it was started, before it changed any of it.
std::vector<std::string> StartEnvironment();

} // namespace paginor
