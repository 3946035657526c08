/*
 * Photographs the game's screens in several languages and aspects, and checks that their texts
 * fit. Run first makes the pictures of the bare components, then creates a Shooter for each pair
 * of language and aspect. A Shooter sets up a headless world with a throwaway store and a made-up
 * account, then takes each entry of Screens in turn: reset, backdrop, open, wait, check that it
 * shows, render, save. Texts that do not fit gather in two lists shared by all Shooters, which Run
 * prints at the end and which help decide its exit code.
 */
#include "app/ScreenGallery.h"

#include <unistd.h>

#include <algorithm>
#include <any>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "engine/KeyValueStore.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"
#include "game/core/ConfirmUIData.h"
#include "game/entry/PlayLevel.h"
#include "game/infra/Messenger.h"
#include "game/level/AutoPlayer.h"
#include "game/level/GameManager.h"
#include "game/level/GameSettlementEnum.h"
#include "game/localisation/LanguageData.h"
#include "game/localisation/PlatformLanguage.h"
#include "game/net/UserInfo.h"
#include "game/platform/AdController.h"
#include "game/platform/PlatformController.h"
#include "game/playerdata/PlayerDataManager.h"
#include "game/playerdata/PlayerSettingComponent.h"
#include "game/playerdata/PlayerTaskInfo.h"
#include "game/screens/ingame/PauseUI_UIView.h"
#include "game/screens/ingame/PlayerGuideUI_UIView.h"
#include "game/screens/ingame/ReviveUI_UIView.h"
#include "game/screens/ingame/SettlementUI_UIView.h"
#include "game/screens/menu/CionBackUI_UIView.h"
#include "game/screens/menu/ConfirmUI_UIView.h"
#include "game/screens/menu/GetFrequencyUI_UIView.h"
#include "game/screens/menu/GetPropUI_UIView.h"
#include "game/screens/menu/GuideUI_UIView.h"
#include "game/screens/menu/LoadingUI_UIView.h"
#include "game/screens/menu/LotteryUI_UIView.h"
#include "game/screens/menu/MainMenu_UIView.h"
#include "game/screens/menu/OpenBoxUI_UIView.h"
#include "game/screens/menu/PiggyBankUI_UIView.h"
#include "game/screens/menu/SettingUI_UIView.h"
#include "game/screens/menu/ShopUI_UIView.h"
#include "game/screens/menu/StarUI_UIView.h"
#include "game/screens/menu/SubmitInfoUI_UIView.h"
#include "game/screens/menu/TaskUI_UIView.h"
#include "game/screens/menu/ThemeUI_UIView.h"
#include "game/screens/menu/TipUI_UIView.h"
#include "game/screens/menu/WaitUI_UIView.h"
#include "game/stage/GameStage_UIView.h"
#include "game/ui/Gallery.h"
#include "game/ui/GameBackUI_UIView.h"
#include "game/ui/TextFit.h"
#include "game/ui/UIManager.h"
#include "uikit/GRoot.h"

