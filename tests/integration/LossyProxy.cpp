/*
 * Relays loopback TCP connections to the server and, when armed, swallows the answer to a request.
 * One thread accepts clients and starts a relay thread for each, which opens its own server
 * connection and copies bytes both ways. Client bytes also pass through a record parser, whose
 * result decides whether the connection uses up one armed loss. The threads coordinate through
 * atomics, and the destructor joins them before it returns.
 */
#include "LossyProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>

namespace testnet {
namespace {

int ConnectLoopback(int port)
{
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(s);
        return -1;
    }
    return s;
}

bool WriteAll(int fd, const uint8_t* p, size_t n)
{
    while (n > 0) {
        // A send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed peer into an error return, where SIGPIPE would end the whole test process.
        ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
        if (w <= 0)
            return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// Follows the client's TLS records: after its ChangeCipherSpec the next record is its Finished;
// every application-data record after that is (part of) a request.
struct ClientRecords {
    uint8_t header[5];
    // Parser state lives across calls because a read can end anywhere, even inside the five header
    // bytes.
    size_t headerHave = 0;
    size_t bodyLeft = 0;
    bool sawChangeCipherSpec = false;
    bool handshakeDone = false;
    bool finishedPending = false;

    // Feeds bytes; returns true when a request record started in them.
    bool Feed(const uint8_t* p, size_t n)
    {
        bool request = false;
        while (n > 0) {
            if (bodyLeft > 0) {
                const size_t take = n < bodyLeft ? n : bodyLeft;
                bodyLeft -= take;
                p += take;
                n -= take;
                continue;
            }
            header[headerHave++] = *p++;
            --n;
            if (headerHave < 5)
                continue;
            headerHave = 0;
            const uint8_t type = header[0];
            // The length is big-endian: header bytes 3 and 4 of 0x01 0x02 give 258 body bytes to
            // skip.
            bodyLeft = static_cast<size_t>(header[3]) << 8 | header[4];
            if (handshakeDone) {
                request = request || type == 23;
            } else if (finishedPending) {
                // This record is passed over whatever its type, since an encrypted Finished can
                // also carry type 23 and would otherwise count as a request.
                finishedPending = false;
                handshakeDone = true;
            } else if (type == 20 && !sawChangeCipherSpec) {
                sawChangeCipherSpec = true;
                finishedPending = true;
            }
        }
        return request;
    }
};

}  // namespace

LossyProxy::LossyProxy(int sp) : serverPort(sp)
{
    listener = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listener, 64);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    // The bind left the port at 0, so the system picked a free one; getsockname has just filled it
    // in.
    port = ntohs(a.sin_port);
    acceptor = std::thread([this] { Accept(); });
}

LossyProxy::~LossyProxy()
{
    stopping = true;
    ::shutdown(listener, SHUT_RDWR);
    // The acceptor must end first, because it appends to pumps while it runs.
    acceptor.join();
    for (auto& t : pumps)
        t.join();
    ::close(listener);
}

void LossyProxy::Accept()
{
    for (;;) {
        pollfd p{listener, POLLIN, 0};
        if (::poll(&p, 1, 50) < 0 || stopping)
            return;
        if (!(p.revents & POLLIN))
            continue;
        int client = ::accept(listener, nullptr, nullptr);
        if (client < 0)
            continue;
        pumps.emplace_back([this, client] { Pump(client); });
    }
}

void LossyProxy::Pump(int client)
{
    int server = ConnectLoopback(serverPort);
    if (server < 0) {
        ::close(client);
        return;
    }
    ClientRecords records;
    bool losing = false;
    std::chrono::steady_clock::time_point cutAt;
    uint8_t buf[16384];
    while (!stopping) {
        if (losing && std::chrono::steady_clock::now() >= cutAt)
            break;
        pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        if (::poll(fds, 2, 20) < 0)
            break;
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            ssize_t n = ::recv(client, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            // Feed stands first so that it sees every client byte, even while losing. Several
            // requests in one read use up one loss.
            if (records.Feed(buf, static_cast<size_t>(n)) && !losing) {
                int want = toLose.load();
                // Connections compete for the armed losses. A failed exchange reloads want, so the
                // count stops at 0, and a positive want afterwards means this thread took one.
                while (want > 0 && !toLose.compare_exchange_weak(want, want - 1)) {
                }
                if (want > 0) {
                    // The server gets the request and has time to apply it; its answer is dropped.
                    losing = true;
                    cutAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
                    ++lost;
                }
            }
            if (!WriteAll(server, buf, static_cast<size_t>(n)))
                break;
        }
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            ssize_t n = ::recv(server, buf, sizeof buf, 0);
            if (n <= 0 && !losing)
                break;
            if (n <= 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (n > 0 && !losing && !WriteAll(client, buf, static_cast<size_t>(n)))
                break;
        }
    }
    ::close(server);
    ::close(client);
}

}  // namespace testnet
