// How a submitted HTML form leaves the viewer: as one address handed to the desktop.
#pragma once

#include <string>
#include <vector>

namespace paginor {

// The action as the form gave it, followed by a query of the results ("name=value" each, in
// document order): for a "mailto:" action "?Subject=Mailed+Form&Body=" and the results joined
// by spaces; otherwise "?" + the first result + "&" + the others joined by "&". A web form
// without results sends its action followed by "?".
std::string FormSubmissionUrl(const std::string& action, const std::vector<std::string>& results);

} // namespace paginor
