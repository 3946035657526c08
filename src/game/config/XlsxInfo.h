// The records of the game's configuration tables. Each record is a plain struct whose field
// names are its JSON keys; Fields() lists them in table order for the loader and the table
// tool (the one description both share, so the game and the tool can never disagree about a
// field). Records are read-only once loaded and shared by reference; Clone() gives a private
// copy.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

namespace XlsxInfo {

// A record type is readable from a table when it says so (the loader checks the mark).
template <class T>
concept Serializable = requires { T::Serializable; } && T::Serializable;

// One record per level; key id.
struct LevelInfo {
    static constexpr bool Serializable = true;
    int32_t id = 0;                 // level number, 1, 2, 3, ...
    int32_t row = 0;                // board rows
    int32_t column = 0;             // board columns
    std::vector<int32_t> typeNum;   // entry k: number of pairs of picture value k + 1
    std::vector<std::string> step;  // shift schedule, "N_D" entries
    int32_t time = 0;               // countdown in seconds
    std::vector<int32_t> star;      // score thresholds of stars 1..3, ascending
    bool hammer = false;
    bool boom = false;
    int32_t boomTime = 0;           // bomb countdown start
    int32_t reviveTime = 0;         // countdown after a time-out revive is reviveTime + 1
    std::vector<int32_t> map;       // cells (row * column + col) holding tiles at the start
    int32_t skin = 0;               // SkinInfo id the level starts with
    int32_t theme = 0;              // background unlocked by winning; <= 0 none

    LevelInfo Clone() const { return *this; }
    template <class V>
    static void Fields(V& v)
    {
        v("id", &LevelInfo::id);
        v("row", &LevelInfo::row);
        v("column", &LevelInfo::column);
        v("typeNum", &LevelInfo::typeNum);
        v("step", &LevelInfo::step);
        v("time", &LevelInfo::time);
        v("star", &LevelInfo::star);
        v("hammer", &LevelInfo::hammer);
        v("boom", &LevelInfo::boom);
        v("boomTime", &LevelInfo::boomTime);
        v("reviveTime", &LevelInfo::reviveTime);
        v("map", &LevelInfo::map);
        v("skin", &LevelInfo::skin);
        v("theme", &LevelInfo::theme);
    }
};

// Tile picture sets; key id. The picture of value v is the "GameStage" item name + v.
struct SkinInfo {
    static constexpr bool Serializable = true;
    int32_t id = 0;
    std::string name;

    SkinInfo Clone() const { return *this; }
    template <class V>
    static void Fields(V& v)
    {
        v("id", &SkinInfo::id);
        v("name", &SkinInfo::name);
    }
};

// Task steps; key id. Odd ids form line 1, even ids line 2.
struct TaskInfo {
    static constexpr bool Serializable = true;
    int32_t id = 0;
    int32_t type = 0;            // designer's task kind, carried through
    int32_t target = 0;          // progress needed
    std::string desc;            // language key, a format text of the target
    std::vector<int32_t> award;  // positional: entry i is the count of prop i + 1
    int32_t coin = 0;            // given only when no award entry is > 0

    TaskInfo Clone() const { return *this; }
    template <class V>
    static void Fields(V& v)
    {
        v("id", &TaskInfo::id);
        v("type", &TaskInfo::type);
        v("target", &TaskInfo::target);
        v("desc", &TaskInfo::desc);
        v("award", &TaskInfo::award);
        v("coin", &TaskInfo::coin);
    }
};

// Star boxes; key id. Box n is reached at 20 * n stars.
struct BoxInfo {
    static constexpr bool Serializable = true;
    int32_t id = 0;
    std::vector<int32_t> award;  // pairs: prop id, count, ...; a trailing odd entry is ignored
    int32_t coin = 0;            // <= 0 none

    BoxInfo Clone() const { return *this; }
    template <class V>
    static void Fields(V& v)
    {
        v("id", &BoxInfo::id);
        v("award", &BoxInfo::award);
        v("coin", &BoxInfo::coin);
    }
};

// Coin shop goods; key id. One unit of the prop per purchase.
struct ShopInfo {
    static constexpr bool Serializable = true;
    int32_t id = 0;
    int32_t propId = 0;
    int32_t price = 0;  // coins

    ShopInfo Clone() const { return *this; }
    template <class V>
    static void Fields(V& v)
    {
        v("id", &ShopInfo::id);
        v("propId", &ShopInfo::propId);
        v("price", &ShopInfo::price);
    }
};

// Props 1..4; key id.
struct PropInfo {
    static constexpr bool Serializable = true;
    int32_t id = 0;
    int32_t type = 0;         // InstructEnum value queued when used
    std::string desc;         // language key
    std::string icon;         // "Menu" package item name
    int32_t unLockLevel = 0;  // usable from this player level

