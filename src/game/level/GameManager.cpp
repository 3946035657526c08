/*
 * Holds the state of the running level and drives the board, view and tutorial singletons from it.
 * StartGame vets the record, resets the fields, then sets up its helpers in an order where later
 * steps read what earlier ones wrote. From then on Update moves the countdown and the bomb until
 * IsPause or IsOver stops both. An ending goes through OnGameSettlement, whose routine turns a
 * win's remaining time into score before the pass is reported. OnRevive leads back into play by
 * clearing IsOver.
 */
#include "game/level/GameManager.h"

#include <algorithm>
#include <vector>

#include "engine/Random.h"
#include "engine/Time.h"
#include "game/board/LevelRecord.h"
#include "game/config/ConfigManager.h"
#include "game/core/GameConfig.h"
#include "game/core/ModelViews.h"
#include "game/core/WhileAlive.h"
#include "game/infra/Dbg.h"
#include "game/level/BoardView.h"
#include "game/level/ControlManager.h"
#include "game/level/MapManager.h"
#include "game/level/PlayerGuideManager.h"
#include "game/net/NetManager.h"
#include "game/playerdata/PlayerDataManager.h"
#include "game/playerdata/PlayingLevel.h"
#include "game/playerdata/SoundController.h"

using engine::WaitForSeconds;

namespace {
// The player data's view of the level in play: this manager's state and the board's queue.
class GameManagerLevel final : public PlayingLevel {
public:
    bool IsOver() const override { return GameManager::Instance().IsOver; }
    int32_t LevelId() const override { return GameManager::Instance().LevelId; }
    int32_t Score() const override { return GameManager::Instance().Score; }
    void AddInstruct(InstructEnum instruction) override { ControlManager::Instance().AddInstruct(instruction); }
};
GameManagerLevel playingLevel;
// Installed during static initialisation, after playingLevel because objects in one file are
// initialised in order of definition. No manager has to exist yet, since the overrides look up
// Instance() at call time.
[[maybe_unused]] const bool playingLevelInstalled = (PlayingLevel::Install(&playingLevel), true);
}  // namespace

void GameManager::CheckLevelTableOnce()
{
#ifndef NDEBUG
    // Debug builds read the whole level table once, so a broken record shows at start.
    static bool checked = false;
    const auto& levels = ConfigManager::Instance().levelInfoDic();
    // An empty table does not count as checked, so a call made before the table has rows leaves
    // the check to a later start.
    if (checked || levels.empty())
        return;
    checked = true;
    for (const auto& level : levels) {
        for (const std::string& why : boardrules::CheckLevelRecord(level))
            Dbg::LogError("LevelInfo " + std::to_string(level.id) + ": " + why);
        for (const std::string& why : boardrules::LevelRecordWarnings(level))
            Dbg::LogWarning("LevelInfo " + std::to_string(level.id) + ": " + why);
    }
#endif
}

void GameManager::StartGame(int32_t level)
{
    CheckLevelTableOnce();
    if (level == 0)
        level = PlayerDataManager::Instance().GetPlayerLevel();
    const XlsxInfo::LevelInfo* record = ConfigManager::Instance().levelInfoDic().Find(level);
    if (!record)
        return;
    if (const auto why = boardrules::CheckLevelRecord(*record); !why.empty()) {
        for (const std::string& reason : why)
            Dbg::LogError("LevelInfo " + std::to_string(level) + " cannot be played: " + reason);
        return;
    }
    // The returns above come before the first assignment, so a refused start leaves the previous
    // level's state as it was.
    LevelId = level;
    Score = 0;
    GameTime = static_cast<float>(record->time);
    IsPause = true;
    IsOver = false;
    SkinId = record->skin;
    // The level's display starts on its full time; a second left over from the last level
    // would swallow the first change (59 after 60) when it happens to be the same.
    shownSecond = static_cast<int32_t>(GameTime);
    // A routine of the last board still in flight (a level left or lost mid-smash) would
    // act on the cells of the new one.
    ControlManager::Instance().StopBoardRoutines();
    // CreateMap finds its record through the LevelId set above, and StartGuide below looks up the
    // guided tiles on the new board, so neither call can move ahead of what it reads.
    MapManager::Instance().CreateMap();
    ControlManager::Instance().InitMergeStepInfos();
    BoardView::Get().InitLevelData();
    ControlManager::Instance().CheckMap(-1, -1, -1, -1);
    PlayerGuideManager::Instance().StartGuide();
    SoundController::Instance().PlaySound(9 /* Freezen */, false, 1.0f);
}

void GameManager::Update()
{
    if (IsPause || IsOver)
        return;
    TickTime();
    MapManager::Instance().MapInfoUpdate();
}

