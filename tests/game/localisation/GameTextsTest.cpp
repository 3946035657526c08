// The game's own text table (built beside the tests): complete in the five device languages,
// and holding every key that the code and the UI packages use.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cctype>
#include <cstdlib>
#include <map>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "game/localisation/LanguageData.h"
#include "tests/game/config/TableFixture.h"

namespace fs = std::filesystem;

namespace {

class GameTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        unsetenv("VOSSIK_RESOURCES");
        LanguageData::Reload();
    }
};

const Language kDeviceLanguages[] = {Language::English, Language::Indonesia, Language::Japanese, Language::Korean,
                                     Language::Russian};

std::string ReadFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Keys passed as literals to the lookups, with the file they are in.
std::map<std::string, std::string> KeysInSources(const fs::path& root)
{
    std::map<std::string, std::string> keys;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const auto ext = e.path().extension();
        if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h"))
            continue;
        const std::string text = ReadFile(e.path());
        for (const std::string call : {"GetLocalization(", "GetLang(", "SetLangKey("}) {
            for (size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) {
                size_t i = at + call.size();
                while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
                    ++i;
                if (i >= text.size() || text[i] != '"')
                    continue;  // not a literal key
                std::string key;
                for (++i; i < text.size() && text[i] != '"'; ++i) {
                    if (text[i] == '\\' && i + 1 < text.size())
                        ++i;
                    key += text[i];
                }
                keys.emplace(key, e.path().string());
            }
        }
    }
    return keys;
}

// Designer keys of the UI packages: the language-key attributes of every element.
std::map<std::string, std::string> KeysInPackages(const fs::path& root)
{
    static const std::set<std::string> keyAttributes = {"lang", "langKey", "userData", "data"};
    std::map<std::string, std::string> keys;
    if (!fs::exists(root))
        return keys;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file() || e.path().extension() != ".xml")
            continue;
        pugi::xml_document doc;
        if (!doc.load_file(e.path().c_str())) {
            ADD_FAILURE() << e.path() << " is not well-formed XML";
            continue;
        }
        for (pugi::xpath_node n : doc.select_nodes("//*"))
            for (pugi::xml_attribute a : n.node().attributes())
                if (keyAttributes.count(a.name()) && *a.value())
                    keys.emplace(a.value(), e.path().string());
    }
    return keys;
}

}  // namespace

TEST_F(GameTexts, EveryKeyHasATextInEachDeviceLanguage)
{
    LogCapture log;
    const auto& table = LanguageData::LanguageInfoDic();
    ASSERT_GT(table.size(), 50u);
    for (const auto& [key, r] : table) {
        SCOPED_TRACE(key);
        for (const std::string* column : {&r.English, &r.Indonesian, &r.Japanese, &r.Korean, &r.Russian})
            EXPECT_FALSE(column->empty());
        for (Language l : kDeviceLanguages)
            EXPECT_FALSE(LanguageData::GetLocalization(key, l).empty());
    }
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(GameTexts, EachLanguageHasItsOwnCurrency)
{
    std::set<std::string> symbols;
    for (Language l : kDeviceLanguages)
        symbols.insert(LanguageData::GetLocalization("$", l));
    EXPECT_EQ(symbols.size(), 5u);
    EXPECT_EQ(LanguageData::ConvertCashToLanguage(2000, true, Language::English), "$20");
}

TEST_F(GameTexts, TheTableHoldsEveryKeyTheGameUses)
{
    const fs::path root = VOSSIK_SOURCE_DIR;
    auto used = KeysInSources(root / "src");
    used.merge(KeysInPackages(root / "content" / "ui"));
    // The keys the code looks up directly, whether or not the calls are written yet.
    for (const char* k : {"$", "Max", "Got It", "Submit", "Unlock", "Use", "No", "金币不足!", "购买成功！", "次数不足!",
                          "奖励已发放", "敬请期待。。。", "还有{0}关获得返现奖励", "网络连接失败提示", "视频正在加载中",
                          "金猪界面足够时描述", "金猪界面金币不足描述", "时间到了（结算失败描述）",
                          "炸弹爆炸（结算失败描述）", "返现成功", "返现成功描述", "美元飘落特效", "锤子效果描述",
                          "炸弹爆炸描述", "钱包下方返现提示，钱够的时候", "钱包下方返现提示，钱不够的时候",
                          "输入账号为空提示", "输入邮箱为空提示", "邮箱格式错误", "输入姓名为空提示"})
        used.emplace(k, "(looked up by the code)");
    const auto& table = LanguageData::LanguageInfoDic();
    for (const auto& [key, where] : used)
        EXPECT_TRUE(table.count(key)) << "key \"" << key << "\" used in " << where << " is not in LanguageInfo.json";
}
