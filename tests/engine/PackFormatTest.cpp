/*
 * Builds asset packs and PNG pictures in memory, damages some of them, and checks what the readers
 * take and how they word a refusal. A pack comes scrambled from mediatest::Pack and has to be
 * unscrambled before Reader::Parse or AssetPack::FromMemory gets it. The pictures are put together
 * chunk by chunk with valid checksums, so that a test can break one rule at a time. The last test
 * joins both halves by loading a cut picture out of a pack while it listens to the log.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include "MediaFixtures.h"
#include "engine/pack/AssetPack.h"
#include "engine/pack/MediaCheck.h"

using namespace packformat;

namespace {
// Takes the file by value, so the caller's bytes stay scrambled and can be opened again. The name
// "effects" given here is the one the damage test looks for in each error.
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
    // Stops the test here on a null entry, because the next line reads through the pointer.
    ASSERT_TRUE(e);
    EXPECT_EQ(e->type, EntryType::Effect);
    // The folder belongs to the name and has to be given; only the extension may be left off.
    EXPECT_EQ(r->Find("bg/背景3")->type, EntryType::Texture);
    EXPECT_EQ(std::string(r->Data(*r->Find("click.wav")), r->Data(*r->Find("click.wav")) + 3), "wav");
    // A name with an extension must match in full: "click" is in the pack, but as a wav.
    EXPECT_EQ(r->Find("click.ogg"), nullptr);
    EXPECT_EQ(r->Find("missing"), nullptr);
}

TEST(PackFormat, ScrambleIsInvertibleAndCoversOnlyTheLeadingStretch)
{
    std::vector<uint8_t> b(kScrambleLength + 100);
    // Seven is odd, so any 256 bytes in a row all differ, and a byte that was moved or changed
    // shows up in the comparison.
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
    // Each case changes a fresh copy of the good pack. The flips use XOR with one bit, so the byte
    // is certain to change whatever it held. The last case hands over a pack that is already
    // unscrambled; Open unscrambles it a second time, and the result must not pass as a pack.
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
    // The undamaged file opens in the same way, so the refusals above come from the damage and not
    // from the fixture.
    std::string err;
    EXPECT_TRUE(Open(good, err)) << err;
}

TEST(PackFormat, WriterRejectsRepeatedAndEmptyNames)
{
    Writer w;
    std::string err;
    // An entry without bytes is accepted; it is the name that must be present and new.
    EXPECT_TRUE(w.Add("a", EntryType::Binary, {}, err));
    EXPECT_FALSE(w.Add("a", EntryType::Binary, {}, err));
    EXPECT_FALSE(w.Add("", EntryType::Binary, {}, err));
}

TEST(AssetPack, DecodesEachEntryOnceAndRefusesWrongTypes)
{
    auto file = mediatest::Pack({{"click.wav", mediatest::Wav(0.25f)},
                                 {"Gold.effect.json", mediatest::Bytes(R"({"emitters":[{"rate":5}]})")},
                                 {"notes.txt", mediatest::Bytes("hello")}});
    // FromMemory is given plain bytes, so the test undoes the disk form itself.
    packformat::Unscramble(file.data(), file.size());
    std::string err;
    auto pack = engine::AssetPack::FromMemory(file, "sounds", err);
    ASSERT_TRUE(pack) << err;
    auto clip = pack->Load<engine::AudioClip>("click");
    ASSERT_TRUE(clip);
    // Wav writes 0.25 × 8000 = 2000 samples, which at 8000 Hz last a quarter of a second.
    EXPECT_NEAR(clip->length(), 0.25f, 1e-3);
    // The full name must give the same clip as the short one. An equal clip decoded a second time
    // would be another object and fail here.
    EXPECT_EQ(pack->Load<engine::AudioClip>("click.wav"), clip);
    EXPECT_TRUE(pack->Load<engine::EffectModel>("Gold"));
    EXPECT_EQ(pack->Load<engine::AudioClip>("notes"), nullptr);  // text is not a sound
    EXPECT_EQ(pack->Bytes("notes")->text(), "hello");
}

namespace {
// A PNG of w x h pixels of colour type 6 (or 3 with a palette when palette is set), whose rows
// are given filter bytes `filter` and cut `rowsShort` rows short before compression.
std::vector<uint8_t> Png(uint32_t w, uint32_t h, bool palette = false, uint8_t filter = 0, uint32_t rowsShort = 0,
                         bool withPalette = true)
{
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto be32 = [](std::vector<uint8_t>& v, uint32_t x) {
        for (int s = 24; s >= 0; s -= 8)
            v.push_back(static_cast<uint8_t>(x >> s));
    };
    // Appends one chunk. The length counts the body alone, while the checksum covers the type and
    // the body, which is why the two are joined in crcd first.
    auto chunk = [&](const char* type, const std::vector<uint8_t>& body) {
        be32(out, static_cast<uint32_t>(body.size()));
        std::vector<uint8_t> crcd(type, type + 4);
        crcd.insert(crcd.end(), body.begin(), body.end());
        out.insert(out.end(), crcd.begin(), crcd.end());
        be32(out, Crc32(crcd.data(), crcd.size()));
    };
    std::vector<uint8_t> ihdr;
    be32(ihdr, w);
    be32(ihdr, h);
    ihdr.insert(ihdr.end(), {8, static_cast<uint8_t>(palette ? 3 : 6), 0, 0, 0});
    chunk("IHDR", ihdr);
    // Without the PLTE chunk the header still says colour type 3, which is the contradiction one
    // damage case needs. The two colours match the indices 0 and 1 written below.
    if (palette && withPalette)
        chunk("PLTE", {255, 0, 0, 0, 255, 0});
    std::vector<uint8_t> raw;
    // The sum stands on the left because h - rowsShort would wrap round if rowsShort were the
    // larger. With h = 3 and rowsShort = 1, rows 0 and 1 are written while the header still
    // promises three.
    for (uint32_t y = 0; y + rowsShort < h; ++y) {
        raw.push_back(filter);
        for (uint32_t x = 0; x < w * (palette ? 1 : 4); ++x)
            raw.push_back(static_cast<uint8_t>(palette ? (x + y) % 2 : x * 13 + y));
    }
    // compressBound gives the largest size the result can have; compress then puts the real length
    // into size, and the buffer is cut to it.
    uLongf size = compressBound(raw.size());
    std::vector<uint8_t> z(size);
    compress(z.data(), &size, raw.data(), raw.size());
    z.resize(size);
    chunk("IDAT", z);
    chunk("IEND", {});
    return out;
}
}  // namespace

TEST(PictureCheck, AWholePictureIsTakenAndEveryCutIsRefused)
{
    std::string why;
    for (const auto& png : {Png(5, 3), Png(1, 1), Png(7, 2, true)}) {
        EXPECT_TRUE(mediacheck::CheckPicture(png.data(), png.size(), why)) << why;
        // Tries each length from 0 up to one byte less than the whole, so even a picture that
        // lacks only the last byte of its IEND chunk must be refused.
        for (size_t cut = 0; cut < png.size(); ++cut)
            EXPECT_FALSE(mediacheck::CheckPicture(png.data(), cut, why)) << "cut at " << cut << " of " << png.size();
    }
}

TEST(PictureCheck, DamageIsRefusedWithItsReason)
{
    auto flipped = Png(5, 3);
    // The last 16 bytes are the checksum of IDAT (4) and the IEND chunk (12). The byte 20 from the
    // end is therefore still in the compressed data, and the checksum of the chunk no longer fits
    // it.
    flipped[flipped.size() - 20] ^= 0x40;  // inside the image data
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* says;
    };
    // Apart from the flipped one, the PNGs here carry correct checksums, so the check gets as far
    // as the rule in question. 9 is no PNG filter type, as those run from 0 to 4. The 9000 × 1
    // picture has few pixels, so it is its width that is too large.
    const Case cases[] = {
        {"a flipped byte", flipped, "checksum"},
        {"a row with no known filter", Png(5, 3, false, 9), "unknown filter"},
        {"image data a row short", Png(5, 3, false, 0, 1), "cut off"},
        {"an empty picture", Png(0, 3), "empty or too large"},
        {"a huge picture", Png(9000, 1), "empty or too large"},
        {"a palette picture without its palette", Png(4, 2, true, 0, 0, false), "no palette"},
        {"not a picture", mediatest::Bytes("GIF89a, say"), "not a PNG"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(mediacheck::CheckPicture(c.bytes.data(), c.bytes.size(), why)) << c.what;
        EXPECT_NE(why.find(c.says), std::string::npos) << c.what << ": " << why;
    }
}

// A picture cut off inside a pack is refused with its reason once; asked for again (every frame
// that draws it) it is neither decoded nor reported again.
TEST(AssetPack, ACutOffPictureIsReportedOnceAndRemembered)
{
    auto renderer = engine::Renderer::CreateHeadless(16, 16);
    ASSERT_TRUE(renderer);
    const auto whole = Png(4, 4);
    // Forty bytes hold the signature (8), the IHDR chunk (25) and 7 of the 8 bytes that open the
    // IDAT chunk, so the picture ends before any image data.
    auto file = mediatest::Pack({{"ui/lock.png", std::vector<uint8_t>(whole.begin(), whole.begin() + 40)},
                                 {"ui/clock.png", whole}});
    Unscramble(file.data(), file.size());
    std::string err;
    auto pack = engine::AssetPack::FromMemory(std::move(file), "gamestage", err);
    ASSERT_TRUE(pack) << err;
    // Static, so that the listener can reach it without a capture. It outlives the test, which is
    // why it is cleared before use in case the test is repeated in one process.
    static std::vector<std::string> lines;
    lines.clear();
    engine::Log::SetListener([](engine::Severity, const std::string& line, void*) { lines.push_back(line); }, nullptr);
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(pack->Load<engine::Texture>("ui/lock"), nullptr);
        EXPECT_NE(pack->Load<engine::Texture>("ui/clock"), nullptr);
    }
    // The listener is taken off before the first ASSERT that follows, because a failing ASSERT
    // leaves the test at once and would leave the listener in place for later tests.
    engine::Log::SetListener(nullptr, nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("cannot decode picture 'ui/lock.png': the picture is cut off"), std::string::npos)
        << lines[0];
}
