// GameManager runs one level from start to settlement: the start, the countdown, the score
// that arriving stars bring, the end as won or lost with the time bonus of a win, revives,
// and the tile skin with its random change. Its routines end with it. A scene singleton;
// main thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/Routine.h"
#include "game/core/FrameOrder.h"
#include "game/core/Singletons.h"
#include "game/level/GameSettlementEnum.h"

class GameManager : public SceneSingleton<GameManager> {
public:
    static constexpr FrameOrder frameOrder = FrameOrder::GameManager;

    bool IsPause = true;  // countdown and bomb stopped (until the first tap on the board)
    bool IsOver = false;  // the level has ended or the stage was left
    int32_t LevelId = 0;
    float GameTime = 0;  // seconds left
    int32_t Score = 0;
    int32_t SkinId = 0;
    // The development entry (--play-level) plays without a server: when set, a won level's pass
    // is reported here instead of to the server, and done is called as the server's answer
    // would be. Empty in the game.
    std::function<void(int32_t level, std::function<void()> done)> OfflinePass;

    // Starts level (0: the player's current level). A level without a record, or whose
    // record breaks the board's limits (logged with its reasons), is not started.
    void StartGame(int32_t level);
    void RePlayGame() { StartGame(0); }
    void NextGame() { StartGame(0); }
    void PauseSwitch(bool paused) { IsPause = paused; }
    void OnExitGame() { IsOver = true; }
    void OnGetScore(int32_t n, float duration);
    void OnGameSettlement(GameSettlementEnum kind);
    void OnRevive(GameSettlementEnum kind);
    void ChangeSkin();
    GameSettlementEnum Settlement() const { return settlement; }

    void Update() override;

private:
    void TickTime();
    void OnTimeUp();
    engine::Routine SettlementRoutine();
    void OnPassMissionDone();
    void OnPassMissionFailed() {}
    void CheckLevelTableOnce();

    GameSettlementEnum settlement = GameSettlementEnum::Win;
    int32_t shownSecond = -1;
};
