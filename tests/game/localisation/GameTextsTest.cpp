// The game's own text table (built beside the tests): complete in the five device languages,
// and holding every key that the code and the UI packages use.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "game/infra/Format.h"
#include "game/localisation/LanguageData.h"
#include "game/localisation/PlatformLanguage.h"
#include "tests/game/config/TableFixture.h"

namespace fs = std::filesystem;

namespace {

// Uses the real text table and not a test table. The resource variable is process-wide and other
// fixtures point it at temporary folders, so it is removed before the reload; in the other order
// the reload could read a table left by another test.
class GameTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        unsetenv("VOSSIK_RESOURCES");
        LanguageData::Reload();
    }
};

// The languages a device can select. The Language enum has further values, such as Spanish and
// Polish, whose texts are not required to be complete here.
const Language kDeviceLanguages[] = {Language::English, Language::Indonesia, Language::Japanese, Language::Korean,
                                     Language::Russian};

// Binary mode keeps the bytes as they are in the file, which matters because the keys are compared
// as UTF-8. A file that cannot be opened gives an empty string, not an error.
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
    // This is a plain text scan, not a parse: a call inside a comment counts as a use, and a key
    // held in a variable goes unnoticed.
    std::map<std::string, std::string> keys;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const auto ext = e.path().extension();
        if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h"))
            continue;
        const std::string text = ReadFile(e.path());
        for (const std::string call : {"GetLocalization(", "GetLang(", "SetLangKey("}) {
            // The search resumes one character after the last hit, so several calls on one line
            // are found.
            for (size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) {
                size_t i = at + call.size();
                // The literal may stand on the line after the parenthesis. The cast is needed
                // because isspace is undefined for negative char values, which the bytes of
                // non-ASCII text can be.
                while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
                    ++i;
                // Also skips the declarations of the lookup functions, where a parameter type
                // follows the parenthesis.
                if (i >= text.size() || text[i] != '"')
                    continue;  // not a literal key
                std::string key;
                for (++i; i < text.size() && text[i] != '"'; ++i) {
                    // Drops the backslash and keeps the character after it, so an escaped quote
                    // becomes part of the key and does not end it. Escapes such as \n are not
                    // translated; they would give a plain n.
                    if (text[i] == '\\' && i + 1 < text.size())
                        ++i;
                    key += text[i];
                }
                // emplace keeps the first file found for a key, which is enough to locate a
                // missing one.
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
    // The directory iterator would throw on a missing folder; without UI packages there are simply
    // no keys to add.
    if (!fs::exists(root))
        return keys;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file() || e.path().extension() != ".xml")
            continue;
        pugi::xml_document doc;
        // A broken package fails the test but does not stop the scan, so the remaining packages
        // are still checked.
        if (!doc.load_file(e.path().c_str())) {
            ADD_FAILURE() << e.path() << " is not well-formed XML";
            continue;
        }
        // The query visits elements at any depth. Empty attributes are skipped, since they name no
        // key.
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
    // Without a minimum size, an empty or wrongly located table would pass the loop below
    // unchecked.
    ASSERT_GT(table.size(), 50u);
    for (const auto& [key, r] : table) {
        SCOPED_TRACE(key);
        // The columns are read directly because the lookup hides gaps: an empty Japanese text
        // would come back as the English one and still look filled.
        for (const std::string* column : {&r.English, &r.Indonesian, &r.Japanese, &r.Korean, &r.Russian})
            EXPECT_FALSE(column->empty());
        for (Language l : kDeviceLanguages)
            EXPECT_FALSE(LanguageData::GetLocalization(key, l).empty());
    }
    // A lookup that misses its key or its language writes to the log, so silence shows that these
    // were all found.
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(GameTexts, EachLanguageHasItsOwnCurrency)
{
    std::set<std::string> symbols;
    for (Language l : kDeviceLanguages)
        symbols.insert(LanguageData::GetLocalization("$", l));
    // A currency entry that fell back to English would repeat the dollar sign and leave fewer than
    // five symbols.
    EXPECT_EQ(symbols.size(), 5u);
    EXPECT_EQ(LanguageData::ConvertCashToLanguage(2000, true, Language::English), "$20");
}

TEST_F(GameTexts, TheTableHoldsEveryKeyTheGameUses)
{
    const fs::path root = VOSSIK_SOURCE_DIR;
    auto used = KeysInSources(root / "src");
    // merge does not replace keys already present, so a key used in both places is reported with
    // its source file.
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
    // Goes through the whole map with a non-fatal check, so one run lists all the missing keys
    // together with where they are used.
    for (const auto& [key, where] : used)
        EXPECT_TRUE(table.count(key)) << "key \"" << key << "\" used in " << where << " is not in LanguageInfo.json";
}

namespace {
// Sets the device language for one scope (counts pick their words by the current language).
struct DeviceLanguage {
    // Takes one of the five device languages; for another value at() throws std::out_of_range.
    explicit DeviceLanguage(Language l)
    {
        static const std::map<Language, const char*> codes = {{Language::English, "en_US"},
                                                              {Language::Indonesia, "id_ID"},
                                                              {Language::Japanese, "ja_JP"},
                                                              {Language::Korean, "ko_KR"},
                                                              {Language::Russian, "ru_RU"}};
        PlatformLanguage::SetOverride(codes.at(l));
    }
    // Clears the override and does not restore an earlier one, so nested scopes would lose the
    // outer language.
    ~DeviceLanguage() { PlatformLanguage::SetOverride(""); }
};

// The keys whose texts count something with {0}: their words must agree with every number.
std::vector<std::string> CountKeys()
{
    // These keys carry a plain {0} and are listed by hand, so that they are checked even if a
    // translation forgets to vary its words. The loop adds keys with a {0|...} word choice in at
    // least one language, and the set removes duplicates.
    std::set<std::string> keys = {"还有{0}关获得返现奖励", "消除{0}个方块", "通关{0}次", "{0}月", "{0}天", "{0}小时",
                                  "{0}分钟"};
    for (const auto& [key, r] : LanguageData::LanguageInfoDic())
        for (const std::string* t : {&r.English, &r.Indonesian, &r.Japanese, &r.Korean, &r.Russian})
            if (t->find("{0|") != std::string::npos)
                keys.insert(key);
    return {keys.begin(), keys.end()};
}

std::string Counted(const std::string& key, Language l, int n)
{
    // The override must be in place for both steps: the lookup picks the text by the current
    // language and Format picks the plural word by it. The result is built before the destructor
    // clears the override.
    DeviceLanguage device(l);
    return fmtx::Format(LanguageData::GetLocalization(key), n);
}
}  // namespace

TEST_F(GameTexts, CountTextsAgreeWithEveryNumber)
{
    // Covers the three Russian forms: 1 and 21 take the first, 2 the second, 0 and 5 the third. 21
    // also separates Russian from English, where it is an ordinary plural.
    const int numbers[] = {0, 1, 2, 5, 21};
    for (const std::string& key : CountKeys()) {
        for (Language l : kDeviceLanguages) {
            for (int n : numbers) {
                const std::string text = Counted(key, l, n);
                SCOPED_TRACE(key + " " + LanguageName(l) + " " + std::to_string(n) + ": " + text);
                // A brace or bar left in the result means that a placeholder or word choice was
                // not resolved.
                EXPECT_EQ(text.find_first_of("{}|"), std::string::npos);
                EXPECT_NE(text.find(std::to_string(n)), std::string::npos);
            }
        }
    }
    // The languages whose words change with the number, as a native speaker writes them.
    struct Case {
        const char* key;
        Language language;
        // One text for each entry of numbers, in the same order; a change to one list needs the
        // same change in the other.
        const char* texts[5];
    };
    const Case cases[] = {
        {"通关{0}次", Language::English, {"Win 0 levels", "Win 1 level", "Win 2 levels", "Win 5 levels", "Win 21 levels"}},
        {"还有{0}关获得返现奖励", Language::Russian,
         {"Ещё 0 уровней до денежной награды", "Ещё 1 уровень до денежной награды",
          "Ещё 2 уровня до денежной награды", "Ещё 5 уровней до денежной награды",
          "Ещё 21 уровень до денежной награды"}},
        {"消除{0}个方块", Language::English, {"Clear 0 tiles", "Clear 1 tile", "Clear 2 tiles", "Clear 5 tiles", "Clear 21 tiles"}},
        {"还有{0}关获得返现奖励", Language::English,
         {"Clear 0 more levels to get a cash reward", "Clear 1 more level to get a cash reward",
          "Clear 2 more levels to get a cash reward", "Clear 5 more levels to get a cash reward",
          "Clear 21 more levels to get a cash reward"}},
    };
    for (const Case& c : cases)
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(Counted(c.key, c.language, numbers[i]), c.texts[i]);

    // VOSSIK_COUNT_TABLE=1 prints every count text as a table (for reviewing the wording).
    if (std::getenv("VOSSIK_COUNT_TABLE")) {
        std::printf("| key | language | 0 | 1 | 2 | 5 | 21 |\n|---|---|---|---|---|---|---|\n");
        for (const std::string& key : CountKeys())
            for (Language l : kDeviceLanguages) {
                std::printf("| %s | %s |", key.c_str(), LanguageName(l).c_str());
                for (int n : numbers)
                    std::printf(" %s |", Counted(key, l, n).c_str());
                std::printf("\n");
            }
    }
}

TEST_F(GameTexts, FormattedTextsShowEveryValueTheyAreFilledWith)
{
    // The test collects how many values each key is given, from the list below and from the
    // sources, and then compares that with the placeholders its translations show.
    const auto& table = LanguageData::LanguageInfoDic();
    // Keys a screen fills through its designer text (the UI package's key), with how many values.
    std::map<std::string, size_t> formatted = {
        {"加载中{0}%", 1}, {"关卡{0}", 1}, {"还有{0}关获得返现奖励", 1}, {"消除{0}个方块", 1}, {"通关{0}次", 1},
        {"看视频转动 {0}/{1}", 2}, {"看视频获得钥匙 {0}/{1}", 2}, {"免费领取 {0}/{1}", 2},
        {"{0}天{1}小时", 2}, {"{0}月", 1}, {"{0}天", 1}, {"{0}小时", 1}, {"{0}分钟", 1}};
    // And every literal key the code formats: Format(GetLocalization("…"), a, …) or Format(GetLang("…"), …).
    const fs::path root = VOSSIK_SOURCE_DIR;
    for (const auto& e : fs::recursive_directory_iterator(root / "src")) {
        if (!e.is_regular_file() || (e.path().extension() != ".cpp" && e.path().extension() != ".h"))
            continue;
        const std::string text = ReadFile(e.path());
        // The call must be written exactly like this, with no space or line break before the key,
        // for the scan to see it.
        for (const std::string call : {"Format(LanguageData::GetLocalization(\"", "Format(GetLang(\""}) {
            for (size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) {
                const size_t keyStart = at + call.size();
                const size_t keyEnd = text.find('"', keyStart);
                // Values: the commas at the call's own depth after the key's closing parenthesis.
                size_t values = 0;
                // Starts inside Format's own parentheses. For Format(GetLang("k"), a, f(b, c)) the
                // commas before a and f count, the one inside f is at depth 2 and does not, and
                // the last parenthesis brings the depth to 0 and ends the loop with two values.
                int depth = 1;
                for (size_t i = text.find(')', keyEnd) + 1; i < text.size() && depth > 0; ++i) {
                    if (text[i] == '(')
                        ++depth;
                    else if (text[i] == ')')
                        --depth;
                    else if (text[i] == ',' && depth == 1)
                        ++values;
                }
                auto& n = formatted[text.substr(keyStart, keyEnd - keyStart)];
                // A key may be formatted in several places or be listed above as well; the largest
                // number of values is kept.
                n = std::max(n, values);
            }
        }
    }
    for (const auto& [key, values] : formatted) {
        SCOPED_TRACE(key);
        auto it = table.find(key);
        // A fatal check, because the iterator must not be used if the key is absent; it ends the
        // test at that key.
        ASSERT_NE(it, table.end());
        for (Language l : kDeviceLanguages) {
            const std::string t = LanguageData::GetLocalization(key, l);
            const auto shown = fmtx::ShownArgs(t);
            // Looks for values that are passed but not shown: with two values, both {0} and {1}
            // must appear in the text.
            for (size_t i = 0; i < values; ++i)
                EXPECT_TRUE(std::count(shown.begin(), shown.end(), i)) << LanguageName(l) << " \"" << t << "\" lacks {" << i << "}";
            // The opposite direction: with two values the valid indices are 0 and 1, so a {2}
            // would stay unfilled on screen.
            for (size_t i : shown)
                EXPECT_LT(i, values) << LanguageName(l) << " \"" << t << "\" shows {" << i << "}, which is never filled";
        }
    }
    // A placeholder of the source text (the key) is in every translation, and the five
    // translations show the same values.
    for (const auto& [key, r] : table) {
        SCOPED_TRACE(key);
        // English serves as the reference for the other four columns. ShownArgs leaves out a
        // {0|...} word choice, so languages may differ in whether they vary their words.
        const auto own = fmtx::ShownArgs(r.English);
        for (size_t i : fmtx::ShownArgs(key))
            EXPECT_TRUE(std::count(own.begin(), own.end(), i)) << "English lacks {" << i << "}";
        for (const std::string* t : {&r.Indonesian, &r.Japanese, &r.Korean, &r.Russian})
            EXPECT_EQ(fmtx::ShownArgs(*t), own) << *t;
    }
}
