/*
 * Runs ReadAhead against a counting source and checks four things: frame order, the lasting end, a
 * failure that surfaces at its own place, and an early exit during a blocked read. The callbacks
 * capture locals by reference, so the tests declare those locals before the ReadAhead and they
 * outlive it.
 */
#include "host/media/read_ahead.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Frames of one byte, 0, 1, 2, ...: `count` of them, or a failure at
// frame `failAt`.
struct Source {
    // With failAt at -1 no read fails, since next starts at 0 and only grows.
    int count = 5, failAt = -1, next = 0;
    bool Read(std::uint8_t* frame) {
        if (next == failAt) throw std::runtime_error("read failed");
        if (next == count) return false;
        frame[0] = static_cast<std::uint8_t>(next++);
        return true;
    }
};

TEST(ReadAhead, FramesComeInOrderThenTheEnd) {
    for (int count : {0, 1, 2, 3, 7}) {
        Source source{count};
        int stops = 0;
        ReadAhead ahead(
            1, [&](std::uint8_t* f) { return source.Read(f); }, [&] { ++stops; });
        std::vector<int> got;
        while (const std::uint8_t* f = ahead.Next()) got.push_back(f[0]);
        ASSERT_EQ(got.size(), std::size_t(count));
        for (int i = 0; i < count; ++i) EXPECT_EQ(got[i], i);
        EXPECT_EQ(ahead.Next(), nullptr);  // and stays at the end
        // Counted while ahead is still alive: reaching the end must not call the stop callback.
        EXPECT_EQ(stops, 0);
    }
}

TEST(ReadAhead, AFailureComesAfterTheFramesBeforeIt) {
    Source source{5, 2};
    ReadAhead ahead(
        1, [&](std::uint8_t* f) { return source.Read(f); }, [] {});
    ASSERT_NE(ahead.Next(), nullptr);
    ASSERT_NE(ahead.Next(), nullptr);
    EXPECT_THROW(ahead.Next(), std::runtime_error);
}

// A caller that leaves early while the thread is blocked inside a read:
// the source is stopped, and the read returns.
TEST(ReadAhead, LeavingEarlyStopsABlockedRead) {
    std::mutex mutex;
    std::condition_variable stopped;
    bool stop = false;
    std::atomic<int> reads{0};
    {
        ReadAhead ahead(
            1,
            [&](std::uint8_t* f) {
                // The first read delivers a frame for Next() to return; a later one blocks until
                // stop is set.
                if (reads++ == 0) {
                    f[0] = 9;
                    return true;
                }
                std::unique_lock<std::mutex> lock(mutex);
                stopped.wait(lock, [&] { return stop; });
                return false;
            },
            [&] {
                // Without the lock, the notification could fall between the reader's check of stop
                // and its wait, and be lost.
                std::lock_guard<std::mutex> lock(mutex);
                stop = true;
                stopped.notify_all();
            });
        ASSERT_EQ(ahead.Next()[0], 9);
    }
    // Only the stop callback sets this, and leaving the block above is what must trigger it.
    EXPECT_TRUE(stop);
}

}  // namespace
