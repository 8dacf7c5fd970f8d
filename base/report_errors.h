// How a window handler meets an error: its text goes to the user in an error box and the
// handler's remaining steps are skipped.
#pragma once

#include "dialogs.h"

#include <functional>

namespace paginor {

// Runs the steps; an exception they raise is shown with its own text. True when none was.
bool ReportErrors(Dialogs& dialogs, const std::function<void()>& steps);

} // namespace paginor
