// The first start of a portable book shows its unpacking in a window of the launcher's own
// where there is an X display; an X server of the test's own shows what a desktop would.
#include "first_start_progress.h"
#include "run_command.h"
#include "scoped_env.h"
#include "xvfb_server.h"

#include <gtest/gtest.h>

namespace paginor {
namespace {

class FirstStartProgressTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(server_.display().empty()) << "Xvfb did not start"; }

    // The server's windows with their names, sizes and places.
    std::string Windows() {
        return test::RunCommand("xwininfo -display " + server_.display() + " -root -tree").output;
    }

    // The properties of the window whose name holds `name`; empty when there is none.
    std::string PropertiesOf(const std::string& name) {
        const std::string windows = Windows();
        const size_t at = windows.find(name);
        if (at == std::string::npos)
            return "";
        const size_t id = windows.rfind("0x", at);
        const std::string window = windows.substr(id, windows.find(' ', id) - id);
        return test::RunCommand("xprop -display " + server_.display() + " -id " + window).output;
    }

    const test::XvfbServer server_;
    const test::ScopedEnv display_{"DISPLAY", server_.display().c_str()};
    const test::ScopedEnv authority_{"XAUTHORITY", "/nonexistent"}; // the server asks none
};

TEST_F(FirstStartProgressTest, AWindowShowsTheUnpackingAndClosesAtTheEnd) {
    {
        FirstStartProgress progress("lantern-keeper", std::chrono::milliseconds(0));
        for (double fraction : {0.1, 0.104, 0.5})
            progress.Show(fraction);
        const std::string properties = PropertiesOf("Opening lantern-keeper");
        EXPECT_NE(properties.find("_NET_WM_NAME(UTF8_STRING) = \"Opening lantern-keeper\u2026\""),
                  std::string::npos)
            << properties;
        EXPECT_NE(properties.find("WM_NAME(STRING) = \"Opening lantern-keeper...\""),
                  std::string::npos);
        EXPECT_NE(properties.find("WM_CLASS(STRING) = \"paginor\", \"Paginor\""),
                  std::string::npos);
        EXPECT_NE(properties.find("_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_DIALOG"),
                  std::string::npos);
        EXPECT_NE(Windows().find("440x96"), std::string::npos);
    }
    EXPECT_EQ(Windows().find("Opening lantern-keeper"), std::string::npos);
}

TEST_F(FirstStartProgressTest, NoWindowForAQuickUnpacking) {
    FirstStartProgress progress("book", std::chrono::hours(1));
    progress.Show(0.5);
    EXPECT_EQ(Windows().find("Opening book"), std::string::npos);
}

} // namespace
} // namespace paginor
