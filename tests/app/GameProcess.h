// Starting the built game as a child process in tests: arguments, a data folder of its own, extra
// environment entries ("NAME=value" replace those of the same name) and, when given, a file that
// takes its stdout and stderr. Run() waits for the end; Running keeps it in the background.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace gameprocess {

// A file's whole content ("" when it cannot be read).
inline std::string ReadFile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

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

// One run of the game in the background, its stdout and stderr in a file; killed (SIGKILL) if it
// is still running when this goes.
class Running {
public:
    Running(std::vector<std::string> args, const std::filesystem::path& dataDir, std::string outputFile,
            std::vector<std::string> extraEnv = {})
        : out(std::move(outputFile)), begun(std::chrono::steady_clock::now())
    {
        std::filesystem::create_directories(dataDir);
        pid = Start(std::move(args), dataDir, std::move(extraEnv), out);
    }
    ~Running()
    {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            Wait();
        }
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

    pid_t Pid() const { return pid; }
    void Signal(int sig)
    {
        if (pid > 0)
            ::kill(pid, sig);
    }
    // The exit code (128 + the signal when killed); past the given seconds it is killed.
    int Wait(double seconds = 240)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (pid > 0) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                pid = 0;
                code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                break;
            }
            if (std::chrono::steady_clock::now() > end)
                ::kill(pid, SIGKILL);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return code;
    }
    // True once the output holds the text; false when the time is up or the game has ended first.
    bool WaitForOutput(const std::string& text, double seconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (Output().find(text) != std::string::npos)
                return true;
            if (Ended())
                return Output().find(text) != std::string::npos;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // True once the process has exited (it is reaped by Wait).
    bool Ended()
    {
        if (pid <= 0)
            return true;
        siginfo_t info{};
        return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0;
    }
    std::string Output() const { return ReadFile(out); }
    double Seconds() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
    }

private:
    std::string out;
    std::chrono::steady_clock::time_point begun;
    pid_t pid = 0;
    int code = -1;
};

}  // namespace gameprocess
