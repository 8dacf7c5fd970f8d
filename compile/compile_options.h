// The options of "bindwork compile": the settings they override for one run, and the usage text
// that lists them.
#pragma once

#include "compiler_settings.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace paginor {

// An option that is unknown, lacks its value or has a value that makes no sense.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct CompileOptions {
    std::string settingsFile; // empty: FOLIVANT.INI in the settings folder
    bool yes = false;         // go on without missing files
    bool strict = false;      // any problem of the report stops the compile
    bool checkLinks = true;
    bool passwordFromInput = false;
    bool help = false;
    std::vector<std::string> addedFiles; // full names, as a drop gives them
    // In the order given; applied over the settings read from the file.
    std::vector<std::function<void(CompilerSettings&)>> overrides;
};

// The arguments after "compile". UsageError.
CompileOptions ParseCompileOptions(const std::vector<std::string>& args);

// What "bindwork --help" prints.
std::string BindworkUsage();

} // namespace paginor
