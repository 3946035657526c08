#include "engine/audio/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <unordered_map>

#include "engine/Log.h"
#include "engine/World.h"

namespace engine {

struct AudioDevice {
    bool alive = true;
};

namespace {
struct System {
    bool mixer = false;
    std::shared_ptr<AudioDevice> device;
    // The device being opened off the main thread (StartOpeningMixer): done is set by the
    // opener when its result (ok, why) is ready; Poll() takes it on the main thread.
    std::thread opener;
    std::atomic<bool> done{false};
    bool ok = false;
    std::string why;
    int64_t started = 0;
    uint64_t nextSerial = 1;
    std::unordered_map<int, uint64_t> channelOwner;  // mixer channel → serial of the player using it
};

System& Sys()
{
    static System s;
    return s;
}

uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

bool ParseWav(const std::vector<uint8_t>& b, float& seconds, int& rate, int& channels, std::string& why)
{
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
        why = "not a RIFF/WAVE file";
        return false;
    }
    uint32_t blockAlign = 0;
    size_t pos = 12;
    while (pos + 8 <= b.size()) {
        const uint32_t size = Le32(b.data() + pos + 4);
        const uint8_t* body = b.data() + pos + 8;
        if (std::memcmp(b.data() + pos, "fmt ", 4) == 0 && pos + 8 + 16 <= b.size()) {
            channels = Le16(body + 2);
            rate = static_cast<int>(Le32(body + 4));
            blockAlign = Le16(body + 12);
        } else if (std::memcmp(b.data() + pos, "data", 4) == 0) {
            if (!rate || !blockAlign) {
                why = "data before format";
                return false;
            }
            const size_t avail = std::min<size_t>(size, b.size() - pos - 8);
            seconds = static_cast<float>(static_cast<double>(avail / blockAlign) / rate);
            return true;
        }
        pos += 8 + size + (size & 1);
    }
    why = "no sound data";
    return false;
}

bool ParseOgg(const std::vector<uint8_t>& b, float& seconds, int& rate, int& channels, std::string& why)
{
    if (b.size() < 64 || std::memcmp(b.data(), "OggS", 4) != 0) {
        why = "not an Ogg file";
        return false;
    }
    const char ident[] = "\x01vorbis";
    auto it = std::search(b.begin(), b.begin() + std::min<size_t>(b.size(), 512), ident, ident + 7);
    if (it == b.begin() + std::min<size_t>(b.size(), 512) || it + 16 > b.end()) {
        why = "no Vorbis stream";
        return false;
    }
    const uint8_t* id = &*it;
    channels = id[11];
    rate = static_cast<int>(Le32(id + 12));
    // The last page's granule position is the stream's length in samples.
    for (size_t p = b.size() - 14; p > 0; --p) {
        if (std::memcmp(b.data() + p, "OggS", 4) == 0) {
            int64_t granule = 0;
            std::memcpy(&granule, b.data() + p + 6, 8);
            if (rate > 0 && granule > 0) {
                seconds = static_cast<float>(static_cast<double>(granule) / rate);
                return true;
            }
            break;
        }
    }
    why = "no length in the stream";
    return false;
}

double Now()
{
    return World::HasCurrent() ? World::Current().clock().UnscaledTime() : 0.0;
}
}  // namespace

// --- clips ---

std::shared_ptr<AudioClip> AudioClip::FromBytes(std::vector<uint8_t> bytes, const std::string& name,
                                                std::string* error)
{
    std::shared_ptr<AudioClip> c(new AudioClip());
    c->clipName = name;
    std::string why;
    bool ok = bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0
                  ? ParseOgg(bytes, c->seconds, c->rate, c->channelCount, why)
                  : ParseWav(bytes, c->seconds, c->rate, c->channelCount, why);
    if (!ok) {
        if (error)
            *error = "cannot read sound '" + name + "': " + why;
        return nullptr;
    }
    c->data = std::move(bytes);
    return c;
}

std::shared_ptr<AudioClip> AudioClip::Silence(const std::string& name, float seconds)
{
    std::shared_ptr<AudioClip> c(new AudioClip());
    c->clipName = name;
    c->seconds = seconds;
    c->rate = 22050;
    c->channelCount = 1;
    return c;
}

// A chunk is memory of ours whether or not its device is still open (freeing it after the mixer
// closed only frees it), so it is always freed: a clip that outlives a device leaks nothing.
AudioClip::~AudioClip()
{
    if (chunk)
        Mix_FreeChunk(chunk);
}

Mix_Chunk* AudioClip::Chunk() const
{
    System& s = Sys();
    if (!s.mixer || data.empty())
        return nullptr;
    if (chunk && chunkDevice == s.device)
        return chunk;
    if (chunk)
        Mix_FreeChunk(chunk);  // decoded for a device that is gone
    SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
    chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    chunkDevice = s.device;
    if (!chunk)
        Log::Error("cannot decode sound '" + clipName + "': " + Mix_GetError());
    return chunk;
}

// The mix leaves headroom: the mixer adds its channels and clips at full scale, and the sounds
// are made to peak near 0.6. The music (the one looping clip) at 0.3 of its level and every
// effect at 0.33 keep the music and four effects at their peaks together under full scale.
namespace {
constexpr float MusicMixLevel = 0.3f;
constexpr float EffectMixLevel = 0.33f;

int ChannelVolume(float volume, bool mute, bool looping)
{
    if (mute)
        return 0;
    const float level = looping ? MusicMixLevel : EffectMixLevel;
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * level * MIX_MAX_VOLUME));
}
}  // namespace

// --- system ---

