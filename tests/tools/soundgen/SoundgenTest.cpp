// The asset build's sounds: each effect of the recipe file is a mono 22.05 kHz clip of its stated
// length that is neither silent nor clipped, and the music loop is long enough and runs from its
// last sample into its first without a jump.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>

#include <nlohmann/json.hpp>

namespace {

nlohmann::json Recipes()
{
    // A missing recipe file makes the parser throw, which fails the calling test instead of giving
    // it an empty document.
    std::ifstream in(std::string(VOSSIK_SOUND_RECIPES) + "/sounds.json");
    return nlohmann::json::parse(in);
}

struct Clip {
    int rate = 0, channels = 0, bits = 0;
    std::vector<float> samples;
};

// Joins n bytes, at most four, lowest byte first as WAV stores them: 0x22 0x56 becomes 0x5622,
// which is 22050. The caller must have checked that the bytes exist.
uint32_t Le(const std::vector<uint8_t>& b, size_t at, int n)
{
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v |= uint32_t(b[at + i]) << (8 * i);
    return v;
}

// Reads only the plain layout with a 44-byte header and the sample data straight after it; it does
// not search for chunks. A missing, short or foreign file comes back as an empty clip with rate 0,
// which callers take as failure.
Clip ReadWav(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Clip c;
    if (b.size() < 44 || std::string(b.begin(), b.begin() + 4) != "RIFF" || std::string(b.begin() + 8, b.begin() + 12) != "WAVE")
        return c;
    c.channels = static_cast<int>(Le(b, 22, 2));
    c.rate = static_cast<int>(Le(b, 24, 4));
    c.bits = static_cast<int>(Le(b, 34, 2));
    uint32_t size = Le(b, 40, 4);
    // Both the size stated in the header and the real byte count limit the loop, so a truncated
    // file is not read past its end. The cast to a signed 16-bit value turns 0xFFFF into -1 before
    // scaling to the range from -1 up to just below 1.
    for (size_t i = 44; i + 1 < 44 + size && i + 1 < b.size(); i += 2)
        c.samples.push_back(static_cast<int16_t>(Le(b, i, 2)) / 32768.0f);
    return c;
}

// Decodes a whole Vorbis file but keeps only its first channel. A file that can't be opened gives
// an empty clip with rate 0, and bits stays 0 because Vorbis has no fixed sample width.
Clip ReadOgg(const std::string& path)
{
    Clip c;
    OggVorbis_File vf;
    if (ov_fopen(path.c_str(), &vf) != 0) return c;
    vorbis_info* vi = ov_info(&vf, -1);
    c.rate = static_cast<int>(vi->rate);
    c.channels = vi->channels;
    float** pcm;
    int section;
    // Receives the samples decoded per channel: 0 at the end of the stream, negative on an error.
    // Either ends the loop and keeps what was decoded so far.
    long n;
    while ((n = ov_read_float(&vf, &pcm, 4096, &section)) > 0) c.samples.insert(c.samples.end(), pcm[0], pcm[0] + n);
    // Also closes the file that ov_fopen opened.
    ov_clear(&vf);
    return c;
}

float Peak(const Clip& c)
{
    float m = 0;
    for (float s : c.samples) m = std::max(m, std::fabs(s));
    return m;
}

float Rms(const Clip& c)
{
    // The sum is a double because a float would lose small squares once the total over a long clip
    // has grown large.
    double sum = 0;
    for (float s : c.samples) sum += double(s) * s;
    return c.samples.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / c.samples.size()));
}

TEST(SoundgenTest, EveryEffectHasItsLengthAndIsNeitherSilentNorClipped)
{
    nlohmann::json r = Recipes();
    std::set<int> ids;
    for (const auto& s : r.at("sounds")) {
        std::string name = s.at("name");
        ids.insert(s.at("id").get<int>());
        Clip c = ReadWav(std::string(VOSSIK_SOUNDS_DIR) + "/" + s.at("file").get<std::string>());
        // This has to be an ASSERT: an unreadable file has rate 0, which would be the divisor
        // below, and no last sample to look at.
        ASSERT_EQ(c.rate, 22050) << name;
        EXPECT_EQ(c.channels, 1) << name;
        EXPECT_EQ(c.bits, 16) << name;
        double seconds = double(c.samples.size()) / c.rate;
        // A millisecond is about 22 samples at this rate, enough to absorb rounding of the length.
        EXPECT_NEAR(seconds, s.at("duration").get<double>(), 0.001) << name;
        EXPECT_LT(Peak(c), 0.95f) << name << " clips";
        EXPECT_GT(Rms(c), 0.02f) << name << " is (nearly) silent";
        // Clips end on silence, so a cut-off never clicks.
        EXPECT_LT(std::fabs(c.samples.back()), 0.01f) << name;
    }
    ids.insert(r.at("music").at("id").get<int>());
    // The set drops duplicates, so twelve distinct ids with 1 as the smallest and 12 as the
    // largest leave no gap and no repeat.
    EXPECT_EQ(ids.size(), 12u) << "the sound table has twelve ids";
    EXPECT_EQ(*ids.begin(), 1);
    EXPECT_EQ(*ids.rbegin(), 12);
}

TEST(SoundgenTest, EveryClipTheSoundTableNamesIsMade)
{
    std::ifstream table(std::string(VOSSIK_TABLES_DIR) + "/SoundInfo.json");
    if (!table) GTEST_SKIP() << "no tables in this tree";
    nlohmann::json records = nlohmann::json::parse(table).at("data");
    EXPECT_EQ(records.size(), 12u);
    for (const auto& rec : records) {
        std::string base = std::string(VOSSIK_SOUNDS_DIR) + "/" + rec.at("filePath").get<std::string>();
        // The table names files without an extension, so either format counts. The readers return
        // an empty clip for a missing file, which makes this an existence check and a decoding
        // check in one.
        bool found = !ReadWav(base + ".wav").samples.empty() || !ReadOgg(base + ".ogg").samples.empty();
        EXPECT_TRUE(found) << "sound " << rec.at("id") << " names " << rec.at("filePath");
    }
}

TEST(SoundgenTest, MusicLoopIsLongAndSeamless)
{
    nlohmann::json m = Recipes().at("music");
    Clip c = ReadOgg(std::string(VOSSIK_SOUNDS_DIR) + "/" + m.at("file").get<std::string>());
    ASSERT_EQ(c.rate, 22050);
    ASSERT_FALSE(c.samples.empty());
    EXPECT_GE(double(c.samples.size()) / c.rate, 30.0);
    EXPECT_LT(Peak(c), 0.95f);
    EXPECT_GT(Rms(c), 0.03f);
    // The jump from the last sample to the first is no larger than the signal's ordinary
    // sample-to-sample movement.
    double sum = 0;
    for (size_t i = 1; i < c.samples.size(); ++i) sum += std::fabs(c.samples[i] - c.samples[i - 1]);
    double typical = sum / (c.samples.size() - 1);
    // With an average step of 0.02 the seam may jump by 0.09. The constant keeps a very quiet
    // signal from making the limit unreasonably tight.
    EXPECT_LT(std::fabs(c.samples.front() - c.samples.back()), 4 * typical + 0.01);
}

}  // namespace
