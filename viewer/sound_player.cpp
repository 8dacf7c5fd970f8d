#include "sound_player.h"

#include "files.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <condition_variable>
#include <cstdint>
#include <dlfcn.h>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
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

// The audio device with the mixer's settings and the first sound font there is; null where
// there is no sound.
const Mixer* OpenAudio() {
    const Mixer* mix = LoadMixer();
    if (!mix)
        return nullptr;
    // SDL would otherwise take SIGINT and SIGTERM for quit events of its own that nobody reads,
    // and the program would no longer end on them.
    mix->setHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (mix->initSubSystem(SDL_INIT_AUDIO) != 0)
        return nullptr;
    if (mix->openAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        mix->quitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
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
    return mix;
}

} // namespace

// What the player's owner asks for, and the thread that does it, the newest wish first: a page
// sound replaced before it began never plays. The owner calls SDL only to learn whether the
// music still plays, once the thread has started it.
struct SoundPlayer::Worker {
    std::mutex mutex;
    std::condition_variable asked;
    // The owner's side.
    std::string musicFile;   // empty: silence
    uint64_t musicAsked = 0; // Play and Close, counted
    std::optional<std::string> newClick;
    bool clickAsked = false;
    bool stopping = false;
    // The thread's side.
    const Mixer* mix = nullptr;
    uint64_t musicDone = 0;
    bool musicStarted = false;
    std::thread thread;

    template <typename Change> void Ask(Change change) {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            change();
        }
        asked.notify_one();
    }

    void Run();
};

void SoundPlayer::Worker::Run() {
    const Mixer* const opened = OpenAudio();
    Mix_Music* music = nullptr;
    Mix_Chunk* click = nullptr;
    std::unique_lock<std::mutex> lock(mutex);
    mix = opened;
    for (;;) {
        asked.wait(
            lock, [this] { return stopping || musicDone != musicAsked || newClick || clickAsked; });
        if (stopping)
            break;
        const uint64_t musicNow = musicAsked;
        const bool replaceMusic = musicNow != musicDone;
        const std::string file = replaceMusic ? musicFile : "";
        const std::optional<std::string> clickBytes = std::exchange(newClick, std::nullopt);
        const bool playClick = std::exchange(clickAsked, false);
        lock.unlock();
        if (opened && replaceMusic) {
            if (music) {
                opened->haltMusic();
                opened->freeMusic(music);
                music = nullptr;
            }
            if (!file.empty())
                music = opened->loadMus(file.c_str());
            if (music && opened->playMusic(music, 0) != 0) {
                opened->freeMusic(music);
                music = nullptr;
            }
        }
        if (opened && clickBytes) {
            opened->haltChannel(kClickChannel);
            if (click)
                opened->freeChunk(click);
            click = opened->loadWavRw(
                opened->rwFromConstMem(clickBytes->data(), static_cast<int>(clickBytes->size())),
                1);
        }
        if (opened && playClick && click)
            opened->playChannel(kClickChannel, click, 0);
        lock.lock();
        if (replaceMusic) {
            musicDone = musicNow;
            musicStarted = music != nullptr;
        }
    }
    lock.unlock();
    if (!opened)
        return;
    if (music) {
        opened->haltMusic();
        opened->freeMusic(music);
    }
    opened->haltChannel(kClickChannel);
    if (click)
        opened->freeChunk(click);
    opened->closeAudio();
    opened->quit();
    opened->quitSubSystem(SDL_INIT_AUDIO);
}

SoundPlayer::SoundPlayer() : worker_(std::make_unique<Worker>()) {
    worker_->thread = std::thread(&Worker::Run, worker_.get());
}

SoundPlayer::~SoundPlayer() {
    worker_->Ask([this] { worker_->stopping = true; });
    worker_->thread.join();
}

void SoundPlayer::Play(const std::string& file) {
    const bool exists = FileExists(file);
    worker_->Ask([&] {
        worker_->musicFile = exists ? file : "";
        ++worker_->musicAsked;
    });
}

void SoundPlayer::Close() {
    worker_->Ask([this] {
        worker_->musicFile.clear();
        ++worker_->musicAsked;
    });
}

bool SoundPlayer::Playing() const {
    const std::lock_guard<std::mutex> lock(worker_->mutex);
    if (worker_->musicFile.empty())
        return false;
    if (worker_->musicDone != worker_->musicAsked)
        return true;
    return worker_->musicStarted && worker_->mix->playingMusic();
}

void SoundPlayer::SetClick(const std::string& wavBytes) {
    worker_->Ask([&] { worker_->newClick = wavBytes; });
}

void SoundPlayer::PlayClick() {
    worker_->Ask([this] { worker_->clickAsked = true; });
}

} // namespace paginor
