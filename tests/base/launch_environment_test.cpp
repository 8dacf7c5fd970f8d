// What a book's launcher changes for its viewer is undone for the programs the viewer starts.
#include "launch_environment.h"
#include "scoped_env.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace paginor {
namespace {

// Sorted so that snapshots taken at different times compare equal, whatever order environ keeps.
std::vector<std::string> Now() {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry)
        entries.emplace_back(*entry);
    std::sort(entries.begin(), entries.end());
    return entries;
}

TEST(LaunchEnvironment, ChangesAreUndoneAsReceived) {
    // The value holds percent signs, a real newline and '=', so undoing the change must bring back
    // these exact bytes.
    const test::ScopedEnv set("PAGINOR_T_SET", "a%0A%25b\nline two=x");
    const test::ScopedEnv unset("PAGINOR_T_UNSET", nullptr);
    const test::ScopedEnv twice("PAGINOR_T_TWICE", "first");
    const test::ScopedEnv cleared("PAGINOR_T_CLEARED", "desktop's");
    // There is no record to begin with, so the only changes to undo are the ones made below.
    const test::ScopedEnv record("PAGINOR_LAUNCHER_CHANGED", nullptr);
    const std::vector<std::string> received = Now();

    ChangeForViewer("PAGINOR_T_SET", "/runtime/lib");
    ChangeForViewer("PAGINOR_T_UNSET", "book");
    // Changed twice, so undoing must restore "first", the value received, and not the middle one.
    ChangeForViewer("PAGINOR_T_TWICE", "second");
    ChangeForViewer("PAGINOR_T_TWICE", "third");
    ChangeForViewer("PAGINOR_T_CLEARED", nullptr);
    EXPECT_STREQ(std::getenv("PAGINOR_T_SET"), "/runtime/lib");
    EXPECT_STREQ(std::getenv("PAGINOR_T_UNSET"), "book");
    EXPECT_STREQ(std::getenv("PAGINOR_T_TWICE"), "third");
    EXPECT_EQ(std::getenv("PAGINOR_T_CLEARED"), nullptr);

    // Given the current entries, the received set comes back, and variables that were unset stay
    // unset. The result is sorted because only its contents, not its order, are checked.
    std::vector<std::string> before = EnvironmentBeforeLaunch(Now());
    std::sort(before.begin(), before.end());
    EXPECT_EQ(before, received);
}

TEST(LaunchEnvironment, WithoutARecordTheEnvironmentIsKept) {
    const std::vector<std::string> entries = {"PATH=/usr/bin", "LD_LIBRARY_PATH=/mine", "EMPTY="};
    // With no record among the entries, the list comes back unchanged, including its order and the
    // empty value.
    EXPECT_EQ(EnvironmentBeforeLaunch(entries), entries);
}

TEST(LaunchEnvironment, StartEnvironmentIgnoresLaterChanges) {
    const std::vector<std::string> start = StartEnvironment();
    const test::ScopedEnv later("PAGINOR_T_LATER", "set after the start");
    // A variable set after the first call does not appear, because the result stays as it was at
    // that call.
    EXPECT_EQ(StartEnvironment(), start);
    EXPECT_NE(std::find(start.begin(), start.end(), "PATH=" + std::string(std::getenv("PATH"))),
              start.end());
}

} // namespace
} // namespace paginor
