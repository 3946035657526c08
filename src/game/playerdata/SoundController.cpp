/*
 * Plays music on one dedicated source and effects on sources borrowed from a pool. PlaySound takes
 * a source, gives it a ticket and lists it as playing; a timed routine or StopAudioSource later
 * hands it back through ReturnToPool. Both switches are read from the player settings at each use,
 * not cached here. Init must run first, as it creates the music source, sets up the pool and loads
 * the sound table.
 */
#include "game/playerdata/SoundController.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/World.h"
#include "game/config/ConfigError.h"
#include "game/config/ConfigManager.h"
#include "game/infra/ResourceManager.h"
#include "game/playerdata/PlayerSettingComponent.h"

// An object that did not become the singleton instance stops here, so it creates no sources and
// loads no table.
void SoundController::Init()
{
    SceneSingleton<SoundController>::Init();
    if (_instance.Get() != this)
        return;
    musicPlayer = engine::Handle<engine::AudioSource>(CreateAudioSource());
    pool.Init([this] { return CreateAudioSource(); });
    LoadSoundInfos();
}

engine::AudioSource* SoundController::CreateAudioSource()
{
    auto& obj = world().CreateObject("AudioSource");
    obj.SetParent(&gameObject(), false);
    return &obj.AddComponent<engine::AudioSource>();
}

// When loading throws, the table keeps its previous content, at start-up none; each lookup then
// fails with a logged error instead of ending the run.
void SoundController::LoadSoundInfos()
{
    try {
        soundInfos = ConfigManager::LoadTableById<XlsxInfo::SoundInfo>();
    } catch (const ConfigError& e) {
        Dbg::LogError(e.what());
    }
}

bool SoundController::IsMusicOn() const { return PlayerSettingComponent::ReadBool(PlayerSettingEnum::MusicSwitch); }

void SoundController::SetIsMusicOn(bool on)
{
    if (on == IsMusicOn())
        return;
    // Saved before PlayMusic runs, because PlayMusic reads the switch again and would return at
    // once on the old value.
    PlayerSettingComponent::SaveSetting(PlayerSettingEnum::MusicSwitch, on);
    if (on)
        PlayMusic();
    else
        PauseMusic();
}

bool SoundController::IsSoundOn() const { return PlayerSettingComponent::ReadBool(PlayerSettingEnum::SoundSwitch); }

void SoundController::SetIsSoundOn(bool on)
{
    if (on != IsSoundOn()) {
        // Stored first for the same reason: PlaySound checks the switch before it plays the click.
        PlayerSettingComponent::SaveSetting(PlayerSettingEnum::SoundSwitch, on);
        if (on)
            PlaySound(SoundType::Click);
    }
    // Outside the comparison, so listeners are told even when the value stays the same.
    if (SoundSwitchChanged)
        SoundSwitchChanged();
}

void SoundController::PlayMusic(int32_t soundId)
{
    if (!IsMusicOn())
        return;
    engine::AudioSource* m = musicPlayer.Get();
    if (!m)
        return;
    m->loop = true;
    m->mute = false;
    m->clip = GetAudioClip(soundId);
    m->Play();
}

void SoundController::PauseMusic()
{
    if (engine::AudioSource* m = musicPlayer.Get())
        m->Pause();
}

engine::AudioSource* SoundController::PlaySound(int32_t soundId, bool loop, float pitch)
{
    if (!IsSoundOn())
        return nullptr;
    const XlsxInfo::SoundInfo* info = soundInfos.Find(soundId);
    if (!info) {
        Dbg::LogError("soundInfoDic doesn't contains : " + std::to_string(soundId));
        return nullptr;
    }
    engine::AudioSource* source = pool.Get();
    if (!source)
        return nullptr;
    // A pooled source can still carry the loop, clip and pitch of its last use, so all three are
    // set on each hand-out.
    source->loop = loop;
    source->clip = GetAudioClip(soundId);
    if (info->delayTime > 0)
        source->PlayDelayed(info->delayTime);
    else
        source->Play();
    // Example: a source goes out with ticket 5, is stopped early and goes out again with ticket 6.
    // The first wait then finds 6 instead of 5 and leaves the source alone.
    const uint64_t ticket = nextTicket++;
    tickets[source] = ticket;
    if (!loop)
        StartRoutine(ReturnAfter(engine::Handle<engine::AudioSource>(source), ticket,
                                 source->clip ? source->clip->length() : 0.0f));
    source->pitch = pitch;
    playing.push_back(source);
    return source;
}

// Holds a handle across the wait, since the source may be destroyed before the routine resumes.
engine::Routine SoundController::ReturnAfter(engine::Handle<engine::AudioSource> source, uint64_t ticket,
                                             float seconds)
{
    co_await engine::WaitForSeconds(seconds);
    engine::AudioSource* s = source.Get();
    if (!s)
        co_return;
    auto it = tickets.find(s);
    if (it == tickets.end() || it->second != ticket)
        co_return;  // already returned (and maybe handed out again)
    // Back in the pool the player is silent: a clip that started late still has its tail to
    // play, and deactivating the player's object does not end its channel.
    s->Stop();
    ReturnToPool(s);
}

// Erasing the ticket is what disarms a wait still pending for this source. The source leaves the
// playing list too, so a second stop finds nothing to do.
void SoundController::ReturnToPool(engine::AudioSource* source)
{
    tickets.erase(source);
    playing.remove(source);
    pool.Release(source);
}

// Compares clips, not ids, so two ids that share one clip find the same source. The list is in
// hand-out order, so the oldest match wins. The null check keeps a source without a clip from
// matching a failed load.
engine::AudioSource* SoundController::GetSound(int32_t soundId)
{
    std::shared_ptr<engine::AudioClip> clip = GetAudioClip(soundId);
    if (!clip)
        return nullptr;
    for (engine::AudioSource* s : playing)
        if (s->clip == clip)
            return s;
    return nullptr;
}

void SoundController::StopAudioSource(engine::AudioSource* source)
{
    // The pointer is only compared with the list here, not followed, so a caller may pass one it
    // has kept since before the source was returned.
    if (!source || std::find(playing.begin(), playing.end(), source) == playing.end())
        return;
    engine::Handle<engine::AudioSource> h(source);
    if (!h)
        return;
    source->loop = false;
    source->Pause();
    ReturnToPool(source);
}

std::shared_ptr<engine::AudioClip> SoundController::GetAudioClip(int32_t soundId)
{
    const XlsxInfo::SoundInfo* info = soundInfos.Find(soundId);
    if (!info) {
        Dbg::LogError("audioClipPaths doesn't contains soundType :" + std::to_string(soundId));
        return nullptr;
    }
    return ResourceManager::LoadResource<engine::AudioClip>("sounds", info->filePath, true);
}
