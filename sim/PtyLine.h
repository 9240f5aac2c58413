#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>

namespace kvw::sim {

// The Writer's end of a pseudo-terminal: the master side in raw mode. The program opens the
// slave side as it would open a serial port, and may close and reopen it at will.
class PtyLine {
public:
    enum class Event {
        Data, // bytes were read
        Quiet, // nothing arrived within the time-out
        HungUp, // the program has no slave open at the moment
        Stopped, // RequestStop was called
        Closed, // the line itself is gone
    };

    PtyLine() = default;
    ~PtyLine();
    PtyLine(const PtyLine&) = delete;
    PtyLine& operator=(const PtyLine&) = delete;

    bool Open();
    const std::string& slavePath() const { return slavePath_; }

    // Waits up to timeoutMs for input and reads what has arrived, at most buffer.size() bytes.
    Event Read(std::span<uint8_t> buffer, int timeoutMs, size_t& count);

    // Writes every byte unless the line closes or a stop is requested; false then.
    bool Write(std::span<const uint8_t> bytes);

    // Closes the master side, which the program sees as the line hanging up.
    void HangUp();

    // True while Read waits with nothing queued for it, so that the Writer can do nothing until
    // the program writes. May be called from any thread.
    bool AwaitsInput() const;

    // Waits this long, or until a stop is requested.
    void Pause(int milliseconds);

    // The length of the pause under way, 0 when none is, and a number that each pause changes.
    // May be called from any thread.
    int PausingMs() const { return pausingMs_; }
    long pauses() const { return pauses_; }

    // Wakes a waiting Read or Write from another thread; every later call returns at once.
    void RequestStop();

private:
    // Waits for events on the master or for a stop; false once a stop was requested.
    bool WaitFor(short events, int timeoutMs, short& revents);
    void PauseWhileHungUp(int timeoutMs);
    bool StopRequested() const;

    mutable std::mutex masterMutex_; // the master's closing against AwaitsInput on another thread
    int master_ = -1;
    std::atomic<bool> waiting_ = false; // inside Read's wait, before anything is read
    std::atomic<int> pausingMs_ = 0;
    std::atomic<long> pauses_ = 0;
    int stopRead_ = -1;
    int stopWrite_ = -1;
    std::string slavePath_;
};

} // namespace kvw::sim
