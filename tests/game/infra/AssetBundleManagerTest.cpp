/*
 * Loads asset packs from a temporary folder and checks how they are served, both directly from
 * AssetBundleManager and through ResourceManager. The fixture writes the packs, runs frames until
 * loading ends and captures the log, so failures are checked by their messages as well as by null
 * results. ResourceManager adds two things on top of the packs: the resource folder is searched
 * first, and loaded objects may be kept in a cache.
 */
#include "MediaGameFixture.h"

using namespace mediatest;

namespace {
using Assets = GameMediaTest;
}

TEST_F(Assets, TheFivePacksLoadInOrderAndServeTheirContent)
{
    // Only two packs are given; LoadPacks writes the remaining three as empty ones, so all five
    // files exist.
    LoadPacks({{"effects", {{"Gold.effect.json", Bytes(R"({"emitters":[{"rate":3}]})")}}},
               {"menu", {{"Menu.ui.xml", Bytes("<package/>")}}}});
    auto& abm = AssetBundleManager::Instance();
    ASSERT_TRUE(abm.IsInited());
    // Names are given without an ending. The asked type supplies it: an EffectModel called Gold
    // comes from Gold.effect.json, a TextAsset called Note from Note.txt.
    EXPECT_TRUE(abm.LoadGameRes<engine::EffectModel>("effects", "Gold"));
    EXPECT_EQ(abm.LoadGameRes<engine::EffectModel>("effects", "Missing"), nullptr);
    ASSERT_TRUE(abm.menuBundle());
    EXPECT_TRUE(abm.menuBundle()->Contains("Menu.ui.xml"));
    EXPECT_TRUE(abm.gamestageBundle());
    // The UI packs are reached only through their properties.
    EXPECT_EQ(abm.LoadGameRes<engine::TextAsset>("menu", "Menu.ui.xml"), nullptr);
    EXPECT_EQ(Logged("un define ab name:menu"), 1);
    EXPECT_EQ(abm.LoadGameRes<engine::TextAsset>("gamestage", "x"), nullptr);
    EXPECT_EQ(Logged("un define ab name:gamestage"), 1);
}

TEST_F(Assets, ADamagedOrMissingPackIsLoggedWithItsNameAndLeavesTheOthersLoaded)
{
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;  // nullptr: no file at all
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"flipped byte in the scrambled stretch", [](auto& f) { f[40] ^= 0x20; }, "asset pack 'effects' is damaged"},
        {"truncated", [](auto& f) { f.resize(f.size() / 2); }, "asset pack 'effects' is damaged"},
        {"foreign", [](auto& f) { f = Bytes("GIF89a and some more bytes of another file"); }, "asset pack 'effects'"},
        {"missing", nullptr, "asset pack effects failed to load"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Set-up is repeated by hand to give each case an empty folder, a new world and a cleared
        // log. The framework's own TearDown then ends the last case.
        TearDown();
        SetUp();
        // An empty function counts as false, so the "missing" case writes no effects file.
        if (c.damage) {
            auto f = Pack({{"ClesrEffect.effect.json", Bytes(R"({"emitters":[{"rate":3}]})")}});
            c.damage(f);
            WriteFile(dir / "StreamingAssets" / "effects", f);
        }
        for (const char* p : {"gameback", "sounds", "menu", "gamestage"})
            WritePack(p, {});
        // LoadPacks would fill in the missing effects pack with an empty one and spoil that case,
        // so the other four are written above and only the loading is started here.
        StartLoadingAndWait();
        auto& abm = AssetBundleManager::Instance();
        EXPECT_FALSE(abm.IsLoading());
        // Loading has ended, yet the manager does not count as inited while one pack failed; the
        // packs before and after it are usable all the same.
        EXPECT_FALSE(abm.IsInited());
        EXPECT_FALSE(abm.IsLoaded("effects"));
        EXPECT_TRUE(abm.IsLoaded("gameback"));
        EXPECT_TRUE(abm.IsLoaded("gamestage"));
        EXPECT_EQ(abm.LoadGameRes<engine::EffectModel>("effects", "ClesrEffect"), nullptr);
        EXPECT_EQ(Logged(c.logged), 1);
    }
}

TEST_F(Assets, ResourceLookupTakesTheBuiltInStoreFirstThenThePack)
{
    WriteResource("effects/Note.txt", Bytes("from the store"));
    LoadPacks({{"effects", {{"Note.txt", Bytes("from the pack")}, {"Other.txt", Bytes("pack only")}}}});
    // Both places hold a Note, so the text tells which was searched first.
    EXPECT_EQ(ResourceManager::LoadResource<engine::TextAsset>("effects", "Note")->text(), "from the store");
    EXPECT_EQ(ResourceManager::LoadResource<engine::TextAsset>("effects", "Other")->text(), "pack only");
    EXPECT_EQ(ResourceManager::LoadResource<engine::TextAsset>("effects", "Nowhere"), nullptr);
    EXPECT_EQ(Logged("Resource not found effects/Nowhere"), 1);
    // Keys never reach outside the resource folder.
    WriteFile(dir / "secret.txt", Bytes("outside"));
    // The file does exist one level above the resource root, so the refusal is due to the key and
    // not to a missing file.
    EXPECT_FALSE(engine::ResourceStore::Contains("../secret.txt"));
}

TEST_F(Assets, CacheRulesKeepTypedObjectsAndCopiesOnInstantiate)
{
    LoadPacks({{"effects", {{"Gold.effect.json", Bytes(R"({"emitters":[{"rate":3}]})")}}}});
    // The third argument asks for the object to be kept, the fourth, used further down, for a copy
    // of it.
    auto a = ResourceManager::LoadResource<engine::EffectModel>("effects", "Gold", true);
    ASSERT_TRUE(a);
    EXPECT_EQ(ResourceManager::CacheSize(), 1u);
    // Asked without the cache flag, but an object already kept is still handed out: the same
    // pointer comes back.
    EXPECT_EQ(ResourceManager::LoadResource<engine::EffectModel>("effects", "Gold"), a);

    // The same key asked for as another type: nothing, and no further lookup.
    const int before = Logged("Resource not found");
    EXPECT_EQ(ResourceManager::LoadResource<engine::TextAsset>("effects", "Gold"), nullptr);
    // An unchanged count shows that the lookup stopped at the cached entry of the other type.
    EXPECT_EQ(Logged("Resource not found"), before);

    auto copy = ResourceManager::LoadResource<engine::EffectModel>("effects", "Gold", true, true);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, a);
    copy->emitters.clear();
    EXPECT_EQ(a->emitters.size(), 1u);  // the cached object stays untouched

    // Without cache nothing is kept.
    ResourceManager::ClearCache();
    ResourceManager::LoadResource<engine::EffectModel>("effects", "Gold");
    EXPECT_EQ(ResourceManager::CacheSize(), 0u);
    // A failed load leaves no entry behind even with caching on, so a later request is not
    // answered by a stored null.
    EXPECT_EQ(ResourceManager::LoadResource<engine::EffectModel>("effects", "none", true, true), nullptr);
    EXPECT_EQ(ResourceManager::CacheSize(), 0u);
}
