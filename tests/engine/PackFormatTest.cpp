#include <gtest/gtest.h>

#include "MediaFixtures.h"
#include "engine/pack/AssetPack.h"

using namespace packformat;

namespace {
std::optional<Reader> Open(std::vector<uint8_t> file, std::string& err)
{
    Unscramble(file.data(), file.size());
    return Reader::Parse(std::move(file), "effects", err);
}
}  // namespace

TEST(PackFormat, RoundTripsNamedTypedEntriesAndFindsThemWithoutExtension)
{
    auto file = mediatest::Pack({{"ClesrEffect.effect.json", mediatest::Bytes("{}")},
                                 {"bg/背景3.png", mediatest::Bytes("png")},
                                 {"click.wav", mediatest::Bytes("wav")}});
    // The leading stretch is scrambled on disk: no readable signature.
    EXPECT_NE(std::string(file.begin(), file.begin() + 4), "VSPK");
    std::string err;
    auto r = Open(file, err);
    ASSERT_TRUE(r) << err;
    ASSERT_EQ(r->Entries().size(), 3u);
    const Entry* e = r->Find("ClesrEffect");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->type, EntryType::Effect);
    EXPECT_EQ(r->Find("bg/背景3")->type, EntryType::Texture);
    EXPECT_EQ(std::string(r->Data(*r->Find("click.wav")), r->Data(*r->Find("click.wav")) + 3), "wav");
    EXPECT_EQ(r->Find("click.ogg"), nullptr);
    EXPECT_EQ(r->Find("missing"), nullptr);
}

TEST(PackFormat, ScrambleIsInvertibleAndCoversOnlyTheLeadingStretch)
{
    std::vector<uint8_t> b(kScrambleLength + 100);
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<uint8_t>(i * 7);
    auto s = b;
    Scramble(s.data(), s.size());
    EXPECT_NE(std::vector<uint8_t>(s.begin(), s.begin() + kScrambleLength),
              std::vector<uint8_t>(b.begin(), b.begin() + kScrambleLength));
    EXPECT_EQ(std::vector<uint8_t>(s.begin() + kScrambleLength, s.end()),
              std::vector<uint8_t>(b.begin() + kScrambleLength, b.end()));
    Unscramble(s.data(), s.size());
    EXPECT_EQ(s, b);
}

TEST(PackFormat, EveryKindOfDamageIsAnErrorNamingThePack)
{
    const auto good = mediatest::Pack({{"a.json", mediatest::Bytes("{\"x\":1}")},
                                       {"b.png", std::vector<uint8_t>(6000, 9)}});  // longer than the stretch
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    const std::vector<Case> cases = {
        {"empty", [](auto& f) { f.clear(); }},
        {"truncated header", [](auto& f) { f.resize(10); }},
        {"truncated body", [](auto& f) { f.pop_back(); }},
        {"extra bytes", [](auto& f) { f.push_back(0); }},
        {"flipped byte in the signature", [](auto& f) { f[1] ^= 0x01; }},
        {"flipped byte in the header", [](auto& f) { f[9] ^= 0x80; }},
        {"flipped byte in the index", [](auto& f) { f[30] ^= 0x10; }},
        {"flipped byte late in the stretch", [](auto& f) { f[kScrambleLength - 1] ^= 0x04; }},
        {"flipped byte after the stretch", [](auto& f) { f[f.size() - 5] ^= 0x01; }},
        {"foreign file (PNG)", [](auto& f) {
             f = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 1, 0, 0, 0, 1, 8, 6};
         }},
        {"unscrambled pack", [](auto& f) { Unscramble(f.data(), f.size()); }},
    };
    for (const auto& c : cases) {
        auto f = good;
        c.damage(f);
        std::string err;
        EXPECT_FALSE(Open(f, err)) << c.what;
        EXPECT_NE(err.find("asset pack 'effects'"), std::string::npos) << c.what << ": " << err;
    }
    std::string err;
    EXPECT_TRUE(Open(good, err)) << err;
}

TEST(PackFormat, WriterRejectsRepeatedAndEmptyNames)
{
    Writer w;
    std::string err;
    EXPECT_TRUE(w.Add("a", EntryType::Binary, {}, err));
    EXPECT_FALSE(w.Add("a", EntryType::Binary, {}, err));
    EXPECT_FALSE(w.Add("", EntryType::Binary, {}, err));
}

TEST(AssetPack, DecodesEachEntryOnceAndRefusesWrongTypes)
{
    auto file = mediatest::Pack({{"click.wav", mediatest::Wav(0.25f)},
                                 {"Gold.effect.json", mediatest::Bytes(R"({"emitters":[{"rate":5}]})")},
                                 {"notes.txt", mediatest::Bytes("hello")}});
    packformat::Unscramble(file.data(), file.size());
    std::string err;
    auto pack = engine::AssetPack::FromMemory(file, "sounds", err);
    ASSERT_TRUE(pack) << err;
    auto clip = pack->Load<engine::AudioClip>("click");
    ASSERT_TRUE(clip);
    EXPECT_NEAR(clip->length(), 0.25f, 1e-3);
    EXPECT_EQ(pack->Load<engine::AudioClip>("click.wav"), clip);
    EXPECT_TRUE(pack->Load<engine::EffectModel>("Gold"));
    EXPECT_EQ(pack->Load<engine::AudioClip>("notes"), nullptr);  // text is not a sound
    EXPECT_EQ(pack->Bytes("notes")->text(), "hello");
}
