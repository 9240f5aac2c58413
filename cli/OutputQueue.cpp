/*
 * Text written to outStream_ or errStream_ collects in that stream's QueuedBuffer, whose sync()
 * hands it through Push() to a deque shared under mutex_. The thread in Write() takes the whole
 * deque, writes it without holding the lock and then signals changed_, on which Drain() waits. The
 * destructor drains first, then stops and joins the thread.
 */
#include "cli/OutputQueue.h"

#include <utility>

namespace kvw::cli {

OutputQueue::OutputQueue(std::ostream& out, std::ostream& err, std::function<void()> onOutClosed)
    : realOut_(out)
    , realErr_(err)
    , onOutClosed_(std::move(onOutClosed))
{
    // Each output operation is queued at its end, as std::cerr writes at once: nothing waits in
    // a stream for a flush that does not come.
    outStream_.setf(std::ios::unitbuf);
    errStream_.setf(std::ios::unitbuf);
    writer_ = std::jthread([this](std::stop_token stop) { Write(stop); });
}

OutputQueue::~OutputQueue()
{
    (void)Drain();
    writer_.request_stop();
    writer_.join();
}

bool OutputQueue::Drain()
{
    std::unique_lock lock(mutex_);
    // An empty queue is not enough: the thread empties it before it writes, so writing_ must be
    // false as well.
    changed_.wait(lock, [this] { return queued_.empty() && !writing_; });
    return !outClosed_;
}

bool OutputQueue::Behind() const
{
    std::lock_guard lock(mutex_);
    return !queued_.empty() || writing_;
}

bool OutputQueue::Behind(const std::ostream& stream)
{
    const auto* buffer = dynamic_cast<const QueuedBuffer*>(stream.rdbuf());
    return buffer != nullptr && buffer->queue().Behind();
}

const std::ostream& OutputQueue::Underlying(const std::ostream& stream)
{
    const auto* buffer = dynamic_cast<const QueuedBuffer*>(stream.rdbuf());
    return buffer != nullptr ? buffer->underlying() : stream;
}

void OutputQueue::Push(Target target, std::string text)
{
    if (text.empty())
        return;
    {
        std::lock_guard lock(mutex_);
        // Text joins only the last piece, and only for the same target: out "a", err "b", out "c"
        // stay three pieces in order, while out "a", out "c" become one.
        if (!queued_.empty() && queued_.back().target == target)
            queued_.back().text += text;
        else
            queued_.push_back({ target, std::move(text) });
    }
    changed_.notify_all();
}

void OutputQueue::Write(std::stop_token stop)
{
    std::unique_lock lock(mutex_);
    // After a stop request this wait returns the predicate's value, so the loop ends only once the
    // queue is empty.
    while (changed_.wait(lock, stop, [this] { return !queued_.empty(); })) {
        std::deque<Piece> pieces = std::exchange(queued_, {});
        writing_ = true;
        lock.unlock();
        // Unlocked, so that Push() and Behind() do not wait for a slow stream.
        const bool outWritten = WriteOut(pieces);
        lock.lock();
        writing_ = false;
        if (!outWritten && !outClosed_) {
            outClosed_ = true;
            // The stop it asks for may run callbacks that write: not under the queue's lock.
            lock.unlock();
            onOutClosed_();
            lock.lock();
        }
        changed_.notify_all();
    }
}

bool OutputQueue::WriteOut(const std::deque<Piece>& pieces)
{
    bool outWritten = true;
    for (const Piece& piece : pieces) {
        if (piece.target == Target::Err) {
            realErr_ << piece.text << std::flush;
        } else if (realOut_) {
            realOut_ << piece.text << std::flush;
            outWritten = outWritten && static_cast<bool>(realOut_);
        } else {
            outWritten = false; // a closed output takes nothing more
        }
    }
    return outWritten;
}

OutputQueue::QueuedBuffer::int_type OutputQueue::QueuedBuffer::overflow(int_type c)
{
    // No put area is set, so single characters arrive here; eof carries none and is answered with
    // a success value.
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    pending_ += traits_type::to_char_type(c);
    return c;
}

std::streamsize OutputQueue::QueuedBuffer::xsputn(const char* text, std::streamsize count)
{
    pending_.append(text, static_cast<size_t>(count));
    return count;
}

int OutputQueue::QueuedBuffer::sync()
{
    queue_.Push(target_, std::exchange(pending_, {}));
    return 0;
}

} // namespace kvw::cli
