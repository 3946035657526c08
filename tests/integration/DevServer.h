// Test helpers: a throwaway development configuration (its own authority and certificate, made
// by scripts/dev-config.sh in a temp folder), the real vossik-server as a child process on a free
// loopback port, and a plain HTTPS client for bodies the game would never send.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace testnet {

// A free loopback port (the kernel's pick, released at once).
int FreePort();

struct DevConfig {
    std::filesystem::path dir;
    int port = 0;
    // Creates the folder and the configuration in it.
    explicit DevConfig(const std::string& tag);
    ~DevConfig();
    std::string ClientConf() const { return (dir / "client.conf").string(); }
    std::string ServerConf() const { return (dir / "devserver" / "server.conf").string(); }
    std::string CaFile() const { return (dir / "devserver" / "ca.pem").string(); }
    std::string Db() const { return (dir / "devserver" / "server.sqlite").string(); }
    std::string RequestKeyHex() const;
};

class DevServer {
public:
    DevServer(const DevConfig& config, std::vector<std::string> extraArgs = {});
    ~DevServer();
    // Starts the process and waits until it listens; false when it did not come up.
    bool Start();
    // Kills it at once (no clean shutdown), as a crash or power cut would.
    void Kill();
    // Asks it to stop (SIGTERM) and waits.
    void Stop();
    // Sends a signal without waiting; Wait then reaps the process and returns its exit status
    // (-1 when it was killed by a signal).
    void Signal(int sig);
    int Wait();
    pid_t Pid() const { return pid; }
    bool Running() const { return pid > 0; }
    // CPUs the process may run on (empty: any); the load benchmark keeps it to two.
    void SetCpus(std::vector<int> list) { cpus = std::move(list); }
    std::string Log() const;
    // Whether the log comes to hold this text within `seconds` (the server writes its request
    // lines a moment after the answer, many in one write).
    bool LogHas(const std::string& text, double seconds = 5) const;

private:
    const DevConfig& config;
    std::vector<std::string> extra;
    std::vector<int> cpus;
    pid_t pid = -1;
};

// An HTTPS endpoint with the development certificate that answers status 200 with canned bodies
// per path (each answer used once, the last one repeated; "/ctime" answers a fixed time), for
// answers the real server never gives.
class CannedServer {
public:
    explicit CannedServer(const DevConfig& config);
    ~CannedServer();
    int Port() const { return port; }
    void Answer(const std::string& path, std::vector<std::string> bodies);
    int Requests(const std::string& path);

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
    int port = 0;
};

struct RawReply {
    int status = 0;  // 0: no answer
    std::string body;
};
// One POST over verified TLS (blocking; test code only).
RawReply RawPost(int port, const std::string& caFile, const std::string& path, const std::string& body);

}  // namespace testnet
