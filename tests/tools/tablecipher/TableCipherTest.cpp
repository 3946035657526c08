/*
 * Checks the table build both from inside and from outside. Bad tables go straight to
 * tablecipher::BuildTables, where the exception's text can be examined, while the command-line
 * tool is run through a shell for its exit status and printed message. Good tables make a round
 * trip: the tool enciphers them, the openssl command deciphers one, and the result is compared
 * with the source. That works only if the tool uses the same build key as kKey, which gives both
 * the output file's name and the deciphering key. Every test writes into temporary directories
 * that vanish with it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "BuildSettings.h"
#include "wire/Ciphers.h"
#include "tools/tablecipher/TableCipher.h"

namespace fs = std::filesystem;

namespace {

// Owns one directory for as long as it lives. Don't copy it: the copy's destructor would delete
// the directory while the original still uses it.
class TempDir {
public:
    TempDir()
    {
        // mkdtemp replaces the X characters in place, so it needs a writable array and not a
        // string literal.
        char tmpl[] = "/tmp/vossik-tabletool-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir()
    {
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string Write(const std::string& name, const std::string& text) const
    {
        const std::string p = path + "/" + name;
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
    std::string path;
};

std::string ReadFile(const std::string& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs a shell command; its exit status and what it wrote to stdout and stderr.
int RunCommand(const std::string& command, std::string& output)
{
    output.clear();
    // Both streams share one pipe, so reading it to the end can't stall on an unread second one,
    // and messages are found whichever stream they went to.
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p)
        return -1;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        output.append(buf, n);
    // pclose returns a wait status. Only a normal exit has a code to extract; an end by signal
    // becomes -1 and can't pass for an exit with 1.
    const int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const std::string kKey = buildsettings::TableKey;

}  // namespace

TEST(TableTool, RefusesABadTableNamingFileAndRecord)
{
    struct Case {
        const char* file;
        const char* text;
        const char* says;  // expected in the message besides the file name
    };
    // Each text breaks one rule, and records are counted from 1. In the 2 × 2 levels the valid
    // cells are 0 to 3, so cell 4 is outside; typeNum [2] has to count as 4 tiles against a map of
    // 2 cells, while [1] matches such a map and lets the boom case get as far as its own error.
    const Case cases[] = {
        {"SkinInfo.json", R"({"data": [{"id": 1, "name": "a"}, {"id": 1, "name": "b"}]})", "record 2 repeats the key 1"},
        {"SkinInfo.json", R"({"data": [{"id": 1, "nmae": "a"}]})", "unknown field \"nmae\""},
        {"SkinInfo.json", R"({"data": [{"id": 1}, {"id": 2, "name": 5}]})", "record 2 (id 2): field \"name\""},
        {"ShopInfo.json", R"({"data": [{"id": 1, "price": "60"}]})", "field \"price\" must be a 32-bit integer"},
        {"SoundInfo.json", R"({"data": [{"id": 1, "delayTime": "soon"}]})", "field \"delayTime\" must be a number"},
        {"SkinInfo.json", R"({"data": {"id": 1}})", "no \"data\" list"},
        {"SkinInfo.json", R"({"data": [], "version": 2})", "only the key \"data\""},
        {"SkinInfo.json", R"({"data": [)", "not a JSON document"},
        {"LanguageInfo.json", R"({"data": [{"Key": "No"}, {"Key": "No"}]})", "record 2 repeats the key No"},
        {"Notification.json", R"({"data": [{"Id": 1}, {"Id": 1}]})", "repeats the key 1"},
        {"LevelInfo.json", R"({"data": [{"id": 2, "row": 2, "column": 2, "typeNum": [1], "map": [0, 4]}]})",
         "level 2): map cell 4 is outside"},
        {"LevelInfo.json", R"({"data": [{"id": 2, "row": 2, "column": 2, "typeNum": [2], "map": [0, 1]}]})",
         "typeNum creates 4 tiles"},
        {"LevelInfo.json",
         R"({"data": [{"id": 2, "row": 2, "column": 2, "typeNum": [1], "map": [0, 1], "boom": true}]})",
         "boom needs"},
        {"Levels.json", R"({"data": []})", "\"Levels\" is not a table of the game"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TempDir in, out;
        // The valid table is passed first, so the check for an absent Jsons folder also shows that
        // it isn't written before the bad one is found.
        const std::string good = in.Write("GuideInfo.json", R"({"data": [{"id": 1}]})");
        const std::string bad = in.Write(c.file, c.text);
        try {
            tablecipher::BuildTables({good, bad}, out.path, kKey);
            ADD_FAILURE() << "accepted";
        } catch (const tablecipher::TableError& e) {
            const std::string m = e.what();
            // rfind with position 0 can match only at the very start, so this requires the message
            // to begin with the path.
            EXPECT_EQ(m.rfind(bad, 0), 0u) << m;
            EXPECT_NE(m.find(c.says), std::string::npos) << m;
        }
        EXPECT_FALSE(fs::exists(out.path + "/Jsons")) << "nothing is written when a table is bad";
    }
}

TEST(TableTool, WritesTablesThatOpensslDeciphersToTheSource)
{
    TempDir out;
    std::string output;
    std::string command = std::string(VOSSIK_TABLES_TOOL) + " --out " + out.path;
    for (const auto& e : fs::directory_iterator(VOSSIK_TABLES_DIR))
        if (e.path().extension() == ".json")
            command += " " + e.path().string();
    ASSERT_EQ(RunCommand(command, output), 0) << output;

    const std::string file = out.path + "/Jsons/" + tablecipher::ResourceFileName("LevelInfo", kKey);
    ASSERT_TRUE(fs::exists(file));
    // An independent implementation reads the file: Base64 on one line, AES-128-ECB, PKCS#7.
    const std::string hexKey = ciphers::ToHex(ciphers::Bytes(kKey.begin(), kKey.end()));
    // RunCommand mixes stderr into the output, so the JSON parse below also depends on openssl
    // printing no warnings.
    ASSERT_EQ(RunCommand("openssl enc -d -aes-128-ecb -K " + hexKey + " -base64 -A -in " + file, output), 0) << output;
    const auto deciphered = nlohmann::json::parse(output);
    const auto source = nlohmann::json::parse(ReadFile(std::string(VOSSIK_TABLES_DIR) + "/LevelInfo.json"));
    // Comparing parsed documents ignores differences in spacing and key order.
    EXPECT_EQ(deciphered, source);
    // Guards against two empty tables passing as equal.
    EXPECT_GE(deciphered["data"].size(), 60u);
}

TEST(TableTool, ExitsWithTheReasonOnABadTable)
{
    TempDir in, out;
    const std::string bad = in.Write("PropInfo.json", R"({"data": [{"id": 1, "type": true}]})");
    std::string output;
    EXPECT_EQ(RunCommand(std::string(VOSSIK_TABLES_TOOL) + " --out " + out.path + " " + bad, output), 1);
    EXPECT_NE(output.find(bad + ": record 1 (id 1): field \"type\""), std::string::npos) << output;

    // Nested 100,000 deep: refused with the file's name, not a stack overflow.
    const std::string deep = in.Write("SkinInfo.json", "{\"data\": [{\"id\": " + std::string(100000, '[') +
                                                           std::string(100000, ']') + "}]}");
    // The exact code matters: a crash would also be non-zero, but not 1.
    EXPECT_EQ(RunCommand(std::string(VOSSIK_TABLES_TOOL) + " --out " + out.path + " " + deep, output), 1);
    EXPECT_NE(output.find(deep + ": not a JSON document: nested more than"), std::string::npos) << output;
}
