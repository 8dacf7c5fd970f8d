#include "form_submission.h"

#include "text.h"

namespace paginor {

namespace {

std::string Joined(std::vector<std::string>::const_iterator first,
                   std::vector<std::string>::const_iterator last, const std::string& separator) {
    std::string joined;
    for (auto it = first; it != last; ++it)
        joined += (it == first ? "" : separator) + *it;
    return joined;
}

} // namespace

std::string FormSubmissionUrl(const std::string& action, const std::vector<std::string>& results) {
    if (Contains(LowerAscii(action), "mailto:"))
        return action + "?Subject=Mailed+Form&Body=" + Joined(results.begin(), results.end(), " ");
    if (results.empty())
        return action + "?";
    return action + "?" + results.front() + "&" + Joined(results.begin() + 1, results.end(), "&");
}

} // namespace paginor
