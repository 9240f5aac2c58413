#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace kvw::test {

// A TCP relay on the loopback to a PostgreSQL server's Unix socket. Once stalled, every
// connection through it lets the login through and then passes nothing more either way, as a
// server does that is alive but has stopped answering; the connections stay open.
class StallingRelay {
public:
    explicit StallingRelay(std::string serverSocket);
    ~StallingRelay();
    StallingRelay(const StallingRelay&) = delete;
    StallingRelay& operator=(const StallingRelay&) = delete;

    int port() const { return port_; }
    // A connection string to database through the relay.
    std::string ConnectionString(const std::string& database) const;

    void Stall() { stalled_ = true; }

private:
    void Serve();

    std::string serverSocket_;
    int listener_ = -1;
    int port_ = 0;
    int wake_[2] = { -1, -1 }; // the destructor's word to the serving thread
    std::atomic<bool> stalled_ = false;
    std::thread thread_;
};

} // namespace kvw::test
