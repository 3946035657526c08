// Plays the background music on one looping player and the sound effects on pooled players.
// The sound table (SoundInfo) maps a SoundType id to a clip below "sounds" and a start delay;
// the settings MusicSwitch and SoundSwitch turn music and effects on and off. A scene
// singleton that lives for the run; its players are children of its object. Main thread.
#pragma once

#include <functional>
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>

#include "engine/Handle.h"
#include "engine/audio/Audio.h"
#include "game/config/IdMap.h"
#include "game/config/XlsxInfo.h"
#include "game/core/Singletons.h"
#include "game/infra/ComponentPool.h"
#include "game/infra/SoundType.h"

class SoundController : public SceneSingleton<SoundController> {
public:
    // MusicSwitch. Setting another value stores it, then plays (on) or pauses (off) the music.
    bool IsMusicOn() const;
    void SetIsMusicOn(bool on);
    // SoundSwitch. Setting another value stores it and, when on, plays Click; in every case the
    // UI toolkit's own sounds are then switched to match.
    bool IsSoundOn() const;
    void SetIsSoundOn(bool on);
    // Told after every SetIsSoundOn (the UI manager sets it to follow with the click sounds).
    static inline std::function<void()> SoundSwitchChanged;

    void PlayMusic() { PlayMusic(SoundType::BGMain); }
    // With music on: the music player loops the clip of that id from its beginning.
    void PlayMusic(int32_t soundId);
    void PauseMusic();

    // An effect player playing the clip of that id (after its delay), or nullptr when effects
    // are off or the id is not in the table. A non-looping player goes back to the pool when the
    // clip's length has passed since this call; a looping one stays until StopAudioSource.
    engine::AudioSource* PlaySound(int32_t soundId, bool loop = false, float pitch = 1.0f);
    // The first handed-out player whose clip is that id's clip, or nullptr.
    engine::AudioSource* GetSound(int32_t soundId);
    // Silences a handed-out player and returns it to the pool (a player already returned is left alone).
    void StopAudioSource(engine::AudioSource* source);
    // The clip of that id ("sounds/" + filePath, cached), or nullptr (logged).
    std::shared_ptr<engine::AudioClip> GetAudioClip(int32_t soundId);

    // For tests and diagnostics.
    engine::AudioSource* musicSource() const { return musicPlayer.Get(); }
    const std::list<engine::AudioSource*>& playingSources() const { return playing; }
    const ComponentPool<engine::AudioSource>& soundPool() const { return pool; }
    const IdMap<XlsxInfo::SoundInfo>& soundInfoDic() const { return soundInfos; }

protected:
    void Init() override;

private:
    engine::AudioSource* CreateAudioSource();
    void LoadSoundInfos();
    void ReturnToPool(engine::AudioSource* source);
    engine::Routine ReturnAfter(engine::Handle<engine::AudioSource> source, uint64_t ticket, float seconds);

    engine::Handle<engine::AudioSource> musicPlayer;
    ComponentPool<engine::AudioSource> pool;
    IdMap<XlsxInfo::SoundInfo> soundInfos;
    std::list<engine::AudioSource*> playing;
    // Each hand-out of a player gets a ticket; a pending return acts only on its own hand-out,
    // so a player stopped early and handed out again is not taken back by the old timer.
    std::unordered_map<engine::AudioSource*, uint64_t> tickets;
    uint64_t nextTicket = 1;
};