namespace screengallery {
namespace {

namespace fs = std::filesystem;

// The account every screen is shown with: a player some days in, mid-way through level 12.
void RepresentativeAccount()
{
    using E = PlayerSettingEnum;
    PlayerSettingComponent::SaveSetting(E::Coins, int32_t{2380});
    PlayerSettingComponent::SaveSetting(E::Stars, int32_t{14});
    PlayerSettingComponent::SaveSetting(E::PigBankCoinNum, int32_t{1200});
    PlayerSettingComponent::SaveSetting(E::PigBankKeyNum, int32_t{2});
    PlayerSettingComponent::SaveSetting(E::Prop1, int32_t{2});
    PlayerSettingComponent::SaveSetting(E::Prop2, int32_t{1});
    PlayerSettingComponent::SaveSetting(E::Prop3, int32_t{3});
    PlayerSettingComponent::SaveSetting(E::Prop4, int32_t{5});
    PlayerSettingComponent::SaveSetting(E::GameBackground, int32_t{3});
    PlayerSettingComponent::SaveJson(E::UnLockBackGrounds, std::vector<int32_t>{1, 2, 3});  // the one in use is owned
    PlayerSettingComponent::SaveSetting(E::PlyerGuideLevel, int32_t{2});
    UserInfo::SetUserToken("gallery.token");
    UserInfo::SetUserId("gallery");
    UserInfo::CurLevel = 12;
    UserInfo::N1 = 0;  // the cash presentation
    UserInfo::Usd = 1950;
    UserInfo::Coins = 2380;
    UserInfo::Strength = 4;
    UserInfo::MaxStrength = 5;
    // Ten minutes for a full recovery, with 5 min 12 s of it left.
    UserInfo::RecoverStrengthMilliseconds = 600000;
    UserInfo::LeftRecoverStrengthMilliseconds = 312000;
    UserInfo::DailyADStrength = 3;
    UserInfo::AdvStrength = 2;
    UserInfo::LoginDay = 4;
    UserInfo::TotalDay = 4;
    UserInfo::passRewardInfo = {7, 15, 2, 50, 1, true, 15};
    UserInfo::wheelRewardInfo = UserInfo::WheelRewardInfo{3, 3, 25, 2, 1, 2};
    // The real time, not a fixed one: whatever a screen derives from it can differ between two
    // runs, although the world's seed is the same.
    UserInfo::SetTs(engine::Time::UtcNowMs());
    PlayerTaskInfo& tasks = PlayerDataManager::Instance().playerTaskInfo();
    tasks.InitInfo();
    // The task progress comes from four settlements counted after InitInfo, not from fields set by
    // hand.
    for (int i = 0; i < 4; ++i)
        tasks.OnSettlement(18);
}

// What lies beneath the screen when it opens; Backdrop builds it.
enum class Over : int { None = 0, Loading = 1, Menu = 2, Stage = 3 };

// One picture to take. Several entries may share a view, as the win and lose settlements do, so
// the file name has to be distinct or a later picture overwrites an earlier one. The view's name
// serves the report of missing screens, while showing makes the actual check.
struct Screen {
    std::string file;  // picture name
    std::string view;  // the view that must show for the picture to be taken
    Over over;
    std::function<void()> open;
    int loadingAt = 70;  // over the loading screen: the progress it shows
    std::function<bool()> showing = {};
};

// The picture of view T; open shows it (nothing: it shows from the backdrop).
template <class T>
Screen Of(std::string file, Over over, std::function<void()> open = [] {}, int loadingAt = 70)
{
    // The name and the check both come from T, so they cannot disagree. IsShowing needs the type
    // at compile time, which is why it is wrapped in a function here.
    return {std::move(file), T::Info().name, over, std::move(open), loadingAt,
            [] { return UIManager::Instance().IsShowing<T>(); }};
}

// Opens view T with data.
template <class T>
std::function<void()> Opens(std::any data = {})
{
    // The lambda keeps its own copy of data. std::any remembers the exact type put in, and a cast
    // back must name that same type, so arguments are spelled like int32_t{4} and a change of type
    // has to be made in the view as well.
    return [data] { UIManager::Instance().OpenUI<T>(data); };
}

// The list is built anew for each Shooter, and its functions run later, one by one, on the
// backdrop their entry names. To add a screen, add an entry here: the loop in Shooter::Run needs
// no change.
std::vector<Screen> Screens()
{
    std::vector<Screen> s = {
        Of<LoadingUI_UIView>("LoadingUI", Over::Loading),
        Of<MainMenu_UIView>("MainMenu", Over::Menu),
        Of<GameStage_UIView>("GameStage", Over::Stage),
        Of<ConfirmUI_UIView>("ConfirmUI", Over::Loading,
                             [] {
                                 // The texts are looked up when the dialog opens, and so in the
                                 // language chosen for this set of pictures.
                                 ConfirmUIData d;
                                 d.BigTip = LanguageData::GetLocalization("网络连接失败提示");
                                 d.SmallTip = LanguageData::GetLocalization("网络连接失败说明");
                                 UIManager::Instance().OpenUI<ConfirmUI_UIView>(d);
                             },
                             10),
        Of<TipUI_UIView>("TipUI", Over::Menu, [] { TipUI_UIView::Tip(LanguageData::GetLocalization("敬请期待。。。")); }),
        Of<WaitUI_UIView>("WaitUI", Over::Stage, Opens<WaitUI_UIView>()),
        Of<SettlementUI_UIView>("SettlementUI_Win", Over::Stage, Opens<SettlementUI_UIView>(GameSettlementEnum::Win)),
        Of<SettlementUI_UIView>("SettlementUI_Lose", Over::Stage,
                                Opens<SettlementUI_UIView>(GameSettlementEnum::Lose_TimeDown)),
        Of<ReviveUI_UIView>("ReviveUI", Over::Stage, Opens<ReviveUI_UIView>(GameSettlementEnum::Lose_TimeDown)),
        Of<PauseUI_UIView>("PauseUI", Over::Stage, Opens<PauseUI_UIView>()),
        Of<GetPropUI_UIView>("GetPropUI", Over::Stage, Opens<GetPropUI_UIView>(int32_t{4})),
        Of<ShopUI_UIView>("ShopUI", Over::Menu, Opens<ShopUI_UIView>()),
        Of<GetFrequencyUI_UIView>("GetFrequencyUI", Over::Menu, Opens<GetFrequencyUI_UIView>()),
        Of<CionBackUI_UIView>("CionBackUI", Over::Menu, Opens<CionBackUI_UIView>()),
        Of<SubmitInfoUI_UIView>("SubmitInfoUI", Over::Menu, Opens<SubmitInfoUI_UIView>()),
        Of<LotteryUI_UIView>("LotteryUI", Over::Menu, Opens<LotteryUI_UIView>()),
        Of<PiggyBankUI_UIView>("PiggyBankUI", Over::Menu, Opens<PiggyBankUI_UIView>()),
        Of<OpenBoxUI_UIView>("OpenBoxUI", Over::Menu, Opens<OpenBoxUI_UIView>()),
        Of<StarUI_UIView>("StarUI", Over::Menu, Opens<StarUI_UIView>()),
        Of<TaskUI_UIView>("TaskUI", Over::Menu, Opens<TaskUI_UIView>()),
        Of<ThemeUI_UIView>("ThemeUI", Over::Menu, Opens<ThemeUI_UIView>()),
        Of<SettingUI_UIView>("SettingUI", Over::Menu, Opens<SettingUI_UIView>()),
    };
    // The first-time guides over a level: a prop on the prop bar, the bomb tile.
    s.push_back(Of<PlayerGuideUI_UIView>("PlayerGuideUI_Prop", Over::Stage, [] {
        // If no view comes back there is no guide to choose. The showing check then lists the
        // screen as missing.
        if (auto* v = UIManager::Instance().OpenUI<PlayerGuideUI_UIView>())
            v->ShowPropGuide(1);
    }));
    s.push_back(Of<PlayerGuideUI_UIView>("PlayerGuideUI_Tile", Over::Stage, [] {
        if (auto* v = UIManager::Instance().OpenUI<PlayerGuideUI_UIView>())
            v->ShowTileInfoGuide(TileTypeEnum::Boom);
    }));
    // The help screen, every page of it.
    for (int page = 0; page < GuideUI_UIView::PageCount; ++page)
        s.push_back(Of<GuideUI_UIView>("GuideUI_" + std::to_string(page + 1), Over::Menu, [page] {
            // page is captured by value, since the loop is over by the time this runs. Files count
            // from 1 and pages from 0: GuideUI_1 holds page 0.
            if (auto* v = UIManager::Instance().OpenUI<GuideUI_UIView>())
                v->ShowPageAt(page);
        }));
    return s;
}

// The name becomes the folder of the pictures; w and h are the size in pixels of both the rendered
// frame and the screen the layout is fitted to.
struct Aspect {
    const char* name;
    int w, h;
};

// Texts too big for their fields, as "where: text — why" (the design units are the same at
// every aspect, so the first aspect's pictures are checked).
std::vector<std::string> misfits;
// Misfits without any letters. They are printed but do not make the run fail, unlike the list
// above. Both lists grow over all languages.
std::vector<std::string> shrunkNumbers;

// Takes all pictures of one language and aspect. world and platform point at locals of Run and are
// valid only while it is working, so Reset and Backdrop must not be called from outside it.
class Shooter {
public:
    Shooter(const std::string& dir, const Aspect& a, bool checkFit) : out(dir), aspect(a), checkFit(checkFit) {}
    // Makes every picture of this language and aspect; false when the game could not be set up.
    bool Run(std::vector<std::string>& missing, int& written);

private:
    void Reset();
    void Backdrop(const Screen& s);

