// Starting the built game as a child process in tests: arguments, a data folder of its own, extra
// environment entries ("NAME=value" replace those of the same name) and, when given, a file that
// takes its stdout and stderr.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace gameprocess {

struct Outcome {
    int exitCode = -1;  // 128 + the signal when killed
    double seconds = 0;
};

// Spawns the game; 0 when it could not be started.
inline pid_t Start(std::vector<std::string> args, const std::filesystem::path& dataDir,
                   std::vector<std::string> extraEnv = {}, const std::string& outputFile = {})
{
    std::vector<std::string> env = std::move(extraEnv);
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (auto& x : env)
            replaced = replaced || x.rfind(name + "=", 0) == 0;
        if (!replaced)
            env.push_back(entry);
    }
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    args.insert(args.begin(), VOSSIK_EXECUTABLE);
    args.push_back("--data-dir");
    args.push_back(dataDir.string());
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!outputFile.empty()) {
        posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : 0;
}

inline int Wait(pid_t pid)
{
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs the game to its end.
inline Outcome Run(std::vector<std::string> args, const std::filesystem::path& dataDir,
                   std::vector<std::string> extraEnv = {}, const std::string& outputFile = {})
{
    auto start = std::chrono::steady_clock::now();
    Outcome r;
    pid_t pid = Start(std::move(args), dataDir, std::move(extraEnv), outputFile);
    if (pid == 0)
        return r;
    r.exitCode = Wait(pid);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return r;
}

}  // namespace gameprocess
