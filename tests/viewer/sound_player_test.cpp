#include "audio_samples.h"
#include "files.h"
#include "scratch_dir.h"
#include "sound_player.h"

#include <SDL.h>
#include <cstdlib>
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

    bool HeardSomething() const { return test::HeardSomething(samples); }
};

TEST_F(SoundPlayerTest, PlaysAMidiPageSoundUntilClosed) {
    SoundPlayer player;
    player.Play(kBook + "/sounds/theme.mid");
    EXPECT_TRUE(player.Playing());
    Wait(700);
    EXPECT_TRUE(player.Playing());
    player.Close();
    EXPECT_FALSE(player.Playing());
    EXPECT_TRUE(HeardSomething());
}

TEST_F(SoundPlayerTest, PlaysAWavPageSoundOnce) {
    SoundPlayer player;
    player.Play(kBook + "/sounds/click.wav");
    Wait(600);
    EXPECT_FALSE(player.Playing()); // 45 ms long, not looped
    EXPECT_TRUE(HeardSomething());
}

TEST_F(SoundPlayerTest, ClickFromMemory) {
    SoundPlayer player;
    player.SetClick(ReadFileBytes(kBook + "/sounds/click.wav"));
    player.PlayClick();
    player.PlayClick();
    Wait(400);
    EXPECT_TRUE(HeardSomething());
}

TEST_F(SoundPlayerTest, MissingOrBrokenFilesAreSilence) {
    SoundPlayer player;
    player.Play(dir / "missing.wav");
    EXPECT_FALSE(player.Playing());
    player.Play(dir.Write("broken.mid", "not a midi file"));
    Wait(200);
    EXPECT_FALSE(player.Playing());
    player.SetClick("not a wav");
    player.PlayClick();
    Wait(200);
    EXPECT_FALSE(HeardSomething());
}

} // namespace
} // namespace paginor
