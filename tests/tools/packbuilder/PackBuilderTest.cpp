// vossik-pack as the build runs it: a staging folder in, a scrambled pack out.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/pack/PackFormat.h"

namespace fs = std::filesystem;

namespace {
// Gives each test an empty staging folder and runs the real pack tool on it as a child process.
// Write fills the folder, Build makes out/name, and Read undoes the scrambling and parses the
// result, so Read needs a Build before it.
class PackBuilder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running at the same time apart. Ids get reused, so
        // leftovers of a run that died before TearDown are removed first.
        dir = fs::temp_directory_path() / ("vossik-packbuilder-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "stage" / "tiles");
    }
    void TearDown() override { fs::remove_all(dir); }
    void Write(const fs::path& p, const std::string& text)
    {
        fs::create_directories(p.parent_path());
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the tool starts.
        std::ofstream(p, std::ios::binary) << text;
    }
    int Build(const std::string& name = "gamestage")
    {
        const std::string cmd = std::string(VOSSIK_PACK_TOOL) + " build --name " + name + " --from " +
                                (dir / "stage").string() + " --out " + (dir / "out" / name).string() + " >/dev/null";
        // This is the raw status from system, so compare it with 0 and do not read it as an exit
        // code.
        return std::system(cmd.c_str());
    }
    std::optional<packformat::Reader> Read(const std::string& name, std::string& err)
    {
        std::ifstream in(dir / "out" / name, std::ios::binary);
        std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Unscramble works in place and has to come before Parse, which takes over the buffer.
        packformat::Unscramble(b.data(), b.size());
        return packformat::Reader::Parse(std::move(b), name, err);
    }
    fs::path dir;
};
}  // namespace

TEST_F(PackBuilder, PacksEveryFileByItsRelativePathAndLeavesDotFilesOut)
{
    Write(dir / "stage" / "tiles" / "fruit1.png", "png bytes");
    Write(dir / "stage" / "GameStage.ui.xml", "<package/>");
    Write(dir / "stage" / ".stamp", "x");
    Write(dir / "stage" / ".cache" / "junk.png", "x");
    ASSERT_EQ(Build(), 0);
    std::string err;
    auto r = Read("gamestage", err);
    ASSERT_TRUE(r) << err;
    // Two of the four files remain: a leading dot hides a file, and a dot folder hides what is
    // inside it.
    ASSERT_EQ(r->Entries().size(), 2u);
    EXPECT_EQ(r->Entries()[0].name, "GameStage.ui.xml");
    EXPECT_EQ(r->Entries()[0].type, packformat::EntryType::UIPackage);
    EXPECT_EQ(r->Entries()[1].name, "tiles/fruit1.png");
    // The content is not a real PNG, so the type cannot rest on decoding the picture.
    EXPECT_EQ(r->Entries()[1].type, packformat::EntryType::Texture);
}

TEST_F(PackBuilder, SameInputGivesTheSameFileWhichIsNotRewritten)
{
    Write(dir / "stage" / "a.wav", "RIFF");
    ASSERT_EQ(Build("sounds"), 0);
    const auto first = fs::last_write_time(dir / "out" / "sounds");
    const auto size = fs::file_size(dir / "out" / "sounds");
    ASSERT_EQ(Build("sounds"), 0);
    // An unchanged time shows that the second build left the file alone; the larger size below
    // shows that new input still gets written.
    EXPECT_EQ(fs::last_write_time(dir / "out" / "sounds"), first);
    Write(dir / "stage" / "b.wav", "RIFF2");
    ASSERT_EQ(Build("sounds"), 0);
    EXPECT_GT(fs::file_size(dir / "out" / "sounds"), size);
}

TEST_F(PackBuilder, AMissingStagingFolderGivesAnEmptyPackAndCheckRefusesDamage)
{
    fs::remove_all(dir / "stage");
    ASSERT_EQ(Build("menu"), 0);
    std::string err;
    auto r = Read("menu", err);
    ASSERT_TRUE(r) << err;
    EXPECT_TRUE(r->Entries().empty());
    {
        // Opening for both reading and writing keeps the old content, so just the byte at offset 5
        // changes. The block closes the stream before the check runs.
        std::fstream f(dir / "out" / "menu", std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(5);
        f.put('\x5A');
    }
    const std::string check = std::string(VOSSIK_PACK_TOOL) + " check " + (dir / "out" / "menu").string() + " 2>/dev/null";
    EXPECT_NE(std::system(check.c_str()), 0);
}
