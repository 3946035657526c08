// vossik-soundgen: synthesises the game's sounds and music from the recipes in content/sounds.
//
//   vossik-soundgen --recipes DIR --out DIR [--manifest FILE] [--only NAME]
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <thread>

#include "AudioFile.h"
#include "Synth.h"

using namespace soundgen;

// Returns 2 for a bad command line, 1 when reading, rendering or writing fails, and 0 on success.
int main(int argc, char** argv)
{
    std::string recipes, out, manifest, only;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Options come in name and value pairs, so a name in last place is refused before it is
        // even compared with the known ones.
        if (i + 1 >= argc) {
            std::cerr << "vossik-soundgen: option " << a << " needs a value\n";
            return 2;
        }
        std::string v = argv[++i];
        if (a == "--recipes") recipes = v;
        else if (a == "--out") out = v;
        else if (a == "--manifest") manifest = v;
        else if (a == "--only") only = v;
        else {
            std::cerr << "vossik-soundgen: unknown option " << a << "\n";
            return 2;
        }
    }
    if (recipes.empty() || out.empty()) {
        std::cerr << "usage: vossik-soundgen --recipes DIR --out DIR [--manifest FILE] [--only NAME]\n";
        return 2;
    }
    auto start = std::chrono::steady_clock::now();
    try {
        std::ifstream in(recipes + "/sounds.json");
        if (!in) throw std::runtime_error("cannot read " + recipes + "/sounds.json");
        // Parsing is finished before the music thread starts; from then on both threads only read
        // r, so it needs no lock.
        nlohmann::json r = nlohmann::json::parse(in);
        nlohmann::json list = nlohmann::json::array();
        // Set by the music thread and read here only after join, which makes the plain string
        // enough.
        std::string error;
        // The music takes longest; it renders beside the effects.
        std::thread music([&]() {
            // An exception that escaped a thread's function would end the whole process, so its
            // text is kept for the main thread to report.
            try {
                const auto& m = r.at("music");
                if (!only.empty() && only != m.at("name")) return;
                Buffer buf = RenderMusic(m);
                WriteOgg(out + "/" + m.at("file").get<std::string>(), buf, m.value("quality", 0.2f));
            } catch (const std::exception& ex) {
                error = ex.what();
            }
        });
        for (const auto& s : r.at("sounds")) {
            if (!only.empty() && only != s.at("name")) continue;
            try {
                WriteWav(out + "/" + s.at("file").get<std::string>(), RenderSound(s));
            } catch (const std::exception& ex) {
                // The thread must be joined before the exception leaves this scope: destroying a
                // std::thread that is still joinable calls std::terminate, and the lambda uses
                // locals by reference.
                music.join();
                throw std::runtime_error("sound " + s.at("name").get<std::string>() + ": " + ex.what());
            }
            list.push_back({{"name", s.at("name")}, {"file", s.at("file")}, {"duration", s.at("duration")}});
        }
        music.join();
        // Checked only after the effects are done, so a failing effect is reported ahead of a
        // failing music track.
        if (!error.empty()) throw std::runtime_error("music: " + error);
        const auto& m = r.at("music");
        // The music entry comes after the effects and, unlike theirs, carries no duration.
        list.push_back({{"name", m.at("name")}, {"file", m.at("file")}});
        if (!manifest.empty()) {
            std::ofstream mf(manifest);
            mf << list.dump(1);
            // A manifest that could not be opened is caught here too, since its stream is already
            // in a failed state.
            if (!mf) throw std::runtime_error("cannot write " + manifest);
        }
    } catch (const std::exception& ex) {
        std::cerr << "vossik-soundgen: " << ex.what() << "\n";
        return 1;
    }
    // The steady clock is not moved by changes to the system time, so the difference cannot turn
    // negative.
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("vossik-soundgen: done in %.2f s\n", secs);
    return 0;
}
