// Runs the built game as a child process, as a player would start it, and collects what it
// prints on standard output, when its first line came, and its resource use (peak memory).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace gameprocess {

struct Run {
    bool started = false;
    std::string out;            // standard output (standard error is dropped)
    double firstLineMs = 0;     // from the spawn to the first line on standard output
    int status = 0;             // as waitpid gives it
    rusage usage{};             // the child's own
};

// Spawns args[0] with args, reads its output until it ends (or the deadline passes: then it is
// killed), and reaps it.
inline Run Spawn(std::vector<std::string> args, std::chrono::seconds deadline = std::chrono::seconds(120))
{
    using Clock = std::chrono::steady_clock;
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    Run run;
    int out[2];
    if (::pipe(out) != 0)
        return run;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const auto begun = Clock::now();
    const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    ::close(out[1]);
    if (rc == 0) {
        run.started = true;
        const auto until = begun + deadline;
        bool firstLine = false;
        for (;;) {
            if (Clock::now() >= until) {
                ::kill(pid, SIGKILL);
                break;
            }
            pollfd p{out[0], POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            char buf[512];
            const ssize_t n = ::read(out[0], buf, sizeof buf);
            if (n <= 0)
                break;
            run.out.append(buf, static_cast<size_t>(n));
            if (!firstLine && run.out.find('\n') != std::string::npos) {
                firstLine = true;
                run.firstLineMs = std::chrono::duration<double, std::milli>(Clock::now() - begun).count();
            }
        }
        ::wait4(pid, &run.status, 0, &run.usage);
    }
    ::close(out[0]);
    return run;
}

}  // namespace gameprocess
