#include "sound_player.h"

#include "files.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>
#include <filesystem>
#include <iostream>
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

template <typename Function> bool Find(void* library, const char* name, Function*& function) {
    function = reinterpret_cast<Function*>(::dlsym(library, name));
    return function != nullptr;
}

// SDL_mixer and what it brings (SDL, fluidsynth, the sound servers' clients: some forty
// libraries) take a while to load: they are loaded when the first sound is to be heard rather
// than with the program. The functions the player calls, from SDL_mixer and the SDL it loads.
struct Mixer {
    decltype(&SDL_SetHint) setHint;
    decltype(&SDL_InitSubSystem) initSubSystem;
    decltype(&SDL_QuitSubSystem) quitSubSystem;
    decltype(&SDL_RWFromConstMem) rwFromConstMem;
    decltype(&Mix_OpenAudio) openAudio;
    decltype(&Mix_CloseAudio) closeAudio;
    decltype(&Mix_Init) init;
    decltype(&Mix_Quit) quit;
    decltype(&Mix_SetSoundFonts) setSoundFonts;
    decltype(&Mix_AllocateChannels) allocateChannels;
    decltype(&Mix_LoadMUS) loadMus;
    decltype(&Mix_FreeMusic) freeMusic;
    decltype(&Mix_PlayMusic) playMusic;
    decltype(&Mix_HaltMusic) haltMusic;
    decltype(&Mix_PlayingMusic) playingMusic;
    decltype(&Mix_LoadWAV_RW) loadWavRw;
    decltype(&Mix_FreeChunk) freeChunk;
    decltype(&Mix_PlayChannel) playChannel;
    decltype(&Mix_HaltChannel) haltChannel;

    bool FindAll(void* library) {
        return Find(library, "SDL_SetHint", setHint) &&
               Find(library, "SDL_InitSubSystem", initSubSystem) &&
               Find(library, "SDL_QuitSubSystem", quitSubSystem) &&
               Find(library, "SDL_RWFromConstMem", rwFromConstMem) &&
               Find(library, "Mix_OpenAudio", openAudio) &&
               Find(library, "Mix_CloseAudio", closeAudio) && Find(library, "Mix_Init", init) &&
               Find(library, "Mix_Quit", quit) &&
               Find(library, "Mix_SetSoundFonts", setSoundFonts) &&
               Find(library, "Mix_AllocateChannels", allocateChannels) &&
               Find(library, "Mix_LoadMUS", loadMus) && Find(library, "Mix_FreeMusic", freeMusic) &&
               Find(library, "Mix_PlayMusic", playMusic) &&
               Find(library, "Mix_HaltMusic", haltMusic) &&
               Find(library, "Mix_PlayingMusic", playingMusic) &&
               Find(library, "Mix_LoadWAV_RW", loadWavRw) &&
               Find(library, "Mix_FreeChunk", freeChunk) &&
               Find(library, "Mix_PlayChannel", playChannel) &&
               Find(library, "Mix_HaltChannel", haltChannel);
    }
};

// Loaded once and kept to the end: SDL's threads and fluidsynth do not take well to being
// unloaded. Null, told once, where the library is missing.
const Mixer* LoadMixer() {
    static const Mixer* const loaded = []() -> const Mixer* {
        // The runtime of a portable e-book carries it beside the program's other libraries,
        // which the program's search path names.
        void* library = ::dlopen(PAGINOR_SOUND_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        static Mixer mixer;
        if (library && mixer.FindAll(library))
            return &mixer;
        const char* reason = ::dlerror();
        std::cerr << "No sounds: cannot load " << PAGINOR_SOUND_LIBRARY << ": "
                  << (reason ? reason : "a function is missing") << "\n";
        return nullptr;
    }();
    return loaded;
}

} // namespace

struct SoundPlayer::Audio {
    const Mixer& mix;
    Mix_Music* music = nullptr;
    Mix_Chunk* click = nullptr;
};

SoundPlayer::SoundPlayer() : audio_(nullptr) {
    const Mixer* mix = LoadMixer();
    if (!mix)
        return;
    // SDL would otherwise take SIGINT and SIGTERM for quit events of its own that nobody reads,
    // and the program would no longer end on them.
    mix->setHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (mix->initSubSystem(SDL_INIT_AUDIO) != 0)
        return;
    if (mix->openAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        mix->quitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    mix->init(MIX_INIT_MID);
    std::vector<std::string> fonts(std::begin(kSoundFonts), std::end(kSoundFonts));
    fonts.push_back(CarriedSoundFont());
    for (const std::string& font : fonts)
        if (FileExists(font)) {
            mix->setSoundFonts(font.c_str());
            break;
        }
    mix->allocateChannels(1);
    audio_ = new Audio{*mix};
}

SoundPlayer::~SoundPlayer() {
    if (!audio_)
        return;
    Close();
    const Mixer& mix = audio_->mix;
    mix.haltChannel(kClickChannel);
    if (audio_->click)
        mix.freeChunk(audio_->click);
    delete audio_;
    mix.closeAudio();
    mix.quit();
    mix.quitSubSystem(SDL_INIT_AUDIO);
}

void SoundPlayer::Play(const std::string& file) {
    Close();
    if (!audio_ || !FileExists(file))
        return;
    audio_->music = audio_->mix.loadMus(file.c_str());
    if (audio_->music && audio_->mix.playMusic(audio_->music, 0) != 0)
        Close();
}

void SoundPlayer::Close() {
    if (!audio_ || !audio_->music)
        return;
    audio_->mix.haltMusic();
    audio_->mix.freeMusic(audio_->music);
    audio_->music = nullptr;
}

bool SoundPlayer::Playing() const {
    return audio_ && audio_->music && audio_->mix.playingMusic();
}

void SoundPlayer::SetClick(const std::string& wavBytes) {
    if (!audio_)
        return;
    const Mixer& mix = audio_->mix;
    mix.haltChannel(kClickChannel);
    if (audio_->click)
        mix.freeChunk(audio_->click);
    audio_->click =
        mix.loadWavRw(mix.rwFromConstMem(wavBytes.data(), static_cast<int>(wavBytes.size())), 1);
}

void SoundPlayer::PlayClick() {
    if (audio_ && audio_->click)
        audio_->mix.playChannel(kClickChannel, audio_->click, 0);
}

} // namespace paginor