    PropInfo Clone() const { return *this; }
    template <class V>
    static void Fields(V& v)
    {
        v("id", &PropInfo::id);
        v("type", &PropInfo::type);
        v("desc", &PropInfo::desc);
        v("icon", &PropInfo::icon);
        v("unLockLevel", &PropInfo::unLockLevel);
    }
};

// Sounds; key id (SoundType).
struct SoundInfo {
    static constexpr bool Serializable = true;
    int32_t id = 0;
    std::string filePath;   // below the resource folder "sounds"
    float delayTime = 0.f;  // seconds before the clip starts; <= 0 at once

    SoundInfo Clone() const { return *this; }
    template <class V>
    static void Fields(V& v)
    {
        v("id", &SoundInfo::id);
        v("filePath", &SoundInfo::filePath);
        v("delayTime", &SoundInfo::delayTime);
    }
};

// Pages of the help list; key id.
struct GuideInfo {
    static constexpr bool Serializable = true;
    int32_t id = 0;
    std::string desc;  // language key
    std::string icon;  // "Menu" package item name

    GuideInfo Clone() const { return *this; }
    template <class V>
    static void Fields(V& v)
    {
        v("id", &GuideInfo::id);
        v("desc", &GuideInfo::desc);
        v("icon", &GuideInfo::icon);
    }
};

// Lottery wheel slots 1..8; key id.
struct LotteryInfo {
    static constexpr bool Serializable = true;
    int32_t id = 0;
    int32_t cash = 0;      // cents; <= 0 means the slot gives strength
    int32_t strength = 0;  // energy, used when cash <= 0

    LotteryInfo Clone() const { return *this; }
    template <class V>
    static void Fields(V& v)
    {
        v("id", &LotteryInfo::id);
        v("cash", &LotteryInfo::cash);
        v("strength", &LotteryInfo::strength);
    }
};

// Localisation texts; key Key. One column per language; Indonesian is read for Indonesia,
// the Indonesia column is carried but never read.
struct LanguageInfo {
    static constexpr bool Serializable = true;
    std::string Key;
    std::string English;
    std::string Portugal;
    std::string Spanish;
    std::string Vietnamese;
    std::string Indonesia;
    std::string Indian;
    std::string Malaysian;
    std::string French;
    std::string Thai;
    std::string Filipino;
    std::string Osmanli;
    std::string Polish;
    std::string Japanese;
    std::string Korean;
    std::string SimplifiedChinese;
    std::string TraditionalChinese;
    std::string Russian;
    std::string Indonesian;

    LanguageInfo Clone() const { return *this; }
    template <class V>
    static void Fields(V& v)
    {
        v("Key", &LanguageInfo::Key);
        v("English", &LanguageInfo::English);
        v("Portugal", &LanguageInfo::Portugal);
        v("Spanish", &LanguageInfo::Spanish);
        v("Vietnamese", &LanguageInfo::Vietnamese);
        v("Indonesia", &LanguageInfo::Indonesia);
        v("Indian", &LanguageInfo::Indian);
        v("Malaysian", &LanguageInfo::Malaysian);
        v("French", &LanguageInfo::French);
        v("Thai", &LanguageInfo::Thai);
        v("Filipino", &LanguageInfo::Filipino);
        v("Osmanli", &LanguageInfo::Osmanli);
        v("Polish", &LanguageInfo::Polish);
        v("Japanese", &LanguageInfo::Japanese);
        v("Korean", &LanguageInfo::Korean);
        v("SimplifiedChinese", &LanguageInfo::SimplifiedChinese);
        v("TraditionalChinese", &LanguageInfo::TraditionalChinese);
        v("Russian", &LanguageInfo::Russian);
        v("Indonesian", &LanguageInfo::Indonesian);
    }
};

// Local notifications; a plain list without key.
struct Notification {
    static constexpr bool Serializable = true;
    int32_t Id = 0;
    std::string TitleKey;    // language key
    std::string ContentKey;  // language key
    int32_t Hour = 0;
    int32_t Minute = 0;
    int32_t Second = 0;
    int32_t TimeType = 0;      // passed through to the notification service
    int32_t Loop = 0;          // passed through
    int64_t LoopInterval = 0;  // passed through

    Notification Clone() const { return *this; }
    template <class V>
    static void Fields(V& v)
    {
        v("Id", &Notification::Id);
        v("TitleKey", &Notification::TitleKey);
        v("ContentKey", &Notification::ContentKey);
        v("Hour", &Notification::Hour);
        v("Minute", &Notification::Minute);
        v("Second", &Notification::Second);
        v("TimeType", &Notification::TimeType);
        v("Loop", &Notification::Loop);
        v("LoopInterval", &Notification::LoopInterval);
    }
};

// Every table the game ships, in the order the tool reports them.
using AllTables = std::tuple<LevelInfo, SkinInfo, TaskInfo, BoxInfo, ShopInfo, PropInfo, SoundInfo, GuideInfo,
                             LotteryInfo, LanguageInfo, Notification>;

}  // namespace XlsxInfo
