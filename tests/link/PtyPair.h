#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kvw::test {

// A bare pseudo-terminal for byte-level checks of the port: the test holds the master side and
// plays the Writer by hand; the code under test opens the slave side like a serial device.
class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool ok() const { return master_ >= 0; }
    int masterFd() const { return master_; }
    const std::string& slavePath() const { return slavePath_; }

    void Write(const std::vector<uint8_t>& bytes) const;

    // Reads what arrives until nothing more comes for quietMs; the first byte is waited for up
    // to a few seconds, room for a loaded machine.
    std::vector<uint8_t> ReadAll(int quietMs = 100) const;

    // The Writer unplugged: the slave side sees the line hang up.
    void CloseMaster();

private:
    int master_ = -1;
    std::string slavePath_;
};

// The slave side's input queue, seen through a descriptor of its own: made before the code under
// test takes the port for itself.
class SlaveQueue {
public:
    explicit SlaveQueue(const PtyPair& pty);
    ~SlaveQueue();
    SlaveQueue(const SlaveQueue&) = delete;
    SlaveQueue& operator=(const SlaveQueue&) = delete;

    // Waits until count bytes written on the master side wait to be read (the kernel hands them
    // over on a worker thread of its own); false when they did not within timeoutMs.
    bool WaitFor(size_t count, int timeoutMs = 5000) const;

private:
    int fd_;
};

} // namespace kvw::test
