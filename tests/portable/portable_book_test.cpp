// A portable book compiled by the built bindwork runs where the system's Qt, WebEngine, SDL2 and
// ICU cannot be loaded: its launcher unpacks the runtime it carries into the user's cache and
// the viewer from there writes the start page.
#include "files.h"
#include "run_command.h"
#include "scratch_dir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace paginor {
namespace {

namespace fs = std::filesystem;
using test::RunCommand;
using test::ShellQuoted;

// The test's own homes, so that the unpacked runtime and the settings stay in its folder.
std::string Homes(const test::ScratchDir& dir) {
    for (const char* name : {"cache", "config", "tmp"})
        fs::create_directories(dir / name);
    return "XDG_CACHE_HOME=" + ShellQuoted(dir / "cache") +
           " XDG_CONFIG_HOME=" + ShellQuoted(dir / "config") +
           " TMPDIR=" + ShellQuoted(dir / "tmp") + " ";
}

// The built bindwork with the runtime packed fast beside it, where it looks for its runtime.
std::string BindworkWithQuickRuntime(const test::ScratchDir& dir) {
    fs::create_directories(dir / "bin");
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{PAGINOR_BINDWORK, "bindwork"},
          {PAGINOR_QUICK_RUNTIME, "portable-runtime"},
          {PAGINOR_QUICK_RUNTIME "-midi", "portable-runtime-midi"}}) {
        std::error_code linked;
        fs::create_hard_link(from, dir / ("bin/" + to), linked);
        if (linked)
            fs::copy_file(from, dir / ("bin/" + to));
    }
    return dir / "bin/bindwork";
}

// The sample book holds MIDI music and carries the runtime with fluidsynth; without its music
// it carries the runtime most books carry.
class PortableBook : public testing::TestWithParam<bool> {};

TEST_P(PortableBook, WritesItsStartPageWithTheSystemsQtHidden) {
    if (RunCommand("unshare --mount true").exitCode != 0)
        GTEST_SKIP() << "this machine gives no mount namespace to hide the system's Qt in";
    test::ScratchDir dir;
    const std::string homes = Homes(dir);
    std::string source = PAGINOR_SAMPLE_BOOK;
    if (!GetParam()) {
        source = dir / "sample-book";
        fs::copy(PAGINOR_SAMPLE_BOOK, source, fs::copy_options::recursive);
        fs::remove(source + "/sounds/theme.mid");
    }
    const std::string book = dir / "lantern-keeper";
    const test::CommandResult compile =
        RunCommand(homes + ShellQuoted(BindworkWithQuickRuntime(dir)) +
                   " compile --portable --source " + ShellQuoted(source) + " --target " +
                   ShellQuoted(book) + " --start index.html --no-encrypt --no-password");
    ASSERT_EQ(compile.exitCode, 0) << compile.output;

    const std::string hidden = homes + "sh " + ShellQuoted(PAGINOR_QT_HIDDEN_SCRIPT) + " ";
    const test::CommandResult list = RunCommand(hidden + ShellQuoted(book) + " --list");
    EXPECT_EQ(list.exitCode, 0) << list.output;
    EXPECT_NE(list.output.find("0 damaged"), std::string::npos) << list.output;

    const std::string pdf = dir / "start.pdf";
    for (int run = 0; run < 2; ++run) { // unpacking the runtime, then using it as it is
        fs::remove(pdf);
        const test::CommandResult exported =
            RunCommand(hidden + ShellQuoted(book) + " --export-pdf " + ShellQuoted(pdf));
        ASSERT_EQ(exported.exitCode, 0) << exported.output;
        const test::CommandResult text = RunCommand("pdftotext " + ShellQuoted(pdf) + " -");
        EXPECT_NE(text.output.find("Lantern"), std::string::npos) << text.output;
    }

    // One runtime folder, the user's alone, and nothing of the book left in its temporary folder.
    std::vector<fs::path> runtimes;
    for (const auto& item : fs::directory_iterator(dir / "cache/paginor"))
        if (item.is_directory())
            runtimes.push_back(item.path());
    ASSERT_EQ(runtimes.size(), 1U);
    struct stat st {};
    ASSERT_EQ(::stat(runtimes[0].c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700U);
    EXPECT_TRUE(fs::is_empty(dir / "tmp"));

    // The sound library, which the viewer loads only when a sound plays, is carried whole.
    const test::CommandResult sound =
        RunCommand(hidden + "ldd " + ShellQuoted(runtimes[0] / "lib" / PAGINOR_SOUND_LIBRARY));
    EXPECT_EQ(sound.exitCode, 0) << sound.output;
    EXPECT_EQ(sound.output.find("not found"), std::string::npos) << sound.output;
    EXPECT_NE(sound.output.find(runtimes[0].string() + "/lib/libSDL2-2.0.so.0"), std::string::npos)
        << sound.output;
}

INSTANTIATE_TEST_SUITE_P(MidiMusic, PortableBook, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& midi) {
                             return midi.param ? "WithMidi" : "WithoutMidi";
                         });

} // namespace
} // namespace paginor
