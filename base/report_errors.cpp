/*
 * Runs the steps and shows any std::exception they throw in an error box titled Paginor, returning
 * false.
 */
#include "report_errors.h"

#include <exception>

namespace paginor {

bool ReportErrors(Dialogs& dialogs, const std::function<void()>& steps) {
    try {
        steps();
        return true;
    } catch (const std::exception& e) {
        dialogs.Message(MessageKind::Error, "Paginor", e.what());
        return false;
    }
}

} // namespace paginor
