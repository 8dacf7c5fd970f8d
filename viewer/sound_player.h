// The viewer's sounds: one page sound at a time (MIDI or WAV, played once) and the click
// sound, played from memory. With no audio device the viewer stays silent and goes on.
#pragma once

#include <string>

namespace paginor {

class SoundPlayer {
public:
    SoundPlayer();
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // Stops the page sound that plays, then plays the file once without waiting. A missing or
    // unplayable file gives silence.
    void Play(const std::string& file);
    // Stops the page sound, if any.
    void Close();
    bool Playing() const;

    // The click sound, a WAV image; one that cannot be decoded is silence.
    void SetClick(const std::string& wavBytes);
    // Plays the click without waiting; a click still playing is cut off.
    void PlayClick();

private:
    struct Audio;
    Audio* audio_; // null when no audio device could be opened
};

} // namespace paginor
