// The runtime's viewer loads libpaginor-xkb-data-root.so before libxkbcommon, as this test does.
#include "scoped_env.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <xkbcommon/xkbcommon.h>

namespace paginor {
namespace {

constexpr char kSystemLayouts[] = "/usr/share/X11/xkb";

// A keyboard context as Chromium makes it: without libxkbcommon's own folders, one named.
std::unique_ptr<xkb_context, void (*)(xkb_context*)> ChromiumContext(const std::string& folder) {
    // Without libxkbcommon's default include folders, the appended folder is the only path the
    // library itself adds, so the counts asserted below show just what became of that one folder.
    std::unique_ptr<xkb_context, void (*)(xkb_context*)> context(
        xkb_context_new(XKB_CONTEXT_NO_DEFAULT_INCLUDES), xkb_context_unref);
    // Keeps libxkbcommon's lower-level log messages, such as one about a folder that does not
    // exist, out of the test output.
    xkb_context_set_log_level(context.get(), XKB_LOG_LEVEL_CRITICAL);
    // The cases below expect a folder that does not exist here to be replaced by XKB_CONFIG_ROOT
    // when that is set and not empty, and an existing folder to be kept as given.
    xkb_context_include_path_append(context.get(), folder.c_str());
    return context;
}

// With a missing folder, the root "/usr/share/X11/xkb" becomes the one include path; a null or
// empty root leaves none; an existing scratch folder stays the one path even with the root set.
TEST(XkbDataRoot, AMissingFolderGivesWayToTheConfigRoot) {
    const test::ScratchDir scratch;
    const std::string missing = scratch / "nowhere";
    const struct {
        std::string folder;
        const char* root;
        const char* expected; // the include path, or null for none
    } cases[] = {
        {missing, kSystemLayouts, kSystemLayouts},
        {missing, nullptr, nullptr},
        {missing, "", nullptr},
        {scratch.path(), kSystemLayouts, scratch.path().c_str()}, // the system's own stays
    };
    for (const auto& c : cases) {
        // Set before the context is made, because the folder is appended inside ChromiumContext.
        const test::ScopedEnv root("XKB_CONFIG_ROOT", c.root);
        const auto context = ChromiumContext(c.folder);
        if (c.expected) {
            // ASSERT stops the test before include path 0 is read when the count is not one.
            ASSERT_EQ(xkb_context_num_include_paths(context.get()), 1u) << c.folder;
            EXPECT_EQ(std::string(xkb_context_include_path_get(context.get(), 0)), c.expected);
        } else {
            EXPECT_EQ(xkb_context_num_include_paths(context.get()), 0u) << c.folder;
        }
    }
}

// The evdev/pc105/us keymap can only be found through the config root, because the appended folder
// does not exist; a null keymap means the layouts were not reached.
TEST(XkbDataRoot, ChromiumsKeymapCompilesFromTheConfigRoot) {
    const test::ScratchDir scratch;
    const test::ScopedEnv root("XKB_CONFIG_ROOT", kSystemLayouts);
    const auto context = ChromiumContext(scratch / "nowhere");
    const xkb_rule_names names{"evdev", "pc105", "us", "", ""};
    xkb_keymap* keymap =
        xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    EXPECT_NE(keymap, nullptr);
    xkb_keymap_unref(keymap);
}

} // namespace
} // namespace paginor
