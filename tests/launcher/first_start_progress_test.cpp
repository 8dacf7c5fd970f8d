// The first start of a portable book shows its unpacking in a window of the launcher's own
// where there is an X display; an X server of the test's own shows what a desktop would.
#include "first_start_progress.h"
#include "run_command.h"
#include "scoped_env.h"
#include "xvfb_server.h"

#include <gtest/gtest.h>
#include <thread>

namespace paginor {
namespace {

class FirstStartProgressTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(server_.display().empty()) << "Xvfb did not start"; }

    // The server's windows with their names, sizes and places.
    std::string Windows() {
        return test::RunCommand("xwininfo -display " + server_.display() + " -root -tree").output;
    }

    // The window whose name holds `name`, as "0x..."; empty when there is none.
    std::string WindowNamed(const std::string& name) {
        const std::string windows = Windows();
        const size_t at = windows.find(name);
        if (at == std::string::npos)
            return "";
        const size_t id = windows.rfind("0x", at);
        return windows.substr(id, windows.find(' ', id) - id);
    }

    std::string PropertiesOf(const std::string& name) {
        return test::RunCommand("xprop -display " + server_.display() + " -id " + WindowNamed(name))
            .output;
    }

    // Asks the server, as another client of its, and waits for its answers.
    std::optional<X11Answers> Ask(std::initializer_list<std::string> requests) {
        const auto deadline = X11Connection::Clock::now() + std::chrono::seconds(5);
        const std::unique_ptr<X11Connection> connection = X11Connection::Open(deadline);
        if (!connection)
            return std::nullopt;
        for (const std::string& request : requests)
            connection->Send(request);
        return connection->RoundTrip(deadline);
    }

    // The colour of a pixel of the window, 0xRRGGBB; -1 when the server would not tell.
    long ColourAt(uint32_t window, uint16_t x, uint16_t y) {
        static constexpr uint8_t kGetImage = 73, kZPixmap = 2;
        const std::optional<X11Answers> answers = Ask({X11Request(kGetImage, kZPixmap)
                                                           .Add32(window)
                                                           .Add16(x)
                                                           .Add16(y)
                                                           .Add16(1)
                                                           .Add16(1)
                                                           .Add32(0xffffffff)
                                                           .Done()});
        if (!answers || answers->replies.size() != 1 ||
            answers->replies.begin()->second.size() < 36)
            return -1;
        const std::string& pixel = answers->replies.begin()->second;
        return static_cast<uint8_t>(pixel[32]) | static_cast<uint8_t>(pixel[33]) << 8 |
               static_cast<uint8_t>(pixel[34]) << 16;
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

TEST_F(FirstStartProgressTest, TheBarIsDrawnAndDrawnAgainOnceUncovered) {
    FirstStartProgress progress("lantern-keeper", std::chrono::milliseconds(0));
    progress.Show(0.5);
    const std::string name = WindowNamed("Opening lantern-keeper");
    ASSERT_FALSE(name.empty());
    const auto window = static_cast<uint32_t>(std::stoul(name, nullptr, 16));
    const long bar = 0x2f6fb3, trough = 0xd4d4d4, background = 0xf2f2f2;
    EXPECT_EQ(ColourAt(window, 100, 50), bar);
    EXPECT_EQ(ColourAt(window, 400, 50), trough);

    // Hidden and shown again, as a window manager or another window does: the server keeps
    // nothing of what was drawn.
    static constexpr uint8_t kUnmapWindow = 10, kMapWindow = 8;
    ASSERT_TRUE(Ask({X11Request(kUnmapWindow).Add32(window).Done(),
                     X11Request(kMapWindow).Add32(window).Done()}));
    EXPECT_EQ(ColourAt(window, 100, 50), background);
    long colour = -1;
    for (int tries = 0; tries < 50 && colour != bar; ++tries) {
        progress.Show(0.5); // the same percentage: only the uncovering calls for drawing
        colour = ColourAt(window, 100, 50);
        if (colour != bar)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(colour, bar);
}

TEST_F(FirstStartProgressTest, NoWindowForAQuickUnpacking) {
    FirstStartProgress progress("book", std::chrono::hours(1));
    progress.Show(0.5);
    EXPECT_EQ(Windows().find("Opening book"), std::string::npos);
}

} // namespace
} // namespace paginor
