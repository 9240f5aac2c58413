/*
 * Forwards to the wrapped port and tells the watcher of bytes only after they have crossed.
 */
#include "link/WatchedPort.h"

namespace kvw {

WatchedPort::WatchedPort(std::unique_ptr<SerialPort> port, PortWatcher& watcher)
    : port_(std::move(port))
    , watcher_(watcher)
{
}

std::optional<size_t> WatchedPort::Write(std::span<const uint8_t> bytes)
{
    std::optional<size_t> written = port_->Write(bytes);
    // A failed or empty write is not reported, and of a partial one just the bytes taken: 3 of 5
    // shows 3.
    if (written && *written > 0)
        watcher_.Sent(bytes.first(*written));
    return written;
}

std::optional<size_t> WatchedPort::Read(std::span<uint8_t> buffer)
{
    std::optional<size_t> got = port_->Read(buffer);
    if (got && *got > 0)
        watcher_.Received(std::span<const uint8_t>(buffer.first(*got)));
    return got;
}

} // namespace kvw
