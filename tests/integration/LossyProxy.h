// A loopback TCP proxy in front of a server that can lose answers: once armed, the next request
// that goes through reaches the server as sent, but nothing the server answers reaches the client
// and the connection is cut a moment later — the server applied it, the client never heard.
// It reads only the TLS record headers (type and length) to tell a request from the handshake.
#pragma once

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace testnet {

class LossyProxy {
public:
    explicit LossyProxy(int serverPort);
    ~LossyProxy();
    LossyProxy(const LossyProxy&) = delete;
    LossyProxy& operator=(const LossyProxy&) = delete;

    int Port() const { return port; }
    // The answers to the next n requests are lost.
    void LoseAnswers(int n) { toLose += n; }
    int Lost() const { return lost.load(); }

private:
    void Accept();
    void Pump(int client);

    int serverPort;
    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping{false};
    std::atomic<int> toLose{0};
    std::atomic<int> lost{0};
    std::thread acceptor;
    std::vector<std::thread> pumps;
};

}  // namespace testnet
