#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kvw::test {

// The program's end of the simulated Writer's line, driven with plain POSIX calls so that the
// simulator is tested apart from the program's own link.
class PcPort {
public:
    explicit PcPort(std::string path);
    ~PcPort();
    PcPort(const PcPort&) = delete;
    PcPort& operator=(const PcPort&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    void Close();
    void Reopen();

    void Send(const std::vector<uint8_t>& bytes);

    // What arrives until count bytes are there or timeoutMs have passed in all.
    std::vector<uint8_t> Receive(size_t count, int timeoutMs = 2000);

    // Whether the other side has hung up: the slave reports a hang-up within timeoutMs.
    bool HungUp(int timeoutMs);

private:
    void Open();

    std::string path_;
    int fd_ = -1;
};

} // namespace kvw::test
