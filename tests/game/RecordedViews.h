// A ModelViews that records what the models asked to open, by the screen's class name, for
// the model tests (which run with no screens). Installed while it lives.
#pragma once

#include <algorithm>
#include <any>
#include <string>
#include <vector>

#include "game/board/TileTypeEnum.h"
#include "game/core/ConfirmUIData.h"
#include "game/core/ModelViews.h"
#include "game/level/GameSettlementEnum.h"

// Records each request to open, close or show something as one entry in requests, a name with
// optional data, and opens nothing. The constructor installs the object and keeps the one it
// replaced, which the destructor puts back, so nested instances must end in reverse order of
// creation. Tests read the entries through Count and Last, and set the two public flags to choose
// what the showing queries answer.
class RecordedViews : public ModelViews {
public:
    // data holds exactly the type given to Add, and any_cast must name that type: a std::string
    // for a tip, a pair of int32_t and bool for a background screen.
    struct Request {
        std::string view;
        std::any data;
    };

    RecordedViews() : previous(ModelViews::Install(this)) {}
    ~RecordedViews() override { ModelViews::Install(previous); }
    // A copy would never be installed itself, yet its destructor would reinstall previous and so
    // cut off the original.
    RecordedViews(const RecordedViews&) = delete;
    RecordedViews& operator=(const RecordedViews&) = delete;

    int Count(const std::string& view) const
    {
        return static_cast<int>(std::count_if(requests.begin(), requests.end(),
                                              [&](const Request& r) { return r.view == view; }));
    }
    // The data of the last request for view (empty when there was none).
    std::any Last(const std::string& view) const
    {
        // Searches from the newest entry back. A request made without data also gives an empty
        // result; Count tells the two apart.
        for (auto r = requests.rbegin(); r != requests.rend(); ++r)
            if (r->view == view)
                return r->data;
        return {};
    }

    std::vector<Request> requests;
    // Set by the test; OpenPropOffer does not change it.
    bool propOfferShowing = false;

    void OpenReviveOffer(GameSettlementEnum reason) override { Add("ReviveUI_UIView", reason); }
    void OpenSettlement(GameSettlementEnum result) override { Add("SettlementUI_UIView", result); }
    void OpenPause() override { Add("PauseUI_UIView"); }
    void OpenPropOffer(int32_t propId) override { Add("GetPropUI_UIView", propId); }
    bool IsPropOfferShowing() const override { return propOfferShowing; }
    void OpenEnergyScreen() override { Add("GetFrequencyUI_UIView"); }
    void OpenShop() override { Add("ShopUI_UIView"); }
    void OpenWallet() override { Add("CionBackUI_UIView"); }
    void OpenLottery() override { Add("LotteryUI_UIView"); }
    void OpenRatingPrompt() override { Add("StarUI_UIView"); }
    void OpenBackgroundScreen(int32_t id, bool isNew) override { Add("GetThemeUI_UIView", std::pair{id, isNew}); }
    void OpenWait() override { Add("WaitUI_UIView"); }
    // Recorded under a name of its own, so that Count("WaitUI_UIView") counts openings only.
    void CloseWait() override { Add("close WaitUI_UIView"); }
    void OpenConfirm(const ConfirmUIData& data) override { Add("ConfirmUI_UIView", data); }
    void ShowTip(const std::string& text) override { Add("TipUI_UIView", text); }
    void OpenGuideMask() override { Add("guide mask"); }
    void ShowMoveGuide(int32_t id1, int32_t id2) override { Add("guide move", std::pair{id1, id2}); }
    void ShowErrorGuide(int32_t step) override { Add("guide error", step); }
    void ShowTileInfoGuide(TileTypeEnum tileType) override { Add("guide tile", tileType); }
    void ShowPropGuide(int32_t propId) override { Add("guide prop", propId); }
    void CloseGuide() override { Add("close guide"); }
    bool IsGuideShowing() const override { return guideShowing; }
    // Neither the guide requests nor CloseGuide touch this flag.
    bool guideShowing = false;

private:
    void Add(std::string view, std::any data = {}) { requests.push_back({std::move(view), std::move(data)}); }
    ModelViews* previous;
};
