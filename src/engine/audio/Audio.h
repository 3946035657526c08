// Audio: clips, the audio system (SDL_mixer in a window, a silent back end headless) and the
// audio-player component. Play state follows the engine's clock (unscaled time) in both back
// ends, so headless tests see exactly what would have played. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"

struct Mix_Chunk;

namespace engine {

struct AudioDevice;

// Decoded facts about a sound file and its bytes. Immutable once made; shared.
class AudioClip {
public:
    // Reads WAV (PCM) or Ogg Vorbis bytes. nullptr with *error set when not a sound we read.
    static std::shared_ptr<AudioClip> FromBytes(std::vector<uint8_t> bytes, const std::string& name,
                                                std::string* error = nullptr);
    // Length of a clip of silence (tests, placeholders).
    static std::shared_ptr<AudioClip> Silence(const std::string& name, float seconds);
    ~AudioClip();

    const std::string& name() const { return clipName; }
    float length() const { return seconds; }  // in seconds
    int frequency() const { return rate; }
    int channels() const { return channelCount; }
    const std::vector<uint8_t>& Bytes() const { return data; }
    // Engine-internal: the mixer's decoded chunk (made on first use), or nullptr.
    Mix_Chunk* Chunk() const;

private:
    AudioClip() = default;
    std::string clipName;
    float seconds = 0;
    int rate = 0;
    int channelCount = 0;
    std::vector<uint8_t> data;
    mutable Mix_Chunk* chunk = nullptr;
    mutable std::shared_ptr<AudioDevice> chunkDevice;
};

class AudioSystem {
public:
    // Opens SDL_mixer; falls back to silent (logged) when no audio device can be opened.
    static void OpenMixer();
    // The same off the main thread (probing the devices can take a good part of start-up): until
    // it is done the system is silent, and a clip started meanwhile sounds once the device is
    // open (a loop, or a clip that has not yet run its length).
    // `first` runs on the opening thread before the device is opened (tests hold it there).
    static void StartOpeningMixer(std::function<void()> first = {});
    // True while the device is still being opened (takes the result when the opener is done).
    static bool Opening();
    // Takes the opener's result when it is ready; cheap otherwise. Called by the players.
    static void Poll();
    // The silent back end (headless; the default when nothing was opened).
    static void OpenSilent();
    static void Close();
    static bool Silent();
    // Number of clips started since open (both back ends; tests read it).
    static int64_t StartedCount();
    // Number of mixer channels sounding now (0 when silent; tests read it).
    static int Sounding();
};

// One audio player: clip, looping, mute, volume, pitch, delayed start, pause and stop.
// Pitch is kept and reported; the SDL back end plays at pitch 1 (SDL_mixer cannot resample).
class AudioSource : public Component {
public:
    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    bool mute = false;
    float volume = 1.0f;
    float pitch = 1.0f;

    // Starts the clip from its beginning now (a playing clip restarts).
    void Play();
    // Starts the clip from its beginning after this many seconds (unscaled); ≤ 0: now.
    void PlayDelayed(float seconds);
    // Pauses (keeps the position; a pending delayed start stays pending). UnPause resumes.
    void Pause();
    void UnPause();
    // Stops and rewinds; a pending delayed start is cancelled.
    void Stop();

    // True while the clip is sounding or waiting for its delayed start, not paused.
    bool isPlaying() const;
    bool isPaused() const { return paused; }
    // Seconds into the clip.
    float time() const { return position; }

    void Update() override;
    void OnDestroy() override;

private:
    void StartNow();
    void Sound();
    void Halt();
    enum class State { Stopped, Waiting, Playing };
    State state = State::Stopped;
    bool paused = false;
    float wait = 0;
    float position = 0;
    int channel = -1;
    uint64_t serial = 0;
    double lastTime = -1;
    bool awaitingDevice = false;
};

}  // namespace engine
