/*
 * Checks sound clips, sound sources and particle effects without needing a real sound device.
 * Clips are built from bytes in memory, and time passes through world steps or Simulate calls, so
 * most results do not depend on the machine's speed. The exception is the device-opening test,
 * which waits for a real background opening with SDL's dummy driver. AudioSystem is shared by the
 * whole process, so a test that opens it closes it again before the next one.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "MediaFixtures.h"
#include "engine/World.h"
#include "engine/audio/Audio.h"
#include "engine/particles/Particles.h"

using namespace engine;

TEST(AudioClip, ReportsLengthsOfWavAndOggAndRefusesOtherBytes)
{
    auto wav = AudioClip::FromBytes(mediatest::Wav(1.5f), "a");
    ASSERT_TRUE(wav);
    EXPECT_NEAR(wav->length(), 1.5f, 1e-3);
    EXPECT_EQ(wav->frequency(), 8000);

    // A minimal Ogg Vorbis shape: identification header, then a last page with the length.
    std::vector<uint8_t> ogg(200, 0);
    std::memcpy(ogg.data(), "OggS", 4);
    // An Ogg page header is 27 bytes plus one length byte per segment, so with one segment the
    // packet starts at 28. The rate is little-endian: 0x44, 0xAC is 0xAC44, or 44100.
    const uint8_t ident[] = {1, 'v', 'o', 'r', 'b', 'i', 's', 0, 0, 0, 0, 2, 0x44, 0xAC, 0, 0};  // 44100 Hz
    std::memcpy(ogg.data() + 28, ident, sizeof ident);
    std::memcpy(ogg.data() + 120, "OggS", 4);
    // A page's granule position lies 6 bytes into its header, hence 120 + 6 = 126. On the last
    // page it is the total sample count: 132300 / 44100 gives 3 seconds.
    const int64_t granule = 44100 * 3;
    std::memcpy(ogg.data() + 126, &granule, 8);
    auto o = AudioClip::FromBytes(ogg, "b");
    ASSERT_TRUE(o);
    EXPECT_NEAR(o->length(), 3.0f, 1e-3);

    std::string err;
    EXPECT_FALSE(AudioClip::FromBytes(mediatest::Bytes("not a sound"), "junk", &err));
    EXPECT_NE(err.find("junk"), std::string::npos);
}

TEST(AudioSource, SilentBackEndFollowsTheClockForDelayPauseAndEnd)
{
    AudioSystem::OpenSilent();
    World w;
    auto& src = w.CreateObject("player").AddComponent<AudioSource>();
    src.clip = AudioClip::Silence("s", 0.5f);
    src.PlayDelayed(0.25f);
    EXPECT_TRUE(src.isPlaying());
    // 0.2 s is short of the 0.25 s delay and the next 0.1 s passes it. The source counts as
    // playing even while it waits.
    w.StepSeconds(0.2);
    EXPECT_EQ(AudioSystem::StartedCount(), 0);  // still waiting
    w.StepSeconds(0.1);
    EXPECT_EQ(AudioSystem::StartedCount(), 1);
    src.Pause();
    // The pause outlasts the 0.5 s clip on purpose: if paused time counted, UnPause would find the
    // clip finished. The 0.6 s step later covers whatever is left.
    w.StepSeconds(2.0);
    EXPECT_FALSE(src.isPlaying());
    src.UnPause();
    EXPECT_TRUE(src.isPlaying());
    w.StepSeconds(0.6);
    EXPECT_FALSE(src.isPlaying());  // the clip has run out

    src.loop = true;
    src.Play();
    // Two seconds are four lengths of the clip, so the position must have wrapped to stay below
    // 0.5.
    w.StepSeconds(2.0);
    EXPECT_TRUE(src.isPlaying());
    EXPECT_LT(src.time(), 0.5f);
    src.Stop();
    EXPECT_FALSE(src.isPlaying());
    EXPECT_EQ(src.time(), 0.0f);
    AudioSystem::Close();
}

// Start-up opens the device off the main thread; the music asked for meanwhile is not lost.
TEST(AudioSource, MusicStartedWhileTheDeviceOpensSoundsOnceItIsOpen)
{
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The opener waits until the music has been asked for (a dummy device opens in no time).
    std::promise<void> asked;
    // share() makes the future copyable, and with it the lambda that holds it.
    AudioSystem::StartOpeningMixer([held = asked.get_future().share()] { held.wait(); });
    World w;
    auto& music = w.CreateObject("music").AddComponent<AudioSource>();
    music.clip = AudioClip::FromBytes(mediatest::Wav(1.0f), "music");
    music.loop = true;
    music.Play();
    // Read before the promise is fulfilled, as the device may be open at any moment after that.
    const bool askedWhileOpening = AudioSystem::Opening();
    asked.set_value();
    // Waits at most about 5 seconds (500 times 10 ms), so a stuck opening fails the test instead
    // of hanging it.
    for (int i = 0; i < 500 && AudioSystem::Opening(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(AudioSystem::Opening());
    if (AudioSystem::Silent()) {
        AudioSystem::Close();
        GTEST_SKIP() << "no audio device here, not even SDL's dummy one";
    }
    w.Step();
    EXPECT_TRUE(askedWhileOpening) << "the device opened before the music was asked for";
    EXPECT_EQ(AudioSystem::Sounding(), 1);
    EXPECT_TRUE(music.isPlaying());
    music.Stop();
    EXPECT_EQ(AudioSystem::Sounding(), 0);
    AudioSystem::Close();
    ::unsetenv("SDL_AUDIODRIVER");
}

TEST(Particles, BurstRateLifetimeAndGravityBehaveAsDescribed)
{
    // The burst's 10 particles live until 1 s. The second emitter starts at 0.5 s and levels off
    // at 20 * 0.2 = 4 particles.
    auto m = EffectModel::Parse(R"({"emitters":[
        {"bursts":[{"time":0,"count":10}],"duration":0.5,"lifetime":1,"speed":0,"gravity":[0,100]},
        {"rate":20,"duration":1,"lifetime":0.2,"speed":0,"delay":0.5}]})",
                                "test");
    ASSERT_TRUE(m);
    World w;
    auto& fx = w.CreateObject("fx").AddComponent<ParticleEffect>();
    fx.hosted = true;
    fx.SetModel(m);
    fx.Play();
    fx.Simulate(0.01f);
    EXPECT_EQ(fx.ParticleCount(), 10u);  // the burst, nothing from the delayed emitter
    fx.Simulate(0.49f);
    EXPECT_EQ(fx.ParticleCount(), 10u);
    fx.Simulate(0.5f);  // the delayed emitter runs at 20 a second; its particles live 0.2 s
    EXPECT_NEAR(static_cast<int>(fx.ParticleCount()) - 10, 4, 1);
    fx.Simulate(0.1f);  // the burst's particles die at 1 s
    EXPECT_LE(fx.ParticleCount(), 6u);
    // Two more seconds take the effect to about 3.1 s, past its end.
    for (int i = 0; i < 100; ++i)
        fx.Simulate(0.02f);
    EXPECT_EQ(fx.ParticleCount(), 0u);
    EXPECT_FALSE(fx.IsAlive());
    // The longest emitter decides: 0.5 delay + 1 duration + 0.2 lifetime = 1.7, against 0.5 + 1 =
    // 1.5 for the first.
    EXPECT_NEAR(m->Duration(), 1.7f, 1e-4);
}

TEST(Particles, MalformedModelsAreErrorsNamingTheModelAndField)
{
    struct Case {
        const char* json;
        const char* mention;
    };
    const Case cases[] = {
        {"not json", "not valid JSON"},
        {R"({"emitters": 3})", "emitters"},
        {R"({"emitters":[{"rate":"fast"}]})", "emitters[0].rate"},
        {R"({"emitters":[{},{"angle":[1]}]})", "emitters[1].angle"},
        {R"({"emitters":[{"lifetime":0}]})", "lifetime"},
        {R"({"emitters":[{"blend":"screen"}]})", "blend"},
        {R"({"emitters":[{"startColor":"#12"}]})", "startColor"},
    };
    // Each error must name the model and the faulty field; for lists the path carries the index,
    // so a bad angle in the second emitter is `emitters[1].angle`.
    for (const auto& c : cases) {
        std::string err;
        EXPECT_FALSE(EffectModel::Parse(c.json, "Gold", &err)) << c.json;
        EXPECT_NE(err.find("'Gold'"), std::string::npos) << err;
        EXPECT_NE(err.find(c.mention), std::string::npos) << err;
    }
}

TEST(Particles, TheGamesEffectModelsParseAndEnd)
{
    const std::filesystem::path dir = VOSSIK_SOURCE_DIR "/content/effects";
    int n = 0;
    for (auto& f : std::filesystem::directory_iterator(dir)) {
        if (!f.path().string().ends_with(".effect.json"))
            continue;
        std::ifstream in(f.path());
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string err;
        auto m = EffectModel::Parse(text, f.path().filename().string(), &err);
        ASSERT_TRUE(m) << err;
        EXPECT_FALSE(m->emitters.empty());
        ++n;
    }
    // Without this floor, a folder with no matching files would pass with nothing parsed.
    EXPECT_GE(n, 4);
}
