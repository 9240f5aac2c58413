#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>
#include <thread>

namespace kvw::cli {

// A run's output, written by a thread of its own: whoever has text for out or err queues it and
// goes on, so a terminal or a pipe that is slow to take it holds up no Writer. The text comes out
// whole and in the order it was queued, across both streams; nothing is dropped.
class OutputQueue {
public:
    // onOutClosed: called once, on the queue's thread, when a write to out fails.
    OutputQueue(std::ostream& out, std::ostream& err, std::function<void()> onOutClosed);
    ~OutputQueue();
    OutputQueue(const OutputQueue&) = delete;
    OutputQueue& operator=(const OutputQueue&) = delete;

    // Streams that queue what each output operation writes. Like any stream, one thread at a
    // time writes each of them.
    std::ostream& out() { return outStream_; }
    std::ostream& err() { return errStream_; }

    // Waits until everything queued so far is written; false when out was found closed.
    bool Drain();

    // True while queued text waits for the streams, so that a redraw of progress can be left
    // out rather than queued behind it.
    bool Behind() const;

    // True when stream is a queue's stream and that queue is behind.
    static bool Behind(const std::ostream& stream);

    // The stream that a queue's stream is written to; any other stream itself.
    static const std::ostream& Underlying(const std::ostream& stream);

private:
    enum class Target { Out, Err };
    struct Piece {
        Target target;
        std::string text;
    };

    class QueuedBuffer final : public std::streambuf {
    public:
        QueuedBuffer(OutputQueue& queue, Target target)
            : queue_(queue)
            , target_(target)
        {
        }

        const OutputQueue& queue() const { return queue_; }
        const std::ostream& underlying() const { return target_ == Target::Out ? queue_.realOut_ : queue_.realErr_; }

    protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* text, std::streamsize count) override;
        int sync() override;

    private:
        OutputQueue& queue_;
        Target target_;
        std::string pending_;
    };

    void Push(Target target, std::string text);
    void Write(std::stop_token stop);
    // False when out failed.
    bool WriteOut(const std::deque<Piece>& pieces);

    std::ostream& realOut_;
    std::ostream& realErr_;
    std::function<void()> onOutClosed_;
    QueuedBuffer outBuffer_ { *this, Target::Out };
    QueuedBuffer errBuffer_ { *this, Target::Err };
    std::ostream outStream_ { &outBuffer_ };
    std::ostream errStream_ { &errBuffer_ };

    mutable std::mutex mutex_;
    std::condition_variable_any changed_;
    std::deque<Piece> queued_;
    bool writing_ = false; // the thread holds pieces it has taken off the queue
    bool outClosed_ = false;
    std::jthread writer_;
};

} // namespace kvw::cli
