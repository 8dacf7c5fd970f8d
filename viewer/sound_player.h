// The viewer's sounds: one page sound at a time (MIDI or WAV, played once) and the click
// sound, played from memory. With no audio device the viewer stays silent and goes on.
#pragma once

#include <memory>
#include <string>

namespace paginor {

// Loading SDL_mixer, opening the audio device and loading a MIDI file with its sound font take
// a tenth of a second or more each: a thread of the player's own does all of it, and the
// calls below only say what is wanted and return at once. What is asked before the sound system
// is open is done once it is: the latest page sound (or none, after Close) and the click.
class SoundPlayer {
public:
    SoundPlayer();
    // Waits for an opening under way to end, then closes the sound system.
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // Stops the page sound that plays, then plays the file once. A missing or unplayable file
    // gives silence.
    void Play(const std::string& file);
    // Stops the page sound, if any.
    void Close();
    // Also while a sound asked for waits for the sound system or its file to load.
    bool Playing() const;

    // The click sound, a WAV image; one that cannot be decoded is silence.
    void SetClick(const std::string& wavBytes);
    // Plays the click; a click still playing is cut off.
    void PlayClick();

private:
    struct Worker;
    std::unique_ptr<Worker> worker_;
};

} // namespace paginor
