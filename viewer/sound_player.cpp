#include "sound_player.h"

#include "files.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

namespace paginor {

namespace {

constexpr int kClickChannel = 0;

// General MIDI sound fonts installed by Debian's packages.
constexpr const char* kSoundFonts[] = {"/usr/share/sounds/sf2/default-GM.sf2",
                                       "/usr/share/sounds/sf2/TimGM6mb.sf2"};

// The copy the runtime of a portable e-book carries, in share/ beside the program's bin/.
std::string CarriedSoundFont() {
    const std::filesystem::path program = paginor::RunningProgramFile();
    if (program.empty())
        return ""; // never a path relative to the working folder
    return (program.parent_path().parent_path() / "share/sounds/sf2/TimGM6mb.sf2").string();
}

} // namespace

struct SoundPlayer::Audio {
    Mix_Music* music = nullptr;
    Mix_Chunk* click = nullptr;
};

SoundPlayer::SoundPlayer() : audio_(nullptr) {
    // SDL would otherwise take SIGINT and SIGTERM for quit events of its own that nobody reads,
    // and the program would no longer end on them.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return;
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_Init(MIX_INIT_MID);
    std::vector<std::string> fonts(std::begin(kSoundFonts), std::end(kSoundFonts));
    fonts.push_back(CarriedSoundFont());
    for (const std::string& font : fonts)
        if (FileExists(font)) {
            Mix_SetSoundFonts(font.c_str());
            break;
        }
    Mix_AllocateChannels(1);
    audio_ = new Audio;
}

SoundPlayer::~SoundPlayer() {
    if (!audio_)
        return;
    Close();
    Mix_HaltChannel(kClickChannel);
    if (audio_->click)
        Mix_FreeChunk(audio_->click);
    delete audio_;
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SoundPlayer::Play(const std::string& file) {
    Close();
    if (!audio_ || !FileExists(file))
        return;
    audio_->music = Mix_LoadMUS(file.c_str());
    if (audio_->music && Mix_PlayMusic(audio_->music, 0) != 0)
        Close();
}

void SoundPlayer::Close() {
    if (!audio_ || !audio_->music)
        return;
    Mix_HaltMusic();
    Mix_FreeMusic(audio_->music);
    audio_->music = nullptr;
}

bool SoundPlayer::Playing() const {
    return audio_ && audio_->music && Mix_PlayingMusic();
}

void SoundPlayer::SetClick(const std::string& wavBytes) {
    if (!audio_)
        return;
    Mix_HaltChannel(kClickChannel);
    if (audio_->click)
        Mix_FreeChunk(audio_->click);
    audio_->click =
        Mix_LoadWAV_RW(SDL_RWFromConstMem(wavBytes.data(), static_cast<int>(wavBytes.size())), 1);
}

void SoundPlayer::PlayClick() {
    if (audio_ && audio_->click)
        Mix_PlayChannel(kClickChannel, audio_->click, 0);
}

} // namespace paginor
