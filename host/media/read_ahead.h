// Raw frames read on a thread of their own, one frame ahead of the caller,
// so that reading the pipe and working on the frame before overlap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <thread>
#include <vector>

#include "host/media/bounded_queue.h"

class ReadAhead {
  public:
    // `read` fills a frame of frameBytes, false at the end; it runs on the
    // thread. `stop` makes a blocked read return (it ends the source), for
    // a caller that leaves before the end.
    ReadAhead(std::size_t frameBytes, std::function<bool(std::uint8_t* frame)> read,
              std::function<void()> stop);
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The next frame, valid until the next call; nullptr at the end, once
    // the thread is joined. A failure of `read` is rethrown here.
    const std::uint8_t* Next();

  private:
    static constexpr int kSlots = 2;  // one read while the other is worked on
    std::vector<std::uint8_t> slots_[kSlots];
    BoundedQueue<int> free_{kSlots}, full_{kSlots};
    std::function<bool(std::uint8_t*)> read_;
    std::function<void()> stop_;
    std::exception_ptr failure_;
    int held_ = -1;
    std::thread thread_;
};
