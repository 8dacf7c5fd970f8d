// A portable book's viewer takes the runtime's copies of the system's own libraries only where
// the system lacks one of them (this system has its fonts configured).
#include "scoped_env.h"
#include "scratch_dir.h"
#include "system_fallbacks.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace paginor {
namespace {

struct FallbackCase {
    const char* what;
    std::vector<std::string> carried; // in lib/fallback
    const char* before;               // LD_LIBRARY_PATH
    const char* after;                // with "{fallback}" for the runtime's folder
};

TEST(FallbackLibraries, AreUsedOnlyWhereTheSystemLacksOne) {
    const std::vector<FallbackCase> cases = {
        {"every one on the system", {"libc.so.6"}, nullptr, nullptr},
        {"one missing", {"libc.so.6", "libpaginor-nowhere.so.9"}, nullptr, "{fallback}"},
        {"one missing, a path set", {"libpaginor-nowhere.so.9"}, "/opt/x", "{fallback}:/opt/x"},
        {"no fallback folder", {}, "/opt/x", "/opt/x"},
    };
    for (const FallbackCase& c : cases) {
        test::ScratchDir runtime;
        for (const std::string& library : c.carried)
            runtime.Write("lib/fallback/" + library, "");
        const test::ScopedEnv path("LD_LIBRARY_PATH", c.before);
        UseFallbacksWhereTheSystemLacks(runtime.path());
        const char* now = std::getenv("LD_LIBRARY_PATH");
        if (!c.after) {
            EXPECT_EQ(now, nullptr) << c.what;
            continue;
        }
        std::string expected = c.after;
        const size_t at = expected.find("{fallback}");
        if (at != std::string::npos)
            expected.replace(at, 10, runtime / "lib/fallback");
        EXPECT_EQ(std::string(now ? now : "(unset)"), expected) << c.what;
    }
}

} // namespace
} // namespace paginor
