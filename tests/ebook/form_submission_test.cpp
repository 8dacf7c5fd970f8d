/*
 * Checks FormSubmissionUrl, which builds the address a form opens from its action and its
 * "name=value" results. A mailto action, in any letter case and kept as written, gets a fixed
 * subject with the results joined by spaces as the body. Any other action gets "?" followed by the
 * results joined by "&".
 */
#include "form_submission.h"

#include <gtest/gtest.h>

namespace paginor {
namespace {

TEST(FormSubmission, BuildsTheAddress) {
    struct Case {
        std::string action;
        std::vector<std::string> results;
        std::string url;
    };
    const std::vector<Case> cases = {
        {"mailto:keeper@example.org",
         {"a=1", "b=2"},
         "mailto:keeper@example.org?Subject=Mailed+Form&Body=a=1 b=2"},
        {"MAILTO:KEEPER@EXAMPLE.ORG",
         {"a=1"},
         "MAILTO:KEEPER@EXAMPLE.ORG?Subject=Mailed+Form&Body=a=1"},
        {"mailto:k@example.org", {}, "mailto:k@example.org?Subject=Mailed+Form&Body="},
        {"http://www.example.org/search", {"a=1", "b=2"}, "http://www.example.org/search?a=1&b=2"},
        {"http://www.example.org/search", {"a=1"}, "http://www.example.org/search?a=1&"},
        {"http://www.example.org/search",
         {"a=1", "b=2", "c=3"},
         "http://www.example.org/search?a=1&b=2&c=3"},
        {"http://www.example.org/search", {}, "http://www.example.org/search?"}};
    // With one result the address still ends in "&", and with none it ends in a bare "?". The
    // action is printed with a failing case.
    for (const Case& c : cases)
        EXPECT_EQ(FormSubmissionUrl(c.action, c.results), c.url) << c.action;
}

} // namespace
} // namespace paginor