void GameManager::TickTime()
{
    // Only the countdown stands still during the tutorial; Update still goes on to MapInfoUpdate.
    if (LevelId == 1 && PlayerGuideManager::Instance().InGameGuide())
        return;
    // Time that has already run out stays at 0, so OnTimeUp is not repeated each frame while the
    // revive offer is open.
    if (GameTime <= 0)
        return;
    GameTime -= engine::Time::deltaTime();
    if (GameTime <= 0)
        OnTimeUp();
    const auto whole = static_cast<int32_t>(GameTime);
    // The view is told only when the whole second changes. From 60, a frame of 0.016 s gives
    // 59.984, which truncates to 59 and is shown; the next call comes once the time drops below
    // 59. After OnTimeUp the value is exactly 0, never negative.
    if (whole != shownSecond) {
        BoardView::Get().OnTimeInfo();
        shownSecond = whole;
    }
}

void GameManager::OnTimeUp()
{
    GameTime = 0;
    PlayerGuideManager::Instance().OnGameLose();
    ModelViews::Get().OpenReviveOffer(GameSettlementEnum::Lose_TimeDown);
}

void GameManager::OnGetScore(int32_t n, float duration)
{
    Score += n;
    BoardView::Get().OnProgressInfo(duration);
}

void GameManager::OnRevive(GameSettlementEnum kind)
{
    // Only a timeout refills the clock; after a bomb loss the player keeps the time that was left.
    if (kind == GameSettlementEnum::Lose_TimeDown) {
        if (const auto* record = ConfigManager::Instance().levelInfoDic().Find(LevelId))
            GameTime = static_cast<float>(record->reviveTime + 1);
    }
    // Run once by hand so the display follows at once. With a reviveTime of 30 the clock is set to
    // 31, a frame of 0.02 s makes it 30.98, and 30 is shown: the extra second keeps the first
    // visible number at the full revive time.
    TickTime();
    IsOver = false;
}

void GameManager::OnGameSettlement(GameSettlementEnum kind)
{
    // Set before the routine starts, so Update no longer lowers GameTime while the routine waits
    // and then reads it.
    IsOver = true;
    settlement = kind;
    StartRoutine(SettlementRoutine(), "SettlementRoutine");
}

engine::Routine GameManager::SettlementRoutine()
{
    if (settlement != GameSettlementEnum::Win) {
        co_await WaitForSeconds(0.1f);
    } else {
        co_await WaitForSeconds(0.5f);
        const auto n = static_cast<int32_t>(GameTime);
        // One star flies per whole second left, up to StarFlyMaxCount. With 12.7 s left n is 12;
        // with less than one second count is 0, the loop is skipped and the division by count is
        // never reached.
        const int32_t count = std::min(n, GameConfig::StarFlyMaxCount);
        GameTime = 0;
        // Called directly because TickTime, which normally refreshes the time, no longer runs once
        // IsOver is set.
        BoardView::Get().OnTimeInfo();
        for (int32_t i = 0; i < count; ++i) {
            const float d = BoardView::Get().FlyStar();
            co_await WaitForSeconds(0.1f);
            OnGetScore((n * i) / count, d + 0.1f);
        }
        co_await WaitForSeconds(0.4f);
        ModelViews::Get().OpenWait();
        co_await WaitForSeconds(0.1f);
    }
    if (settlement == GameSettlementEnum::Win && OfflinePass)
        OfflinePass(LevelId, WhileAlive(*this, &GameManager::OnPassMissionDone));
    else if (settlement == GameSettlementEnum::Win)
        NetManager::Instance().PassMission(WhileAlive(*this, &GameManager::OnPassMissionDone),
                                           WhileAlive(*this, &GameManager::OnPassMissionFailed), LevelId);
    else
        ModelViews::Get().OpenSettlement(settlement);
}

void GameManager::OnPassMissionDone()
{
    // NextGame starts whatever level the player data reports, so that data hears of the win before
    // the settlement window opens.
    PlayerDataManager::Instance().OnLevelUp();
    ModelViews::Get().OpenSettlement(GameSettlementEnum::Win);
    ModelViews::Get().CloseWait();
}

void GameManager::ChangeSkin()
{
    std::vector<int32_t> others;
    // The current skin is left out of the draw, so a change never lands on the same look.
    for (const auto& skin : ConfigManager::Instance().skinInfoDic())
        if (skin.id != SkinId)
            others.push_back(skin.id);
    if (others.empty()) {
        // A single skin: there is nothing to change to, so the tiles stay as they are.
        Dbg::LogWarning("ChangeSkin: the skin table has no other skin than " + std::to_string(SkinId));
        return;
    }
    SkinId = others[static_cast<size_t>(engine::RandomRange(0, static_cast<int>(others.size())))];
    BoardView::Get().PlayThemeAni();
}
