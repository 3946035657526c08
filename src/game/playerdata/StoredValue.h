// Typed values bound to one key of the engine's key/value store, for values outside the
// settings table. An object holds only its key and default: every read goes to the store and
// every change is written at once, so several objects on one key always agree. Each member can
// show its value as text and take a new one from text (ResetValue, false and nothing stored
// when the text does not parse), so a tool can list and edit values without knowing types.
// Main thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

class StoredValue {
public:
    explicit StoredValue(std::string key) : key(std::move(key)) {}
    virtual ~StoredValue() = default;
    StoredValue(const StoredValue&) = default;
    StoredValue& operator=(const StoredValue&) = delete;

    const std::string& Key() const { return key; }
    virtual std::string ToString() const = 0;
    virtual bool ResetValue(const std::string& text) = 0;

protected:
    const std::string key;
};

// Stored as an engine integer 1 or 0; reads true when the stored integer is above 0.
class BoolData : public StoredValue {
public:
    BoolData(std::string key, bool defaultValue) : StoredValue(std::move(key)), defaultValue(defaultValue) {}
    bool Value() const;
    void SetValue(bool v);
    bool DefaultValue() const { return defaultValue; }
    std::string ToString() const override;             // "True" or "False"
    bool ResetValue(const std::string& text) override; // "0" stores 0, anything else 1

private:
    bool defaultValue;
};

class IntData : public StoredValue {
public:
    IntData(std::string key, int32_t defaultValue) : StoredValue(std::move(key)), defaultValue(defaultValue) {}
    int32_t Value() const;
    void SetValue(int32_t v);
    int32_t DefaultValue() const { return defaultValue; }
    std::string ToString() const override;
    bool ResetValue(const std::string& text) override;

private:
    int32_t defaultValue;
};

// Stored as decimal text (the store's integers are 32-bit). Text that is not a decimal
// int64 is reported with the key and reads as the default; it is kept until the next write.
class LongData : public StoredValue {
public:
    LongData(std::string key, int64_t defaultValue) : StoredValue(std::move(key)), defaultValue(defaultValue) {}
    int64_t Value() const;
    void SetValue(int64_t v);
    int64_t DefaultValue() const { return defaultValue; }
    std::string ToString() const override;
    bool ResetValue(const std::string& text) override;

private:
    int64_t defaultValue;
};

class FloatData : public StoredValue {
public:
    FloatData(std::string key, float defaultValue) : StoredValue(std::move(key)), defaultValue(defaultValue) {}
    float Value() const;
    void SetValue(float v);
    float DefaultValue() const { return defaultValue; }
    std::string ToString() const override; // shortest text that reads back as the same float
    bool ResetValue(const std::string& text) override;

private:
    float defaultValue;
};

class StringData : public StoredValue {
public:
    StringData(std::string key, std::string defaultValue)
        : StoredValue(std::move(key)), defaultValue(std::move(defaultValue))
    {
    }
    std::string Value() const;
    void SetValue(const std::string& v);
    const std::string& DefaultValue() const { return defaultValue; }
    std::string ToString() const override { return Value(); }
    bool ResetValue(const std::string& text) override;

private:
    std::string defaultValue;
};

// A calendar date and time of day, to the second, with no time zone (taken as written).
using DateTimeValue = std::chrono::sys_seconds;

// Stored as text "yyyy-MM-dd HH:mm:ss". With nothing stored (or unreadable text) it reads as
// the earliest representable date-time (0001-01-01 00:00:00); the default text is only kept.
class DateTimeData : public StoredValue {
public:
    DateTimeData(std::string key, std::string defaultText)
        : StoredValue(std::move(key)), defaultText(std::move(defaultText))
    {
    }
    DateTimeValue Value() const;
    void SetValue(DateTimeValue v);
    const std::string& DefaultText() const { return defaultText; }
    std::string ToString() const override;
    bool ResetValue(const std::string& text) override;

    static DateTimeValue MinValue();
    static std::string Format(DateTimeValue v);
    // Accepts "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss" and "yyyy-MM-dd".
    static std::optional<DateTimeValue> Parse(const std::string& text);

private:
    std::string defaultText;
};

namespace storedvalue {
// Logs that the text stored under key is unreadable (it is kept as it is).
void ReportUnreadable(const std::string& key, const std::string& text, const std::string& problem);
} // namespace storedvalue
