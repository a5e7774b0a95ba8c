/*
 * Slot numbers circulate through two queues: the thread takes one from free_, fills that slot and
 * sends it through full_ to Next, which gives it back on the following call.
 */
#include "host/media/read_ahead.h"

ReadAhead::ReadAhead(std::size_t frameBytes, std::function<bool(std::uint8_t* frame)> read,
                     std::function<void()> stop)
    : read_(std::move(read)), stop_(std::move(stop)) {
    for (int s = 0; s < kSlots; ++s) {
        slots_[s].resize(frameBytes);
        free_.Push(s);
    }
    thread_ = std::thread([this] {
        int s;
        while (free_.Pop(s)) {
            try {
                if (!read_(slots_[s].data())) break;
            } catch (...) {
                // Written before full_ closes and read in Next only after the join, so it needs no
                // lock.
                failure_ = std::current_exception();
                break;
            }
            if (!full_.Push(s)) break;
        }
        full_.Close();
    });
}

ReadAhead::~ReadAhead() {
    if (!thread_.joinable()) return;
    free_.Close();
    full_.Close();
    // Must come before the join, which would otherwise wait on a read that is still blocked.
    stop_();
    thread_.join();
}

const std::uint8_t* ReadAhead::Next() {
    if (held_ >= 0) free_.Push(held_);
    held_ = -1;
    int s;
    if (!full_.Pop(s)) {
        if (thread_.joinable()) thread_.join();
        if (failure_) std::rethrow_exception(failure_);
        return nullptr;
    }
    held_ = s;
    return slots_[s].data();
}
