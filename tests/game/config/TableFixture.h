// Test helpers for the tables: a temporary resource folder that the game reads while the
// fixture lives (VOSSIK_RESOURCES), tables written into it enciphered as the tool writes them,
// and a capture of the log lines.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "game/config/CoreUtils.h"
#include "game/config/XlsxJsonStructure.h"

class TempResources {
public:
    TempResources()
    {
        char tmpl[] = "/tmp/vossik-tables-XXXXXX";
        dir = mkdtemp(tmpl);
        std::filesystem::create_directories(dir + "/Jsons");
        if (const char* old = std::getenv("VOSSIK_RESOURCES"))
            previous = old, hadPrevious = true;
        setenv("VOSSIK_RESOURCES", dir.c_str(), 1);
    }
    ~TempResources()
    {
        if (hadPrevious)
            setenv("VOSSIK_RESOURCES", previous.c_str(), 1);
        else
            unsetenv("VOSSIK_RESOURCES");
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    TempResources(const TempResources&) = delete;
    TempResources& operator=(const TempResources&) = delete;

    // Writes the resource text of table `name` as it is (already enciphered or not).
    void WriteRaw(const std::string& name, const std::string& text) const
    {
        std::ofstream(dir + "/Jsons/" + XlsxJsonStructureLoader::FileName(name), std::ios::binary) << text;
    }
    // Writes the JSON document enciphered, as the game ships it.
    void Write(const std::string& name, const std::string& json) const
    {
        WriteRaw(name, CoreUtils::Utils::AESEncrypt(json).value_or(""));
    }
    // Writes {"data": [records...]}.
    void WriteRecords(const std::string& name, const std::string& records) const
    {
        Write(name, "{\"data\": [" + records + "]}");
    }

    std::string dir;

private:
    std::string previous;
    bool hadPrevious = false;
};

class LogCapture {
public:
    LogCapture() { engine::Log::SetListener(&LogCapture::On, this); }
    ~LogCapture() { engine::Log::SetListener(nullptr, nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // True when some line ends with the text (lines carry Dbg's time head).
    bool Has(const std::string& tail) const
    {
        for (const auto& l : lines)
            if (l.size() >= tail.size() && l.compare(l.size() - tail.size(), tail.size(), tail) == 0)
                return true;
        return false;
    }
    std::vector<std::string> lines;

private:
    static void On(engine::Severity, const std::string& line, void* user)
    {
        static_cast<LogCapture*>(user)->lines.push_back(line);
    }
};
