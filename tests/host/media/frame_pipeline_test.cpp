#include "host/media/frame_pipeline.h"

#include <atomic>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A source of `count` one-byte frames 0, 1, 2, ... and a sink that keeps
// what it is given, refusing from frame `refuseAt` on.
struct Ends {
    int count = 10, refuseAt = -1, failReadAt = -1;
    int next = 0;
    std::vector<std::uint8_t> written;
    std::atomic<int> stoppedReading{0}, stoppedWriting{0};

    FrameEnds Get() {
        return {
            .read =
                [this](std::uint8_t* f) {
                    if (next == failReadAt) throw std::runtime_error("read failed");
                    if (next == count) return false;
                    *f = static_cast<std::uint8_t>(next++);
                    return true;
                },
            .write =
                [this](const std::uint8_t* d, std::size_t n) {
                    EXPECT_EQ(n, 1u);
                    if (static_cast<int>(written.size()) == refuseAt) return false;
                    written.push_back(*d);
                    return true;
                },
            .stopReading = [this] { ++stoppedReading; },
            .stopWriting = [this] { ++stoppedWriting; },
        };
    }
};

TEST(FramePipeline, EveryFrameInOrderThroughTheWork) {
    Ends e;
    std::vector<std::uint8_t> seen;
    const PipelineResult r = RunFramePipeline(1, 0, e.Get(), [&](std::uint8_t* f, std::uint8_t*) {
        seen.push_back(*f);
        *f += 100;
    });
    EXPECT_EQ(r.frames, 10);
    EXPECT_FALSE(r.sinkStopped);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(seen[i], i);
        EXPECT_EQ(e.written[i], 100 + i);
    }
    EXPECT_EQ(e.stoppedReading + e.stoppedWriting, 0);
}

TEST(FramePipeline, TheOutBufferIsWrittenInsteadOfTheFrame) {
    Ends e;
    RunFramePipeline(1, 1, e.Get(), [](std::uint8_t* f, std::uint8_t* out) { *out = *f + 1; });
    ASSERT_EQ(e.written.size(), 10u);
    EXPECT_EQ(e.written[9], 10);
}

TEST(FramePipeline, ASinkThatStopsStopsTheSourceOnly) {
    Ends e;
    e.count = 1000;
    e.refuseAt = 3;
    const PipelineResult r = RunFramePipeline(1, 0, e.Get(), [](std::uint8_t*, std::uint8_t*) {});
    EXPECT_TRUE(r.sinkStopped);
    EXPECT_EQ(e.written.size(), 3u);
    EXPECT_EQ(e.stoppedReading, 1);
    EXPECT_EQ(e.stoppedWriting, 0);
}

TEST(FramePipeline, FailuresReachTheCallerOnceTheThreadsAreJoined) {
    Ends reading;
    reading.failReadAt = 4;
    EXPECT_THROW(RunFramePipeline(1, 0, reading.Get(), [](std::uint8_t*, std::uint8_t*) {}),
                 std::runtime_error);
    // The failure closes the queues at once: frames still between the
    // threads may go unwritten, but none read after it is.
    EXPECT_LE(reading.written.size(), 4u);

    Ends working;
    working.count = 1000;
    int calls = 0;
    EXPECT_THROW(RunFramePipeline(1, 0, working.Get(),
                                  [&](std::uint8_t*, std::uint8_t*) {
                                      if (++calls == 5) throw std::runtime_error("interrupted");
                                  }),
                 std::runtime_error);
    EXPECT_EQ(working.stoppedReading, 1);
    EXPECT_EQ(working.stoppedWriting, 1);
}

}  // namespace