namespace {
// Opens SDL's audio and the mixer; false with the reason (SDL's audio is shut again).
bool OpenDevice(std::string& why)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_Init(MIX_INIT_OGG);
    Mix_AllocateChannels(32);
    return true;
}

// The opened device (or silence, logged) becomes the system's.
void TakeDevice(bool ok, const std::string& why)
{
    System& s = Sys();
    if (!ok)
        Log::Warning("no audio device (" + why + "); sound stays silent");
    s.mixer = ok;
    s.device = std::make_shared<AudioDevice>();
}
}  // namespace

void AudioSystem::OpenMixer()
{
    Close();
    std::string why;
    const bool ok = OpenDevice(why);
    TakeDevice(ok, why);
}

void AudioSystem::StartOpeningMixer(std::function<void()> first)
{
    Close();
    System& s = Sys();
    s.done = false;
    s.opener = std::thread([&s, first = std::move(first)] {
        if (first)
            first();
        s.ok = OpenDevice(s.why);
        SDL_TLSCleanup();  // what SDL kept for this thread (its error text) goes with it
        s.done.store(true, std::memory_order_release);
    });
}

bool AudioSystem::Opening()
{
    Poll();
    return Sys().opener.joinable();
}

void AudioSystem::Poll()
{
    System& s = Sys();
    if (!s.opener.joinable() || !s.done.load(std::memory_order_acquire))
        return;
    s.opener.join();
    TakeDevice(s.ok, s.why);
}

void AudioSystem::OpenSilent()
{
    Close();
    Sys().device = std::make_shared<AudioDevice>();
}

void AudioSystem::Close()
{
    System& s = Sys();
    if (s.opener.joinable()) {
        s.opener.join();  // an open under way ends before the device is shut
        s.mixer = s.ok;
    }
    if (s.device)
        s.device->alive = false;
    s.device.reset();
    s.channelOwner.clear();
    if (s.mixer) {
        Mix_HaltChannel(-1);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        s.mixer = false;
    }
    s.started = 0;
}

bool AudioSystem::Silent() { return !Sys().mixer; }
int64_t AudioSystem::StartedCount() { return Sys().started; }
int AudioSystem::Sounding() { return Sys().mixer ? Mix_Playing(-1) : 0; }

// --- players ---

void AudioSource::Play()
{
    Halt();
    paused = false;
    StartNow();
}

void AudioSource::PlayDelayed(float seconds)
{
    if (seconds <= 0) {
        Play();
        return;
    }
    Halt();
    paused = false;
    state = State::Waiting;
    wait = seconds;
    position = 0;
    lastTime = Now();
}

void AudioSource::StartNow()
{
    state = State::Playing;
    position = 0;
    lastTime = Now();
    ++Sys().started;
    // While the device is still being opened the clip starts when it is (music is not lost).
    awaitingDevice = AudioSystem::Opening();
    Sound();
}

void AudioSource::Sound()
{
    System& s = Sys();
    if (!clip || !s.mixer)
        return;
    if (Mix_Chunk* ch = clip->Chunk()) {
        channel = Mix_PlayChannel(-1, ch, loop ? -1 : 0);
        if (channel >= 0) {
            serial = s.nextSerial++;
            s.channelOwner[channel] = serial;
            Mix_Volume(channel, ChannelVolume(volume, mute, loop));
            if (paused)
                Mix_Pause(channel);
        }
    }
}

void AudioSource::Halt()
{
    System& s = Sys();
    if (channel >= 0 && s.mixer) {
        auto it = s.channelOwner.find(channel);
        if (it != s.channelOwner.end() && it->second == serial) {
            Mix_HaltChannel(channel);
            s.channelOwner.erase(it);
        }
    }
    channel = -1;
}

void AudioSource::Pause()
{
    if (paused || state == State::Stopped)
        return;
    paused = true;
    if (channel >= 0 && Sys().mixer && Sys().channelOwner[channel] == serial)
        Mix_Pause(channel);
}

void AudioSource::UnPause()
{
    if (!paused)
        return;
    paused = false;
    lastTime = Now();
    if (channel >= 0 && Sys().mixer && Sys().channelOwner[channel] == serial)
        Mix_Resume(channel);
}

void AudioSource::Stop()
{
    Halt();
    state = State::Stopped;
    paused = false;
    position = 0;
}

bool AudioSource::isPlaying() const { return state != State::Stopped && !paused; }

void AudioSource::Update()
{
    const double now = Now();
    const float dt = lastTime < 0 ? 0.0f : static_cast<float>(now - lastTime);
    lastTime = now;
    if (state == State::Stopped)
        return;
    if (awaitingDevice && !AudioSystem::Opening()) {
        awaitingDevice = false;
        // A clip that would have ended by now stays unheard; music and longer clips start.
        const float len = clip ? clip->length() : 0.0f;
        if (state == State::Playing && (loop || position < len))
            Sound();
    }
    if (paused)
        return;
    if (state == State::Waiting) {
        wait -= dt;
        if (wait <= 0)
            StartNow();
        return;
    }
    if (channel >= 0 && Sys().mixer)
        Mix_Volume(channel, ChannelVolume(volume, mute, loop));
    const float len = clip ? clip->length() : 0.0f;
    position += dt * (Sys().mixer ? 1.0f : std::max(0.0f, pitch));
    if (len <= 0) {
        if (!loop)
            Stop();
        return;
    }
    if (position >= len) {
        if (loop) {
            position = std::fmod(position, len);
        } else {
            Halt();
            state = State::Stopped;
            position = 0;
        }
    }
}

void AudioSource::OnDestroy() { Stop(); }

}  // namespace engine
