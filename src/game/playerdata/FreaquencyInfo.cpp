#include "game/playerdata/FreaquencyInfo.h"

#include "game/core/ModelViews.h"
#include "game/infra/Dbg.h"
#include "game/localisation/LanguageData.h"
#include "game/net/NetManager.h"
#include "game/net/UserInfo.h"
#include "game/playerdata/PlayerDataManager.h"
#include "game/playerdata/TimeHelper.h"

#include <algorithm>

namespace {
// Every account copy from the server re-bases the energy countdown.
[[maybe_unused]] const bool energyClockSyncInstalled =
    (UserInfo::SetEnergyClockSync([] { PlayerDataManager::Instance().freaquencyInfo().SyncGetTime(); }), true);
}  // namespace

int32_t FreaquencyInfo::GetPlayerFrequency() const
{
    return UserInfo::Strength;
}
int32_t FreaquencyInfo::GetPlayerFrequencyLimit() const
{
    return UserInfo::MaxStrength;
}
bool FreaquencyInfo::FrequencyIsFull() const
{
    return UserInfo::Strength >= UserInfo::MaxStrength;
}
void FreaquencyInfo::SyncGetTime()
{
    syncTime = UserInfo::Ts();
    trackedLeft = UserInfo::LeftRecoverStrengthMilliseconds;
}

double FreaquencyInfo::GetLeftTime() const
{
    double elapsed = static_cast<double>(UserInfo::Ts() - syncTime);
    return std::max(0.0, UserInfo::LeftRecoverStrengthMilliseconds - elapsed);
}

std::string FreaquencyInfo::TimerText() const
{
    if (FrequencyIsFull())
        return LanguageData::GetLocalization("Max");
    return TimeHelper::TimeFormatShort(static_cast<int32_t>(GetLeftTime() / 1000.0));
}

void FreaquencyInfo::CheckAddFrequency()
{
    // A server answer has brought a new time to the next point, counted from its arrival.
    if (UserInfo::LeftRecoverStrengthMilliseconds != trackedLeft)
        SyncGetTime();
    const double left = UserInfo::LeftRecoverStrengthMilliseconds;
    if (left <= 0 || GetLeftTime() > 0)
        return;
    UserInfo::Strength += 1;
    // The next period starts when this point fell due, not at the last sync: measured from the
    // sync, every later period would already be over and the rest would arrive at once.
    syncTime += static_cast<int64_t>(left);
    if (UserInfo::Strength < UserInfo::MaxStrength && UserInfo::RecoverStrengthMilliseconds > 0)
        UserInfo::LeftRecoverStrengthMilliseconds = static_cast<double>(UserInfo::RecoverStrengthMilliseconds);
    else
        UserInfo::LeftRecoverStrengthMilliseconds = 0;
    trackedLeft = UserInfo::LeftRecoverStrengthMilliseconds;
}

void FreaquencyInfo::UseFrequencyToDo(std::function<void()> action)
{
    if (UserInfo::Strength > 0) {
        NetManager::Instance().CostStrength(std::move(action), {});
        return;
    }
    ModelViews::Get().OpenEnergyScreen();
    Dbg::Log("frequency not enough ");
}

int32_t FreaquencyInfo::GetFreeCount() const
{
    return UserInfo::DailyADStrength;
}
int32_t FreaquencyInfo::FreeAddCount() const
{
    return UserInfo::AdvStrength;
}
