// Page passwords: asked for when a protected page loads, unless the reader saved them.
#pragma once

#include "dialogs.h"

#include <string>

namespace paginor {

// True when the reader saved this password for the page name. The store keeps, per page name,
// only a salted digest of the password, never the password itself. Reads the store by itself,
// apart from the settings store's one open file, so that any thread may ask.
bool PagePasswordSaved(const std::string& password, const std::string& pageName,
                       const std::string& storeFile);

// True when the page may be shown: the reader saved this password for the page name before,
// or types it now (then is offered to save it).
bool CheckPagePassword(const std::string& password, const std::string& pageName, Dialogs& dialogs,
                       const std::string& storeFile);

} // namespace paginor
