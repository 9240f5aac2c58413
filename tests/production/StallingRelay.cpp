#include "tests/production/StallingRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace kvw::test {

namespace {

// The server's ReadyForQuery of an idle session ends the login.
const std::string kReadyForQuery { "Z\0\0\0\x05I", 6 };

struct Pair {
    int client;
    int server;
    bool loggedIn = false;
    std::string fromServer; // the login so far, to find its end
};

int ConnectTo(const std::string& socketPath)
{
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Passes what from has to to; false when from has closed.
bool Pass(int from, int to, std::string* seen)
{
    char bytes[4096];
    ssize_t got = ::read(from, bytes, sizeof bytes);
    if (got <= 0)
        return false;
    if (seen)
        seen->append(bytes, static_cast<size_t>(got));
    return ::write(to, bytes, static_cast<size_t>(got)) == got;
}

} // namespace

StallingRelay::StallingRelay(std::string serverSocket)
    : serverSocket_(std::move(serverSocket))
{
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length);
    ::listen(listener_, 16);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    if (::pipe(wake_) != 0)
        wake_[0] = wake_[1] = -1;
    thread_ = std::thread([this] { Serve(); });
}

StallingRelay::~StallingRelay()
{
    (void)!::write(wake_[1], "x", 1);
    thread_.join();
    for (int fd : { listener_, wake_[0], wake_[1] })
        ::close(fd);
}

std::string StallingRelay::ConnectionString(const std::string& database) const
{
    return "postgresql://kvw@127.0.0.1:" + std::to_string(port_) + "/" + database + "?sslmode=disable";
}

void StallingRelay::Serve()
{
    std::vector<Pair> pairs;
    for (;;) {
        std::vector<pollfd> watched { { wake_[0], POLLIN, 0 }, { listener_, POLLIN, 0 } };
        for (const Pair& pair : pairs) {
            // A stalled connection is left unread, as a stopped server leaves it.
            short events = stalled_ && pair.loggedIn ? 0 : POLLIN;
            watched.push_back({ pair.client, events, 0 });
            watched.push_back({ pair.server, events, 0 });
        }
        if (::poll(watched.data(), watched.size(), 20) < 0 || watched[0].revents)
            break;
        for (size_t i = 0; i < pairs.size(); ++i) {
            Pair& pair = pairs[i];
            const pollfd& client = watched[2 + 2 * i];
            const pollfd& server = watched[3 + 2 * i];
            bool open = true;
            if (client.revents)
                open = Pass(pair.client, pair.server, nullptr);
            if (open && server.revents) {
                open = Pass(pair.server, pair.client, pair.loggedIn ? nullptr : &pair.fromServer);
                pair.loggedIn = pair.loggedIn || pair.fromServer.find(kReadyForQuery) != std::string::npos;
            }
            if (!open) {
                ::close(pair.client);
                ::close(pair.server);
                pair.client = pair.server = -1;
            }
        }
        std::erase_if(pairs, [](const Pair& pair) { return pair.client < 0; });
        if (watched[1].revents & POLLIN) {
            int client = ::accept(listener_, nullptr, nullptr);
            int server = ConnectTo(serverSocket_);
            if (server < 0)
                ::close(client);
            else
                pairs.push_back({ client, server });
        }
    }
    for (const Pair& pair : pairs) {
        ::close(pair.client);
        ::close(pair.server);
    }
}

} // namespace kvw::test
