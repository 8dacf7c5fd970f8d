// The first start of a portable book shows its unpacking in zenity's box where there is a
// display; a stand-in for zenity notes what it is told.
#include "files.h"
#include "first_start_progress.h"
#include "scoped_env.h"
#include "scratch_dir.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

namespace paginor {
namespace {

namespace fs = std::filesystem;

class FirstStartProgressTest : public testing::Test {
protected:
    void SetUp() override {
        const std::string zenity =
            dir_.Write("bin/zenity", "#!/bin/sh\necho \"$@\" > '" + (dir_ / "arguments") +
                                         "'\ncat > '" + (dir_ / "told.part") + "'\nmv '" +
                                         (dir_ / "told.part") + "' '" + (dir_ / "told") + "'\n");
        fs::permissions(zenity, static_cast<fs::perms>(0755));
    }

    // What the box was told once it closed; empty when it never opened.
    std::string Told() {
        for (int i = 0; i < 100 && !FileExists(dir_ / "told"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return FileExists(dir_ / "told") ? ReadFileBytes(dir_ / "told") : "";
    }

    test::ScratchDir dir_;
    const std::string path_ = (dir_ / "bin") + ":/usr/bin:/bin"; // the stand-in first
    test::ScopedEnv pathEnv_{"PATH", path_.c_str()};
    test::ScopedEnv wayland_{"WAYLAND_DISPLAY", nullptr};
};

TEST_F(FirstStartProgressTest, BoxTellsThePercentagesAndClosesAtTheEnd) {
    const test::ScopedEnv display("DISPLAY", ":99");
    {
        FirstStartProgress progress("lantern-keeper", std::chrono::milliseconds(0));
        for (double fraction : {0.1, 0.104, 0.5})
            progress.Show(fraction);
    }
    EXPECT_EQ(Told(), "10\n50\n100\n");
    EXPECT_EQ(ReadFileBytes(dir_ / "arguments"),
              "--progress --auto-close --no-cancel --title lantern-keeper --text Preparing "
              "lantern-keeper for its first start\n");
}

TEST_F(FirstStartProgressTest, NoBoxWithoutADisplayOrForAQuickUnpacking) {
    struct Case {
        const char* display;
        std::chrono::milliseconds delay;
    };
    for (const Case& c : {Case{nullptr, std::chrono::milliseconds(0)},
                          Case{":99", std::chrono::milliseconds(3600000)}}) {
        const test::ScopedEnv display("DISPLAY", c.display);
        FirstStartProgress progress("book", c.delay);
        progress.Show(0.5);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(FileExists(dir_ / "arguments"));
}

} // namespace
} // namespace paginor
