#include "audio_samples.h"
#include "files.h"
#include "scratch_dir.h"
#include "sound_player.h"

#include <SDL.h>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

namespace paginor {
namespace {

const std::string kBook = PAGINOR_SAMPLE_BOOK;

// Sounds really play: SDL's disk driver writes every mixed sample to a file.
class SoundPlayerTest : public testing::Test {
protected:
    test::ScratchDir dir;
    std::string samples = dir / "samples.raw";

    void SetUp() override {
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", samples.c_str(), 1);
    }
    void TearDown() override { ::setenv("SDL_AUDIODRIVER", "dummy", 1); }

    static void Wait(int ms) { SDL_Delay(static_cast<Uint32>(ms)); }

    // The player opens the sound system and loads its files on a thread of its own, which a
    // busy machine may keep waiting for seconds.
    static bool WaitUntil(const std::function<bool()>& done) {
        for (int waited = 0; waited < 10000; waited += 20) {
            if (done())
                return true;
            Wait(20);
        }
        return done();
    }

    bool HeardSomething() const { return test::HeardSomething(samples); }

    // Whether the driver wrote more than silence after its first `from` bytes.
    bool HeardAfter(size_t from) const {
        const std::string bytes = ReadFileBytes(samples);
        return test::HeardSomething(
            dir.Write("tail.raw", bytes.substr(std::min(from, bytes.size()))));
    }
};

TEST_F(SoundPlayerTest, PlaysAMidiPageSoundUntilClosed) {
    SoundPlayer player;
    player.Play(kBook + "/sounds/theme.mid");
    // Asked for, while the sound system still opens.
    EXPECT_TRUE(player.Playing());
    ASSERT_TRUE(WaitUntil([&] { return HeardSomething(); }));
    EXPECT_TRUE(player.Playing());
    player.Close();
    EXPECT_FALSE(player.Playing());
    // The driver writes what was mixed before the sound stopped a moment later.
    Wait(300);
    const size_t stopped = ReadFileBytes(samples).size();
    Wait(300);
    EXPECT_FALSE(HeardAfter(stopped));
}

TEST_F(SoundPlayerTest, PlaysAWavPageSoundOnce) {
    SoundPlayer player;
    player.Play(kBook + "/sounds/click.wav");
    // 45 ms long, not looped.
    EXPECT_TRUE(WaitUntil([&] { return !player.Playing(); }));
    EXPECT_TRUE(WaitUntil([&] { return HeardSomething(); }));
}

// The MIDI tune lasts far longer than the wait: only the WAV asked for after it plays.
TEST_F(SoundPlayerTest, TheLatestPageSoundAskedForWhileOpeningPlays) {
    SoundPlayer player;
    player.Play(kBook + "/sounds/theme.mid");
    player.Play(kBook + "/sounds/click.wav");
    EXPECT_TRUE(WaitUntil([&] { return !player.Playing(); }));
}

TEST_F(SoundPlayerTest, ClickFromMemory) {
    SoundPlayer player;
    player.SetClick(ReadFileBytes(kBook + "/sounds/click.wav"));
    player.PlayClick();
    player.PlayClick();
    EXPECT_TRUE(WaitUntil([&] { return HeardSomething(); }));
}

TEST_F(SoundPlayerTest, MissingOrBrokenFilesAreSilence) {
    SoundPlayer player;
    player.Play(dir / "missing.wav");
    EXPECT_FALSE(player.Playing());
    player.SetClick("not a wav");
    player.PlayClick();
    player.Play(dir.Write("broken.mid", "not a midi file"));
    // Done in the order asked: once the broken file is given up, so is the click.
    ASSERT_TRUE(WaitUntil([&] { return !player.Playing(); }));
    Wait(200);
    EXPECT_FALSE(HeardSomething());
}

// A window closed while its sounds still open waits for them and closes them.
TEST_F(SoundPlayerTest, EndsWhileOpeningWithSoundsAskedFor) {
    for (int i = 0; i < 3; ++i) {
        SoundPlayer player;
        player.Play(kBook + "/sounds/theme.mid");
        player.SetClick(ReadFileBytes(kBook + "/sounds/click.wav"));
        player.PlayClick();
    }
    SoundPlayer player;
    player.Play(kBook + "/sounds/click.wav");
    EXPECT_TRUE(WaitUntil([&] { return HeardSomething(); }));
}

} // namespace
} // namespace paginor