    std::string out;
    Aspect aspect;
    bool checkFit;  // the texts are checked against their fields
    engine::World* world = nullptr;
    engine::Platform* platform = nullptr;
};

void Shooter::Reset()
{
    // Ends the level before its views are taken away, then runs two frames with the old screens
    // closed, before the next backdrop is built. Without this a picture could show remains of the
    // one before it, including one that failed to open.
    UIManager& ui = UIManager::Instance();
    GameManager::Instance().OnExitGame();
    ui.ClearAll();
    // The cached views too: each picture starts from nothing.
    ui.CloseUI<MainMenu_UIView>();
    ui.CloseUI<TipUI_UIView>();
    world->StepFrames(2);
}

// Brings up what s lies over and leaves it in a steady state, as the world is stepped for another
// second after the screen itself opens.
void Shooter::Backdrop(const Screen& s)
{
    UIManager& ui = UIManager::Instance();
    switch (s.over) {
    case Over::None: break;
    case Over::Loading:
        // Held at a chosen progress, so the bar is the same in each picture however far the
        // loading has really come.
        if (auto* l = ui.OpenUI<LoadingUI_UIView>())
            l->Freeze(s.loadingAt);
        break;
    case Over::Menu:
        ui.OpenUI<MainMenu_UIView>();
        world->StepSeconds(1.0);  // the opening animation and the number rolls
        break;
    case Over::Stage: {
        // The stage view is opened before the level starts in it.
        ui.OpenUI<GameStage_UIView>();
        GameManager::Instance().StartGame(0);
        // A few pairs in: the clock runs, stars are in the bar, the board has gaps.
        engine::GameObject& player = world->CreateObject("GalleryPlayer");
        player.AddComponent<AutoPlayer>();
        // Seven seconds are played, then the player is removed and one more second lets its last
        // moves finish. The pause comes last: without it the level's clock would run on under the
        // dialog being photographed, and pausing earlier would catch tiles in motion.
        world->StepSeconds(7.0);
        player.Destroy();
        world->StepSeconds(1.0);
        GameManager::Instance().PauseSwitch(true);
        break;
    }
    }
}

// Returns false when the stage cannot be prepared or a picture cannot be saved. A screen that does
// not show is only added to missing, and written counts the pictures saved.
bool Shooter::Run(std::vector<std::string>& missing, int& written)
{
    // The process id keeps galleries that run at the same time apart. A file left under the same
    // id is removed first, so the account does not start from old data.
    const fs::path storePath = fs::temp_directory_path() / ("vossik-gallery-" + std::to_string(::getpid()) + ".sqlite");
    fs::remove(storePath);
    bool ok = true;
    {
        // The store is declared before the world that holds a pointer to it, so it is destroyed
        // after it. The enclosing block ends before the file is removed, which means the store is
        // gone by then.
        engine::KeyValueStore store(storePath.string());
        engine::WorldOptions wo;
        wo.headless = true;
        wo.seeded = true;
        // The same seed for each set, so that the languages and aspects can be compared picture by
        // picture.
        wo.seed = 12;
        engine::World w(wo);
        world = &w;
        w.SetStore(&store);
        // The size is given to the input here, to the renderer at its creation and to the UI root
        // below. The three have to agree, or the layout would not match the frame.
        w.input().screenSize = {static_cast<float>(aspect.w), static_cast<float>(aspect.h)};
        auto plat = engine::CreateHeadlessPlatform();
        platform = plat.get();
        auto renderer = engine::Renderer::CreateHeadless(aspect.w, aspect.h);
        renderer->SetClearColor(engine::Color::FromHex(0x3b2470));
        uikit::GRoot::Instance().ApplyWindowSize(w.input().screenSize);
        // This state is static and outlives a world. Each Shooter runs in the same process, so it
        // would otherwise inherit the account and the listeners of the set before.
        UserInfo::Reset();
        Messenger::Cleanup();
        AdController::ResetForNewRun();
        PlatformController::ResetForNewRun();
        std::string error;
        if (!playlevel::PrepareStage(w, *platform, renderer.get(), error)) {
            std::fprintf(stderr, "gallery: %s\n", error.c_str());
            ok = false;
        } else {
            // The account is filled in only after the game has been set up, and before any screen
            // opens, because the screens show its values.
            RepresentativeAccount();
            fs::create_directories(out);
            if (checkFit)
                for (const auto& m : textfit::CheckDesignedTexts())
                    misfits.push_back(out + " (designed): " + textfit::Describe(m));
            for (const Screen& s : Screens()) {
                Reset();
                Backdrop(s);
                s.open();
                w.StepSeconds(1.0);  // its opening transition
                // Opening may have had no effect. The screen is then noted and skipped, and the
                // Reset of the next turn clears away whatever did open.
                if (!s.showing()) {
                    missing.push_back(s.view);
                    continue;
                }
                renderer->RenderFrame();
                std::string err;
                if (!renderer->SavePng(out + "/" + s.file + ".png", &err)) {
                    std::fprintf(stderr, "gallery: %s\n", err.c_str());
                    ok = false;
                    // A failed save ends this set at once, and the caller then gives up the whole
                    // gallery.
                    break;
                }
                ++written;
                if (checkFit) {
                    std::vector<textfit::Misfit> found;
                    textfit::CheckShown(uikit::GRoot::Instance(), s.file, found);
                    for (const auto& m : found) {
                        // Numbers are the layout's: their fields shrink them by design (noted only).
                        const bool words = std::any_of(m.text.begin(), m.text.end(), [](char c) {
                            // A single letter makes the text count as words. Every byte of a
                            // non-ASCII character in UTF-8 is 0x80 or above, so Russian or
                            // Japanese text counts too: "12:45" is a number, "Lv 3" is not. The
                            // cast matters because isalpha is undefined for negative char values.
                            return std::isalpha(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 0x80;
                        });
                        (words ? misfits : shrunkNumbers).push_back(out + ": " + textfit::Describe(m));
                    }
                }
            }
            // Leaves the last level and closes its views while the world still exists.
            Reset();
        }
        // Both are about to be destroyed at the end of this block, so the pointers are dropped
        // first.
        world = nullptr;
        platform = nullptr;
    }
    fs::remove(storePath);
    return ok;
}

}  // namespace

int Run(const std::string& dir, const std::string& lang)
{
    const Aspect aspects[] = {{"1080x1920", 1080, 1920}, {"9x21", 1080, 2520}, {"3x4", 1440, 1920}};
    std::vector<std::pair<std::string, std::string>> languages = {
        {"en", "en_US"}, {"id", "id_ID"}, {"ja", "ja_JP"}, {"ko", "ko_KR"}, {"ru", "ru_RU"}};
    if (!lang.empty())
        languages = {{lang.substr(0, lang.find('_')), lang}};
    // The bare components first: their world has no store and no account.
    if (const int code = gallery::Run(dir + "/parts"); code != 0)
        return code;
    int written = 0;
    std::vector<std::string> missing;
    for (const auto& [folder, code] : languages) {
        // Set before any Shooter of this language starts, because texts are looked up as screens
        // are built. The override is still in force when Run returns.
        PlatformLanguage::SetOverride(code);
        LanguageData::ApplyFontFace();
        for (const Aspect& a : aspects) {
            // Emptied for each set, so the closing line carries the names from the last one, while
            // written adds up over all of them.
            missing.clear();
            // Only the first aspect is checked for fit, which is told by its address. The loop
            // must therefore take a by reference; the address of a copy would never match.
            if (!Shooter(dir + "/" + folder + "/" + a.name, a, &a == &aspects[0]).Run(missing, written))
                return 1;
        }
    }
    std::printf("gallery: %d screen pictures", written);
    if (!missing.empty()) {
        std::printf("; not in the game yet:");
        for (const auto& m : missing)
            std::printf(" %s", m.c_str());
    }
    std::printf("\n");
    for (const auto& m : shrunkNumbers)
        std::printf("number shrunk to fit: %s\n", m.c_str());
    for (const auto& m : misfits)
        std::printf("text too big: %s\n", m.c_str());
    // Words that do not fit turn the exit code to 1 even though every picture was written. Missing
    // screens and shrunk numbers leave it at 0.
    if (!misfits.empty()) {
        std::printf("gallery: %zu texts do not fit their fields\n", misfits.size());
        return 1;
    }
    return 0;
}

}  // namespace screengallery
