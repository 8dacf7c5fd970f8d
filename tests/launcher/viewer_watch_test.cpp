// A portable book's launcher ends as its viewer ends, and points the reader at the runtime's
// folder when the viewer crashes or cannot be loaded.
#include "scratch_dir.h"
#include "viewer_watch.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace paginor {
namespace {

TEST(ViewerWatch, EndsAsTheViewerEndsAndNamesTheRuntimeOnACrash) {
    const struct {
        const char* script;
        int status;
        const char* note; // in what the launcher writes; null for nothing
    } cases[] = {
        {"exit 0", 0, nullptr},
        {"exit 3", 3, nullptr},
        {"kill -TERM $$", 128 + SIGTERM, nullptr},
        {"kill -SEGV $$", 128 + SIGSEGV, "the viewer crashed (SIGSEGV)"},
        {"exit 127", 127, "the viewer could not be loaded"},
    };
    for (const auto& c : cases) {
        test::ScratchDir runtime;
        const std::string viewer =
            runtime.Write("bin/browser", std::string("#!/bin/sh\n") + c.script + "\n");
        std::filesystem::permissions(viewer, std::filesystem::perms(0755));
        char* argv[] = {const_cast<char*>("book"), nullptr};
        testing::internal::CaptureStderr();
        const int status = RunViewerWatched("/home/reader/book", viewer, argv,
                                            HeldRuntime{runtime.path(), Descriptor()});
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, c.status) << c.script;
        if (!c.note) {
            EXPECT_EQ(told, "") << c.script;
            continue;
        }
        EXPECT_NE(told.find(std::string("book: ") + c.note), std::string::npos) << told;
        EXPECT_NE(told.find(runtime.path()), std::string::npos) << told;
    }
}

} // namespace
} // namespace paginor
