/*
 * Runs RunFramePipeline between an in-memory source and sink and checks the order of frames, the
 * bytes after the last one, a sink that stops early and exceptions thrown during a run. Each test
 * sets the fields of an Ends, passes the callbacks from Get() along with a work function, and
 * reads what was recorded once the call has returned or thrown. The callbacks capture the Ends by
 * pointer, so it has to outlive the run.
 */
#include "host/media/frame_pipeline.h"

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A source of `count` units, each a header byte 'h' and a one-byte frame
// 0, 1, 2, ..., then `tail` bytes 't' without a frame, and a sink that
// keeps the frames it is given, refusing from frame `refuseAt` on.
struct Ends {
    // refuseAt and failReadAt are compared for equality with counts that start at 0, so -1 turns
    // them off.
    int count = 10, refuseAt = -1, failReadAt = -1, tail = 0;
    int next = 0;
    std::vector<std::uint8_t> written;
    int tails = 0;
    // Atomic, so that a stop can be counted from whichever thread calls it.
    std::atomic<int> stoppedReading{0}, stoppedWriting{0};

    FrameEnds Get() {
        return {
            .read =
                [this](StreamUnit& u) {
                    if (next == failReadAt) throw std::runtime_error("read failed");
                    // The last call returns false but still fills the unit: with tail 3 it carries
                    // "ttt" and no frame, with tail 0 it is empty.
                    if (next == count) {
                        u.bytes.assign(std::size_t(tail), 't');
                        u.size = u.bytes.size();
                        u.hasFrame = false;
                        return false;
                    }
                    u.bytes = {'h', static_cast<std::uint8_t>(next++)};
                    u.size = 2;
                    u.frame = 1;
                    u.hasFrame = true;
                    return true;
                },
            .write =
                [this](const std::uint8_t* d, std::size_t n) {
                    // Refuses before storing, so written ends up holding exactly refuseAt frames.
                    if (static_cast<int>(written.size()) == refuseAt) return false;
                    if (n == 2 && d[0] == 'h') {
                        written.push_back(d[1]);
                    } else {
                        EXPECT_EQ(std::string(d, d + n), std::string(std::size_t(tail), 't'));
                        ++tails;
                    }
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
    const PipelineResult r = RunFramePipeline(e.Get(), [&](std::uint8_t* f) {
        // Records the value before changing it, so frame 3 is seen as 3 and must reach the sink as
        // 103.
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

TEST(FramePipeline, BytesAfterTheLastFrameGoOnWithoutWork) {
    Ends e;
    e.tail = 3;
    int calls = 0;
    const PipelineResult r = RunFramePipeline(e.Get(), [&](std::uint8_t*) { ++calls; });
    EXPECT_EQ(r.frames, 10);
    EXPECT_EQ(calls, 10);
    EXPECT_EQ(e.written.size(), 10u);
    EXPECT_EQ(e.tails, 1);

    Ends none;  // an empty end sends nothing
    RunFramePipeline(none.Get(), [](std::uint8_t*) {});
    EXPECT_EQ(none.tails, 0);
}

TEST(FramePipeline, ASinkThatStopsStopsTheSourceOnly) {
    Ends e;
    e.count = 1000;
    e.refuseAt = 3;
    const PipelineResult r = RunFramePipeline(e.Get(), [](std::uint8_t*) {});
    EXPECT_TRUE(r.sinkStopped);
    EXPECT_EQ(e.written.size(), 3u);
    EXPECT_EQ(e.stoppedReading, 1);
    EXPECT_EQ(e.stoppedWriting, 0);
}

TEST(FramePipeline, FailuresReachTheCallerOnceTheThreadsAreJoined) {
    Ends reading;
    // Frames 0 to 3 are handed out before the throw, so at most 4 can be written.
    reading.failReadAt = 4;
    EXPECT_THROW(RunFramePipeline(reading.Get(), [](std::uint8_t*) {}), std::runtime_error);
    // The failure closes the queues at once: frames still between the
    // threads may go unwritten, but none read after it is.
    EXPECT_LE(reading.written.size(), 4u);

    Ends working;
    working.count = 1000;
    int calls = 0;
    EXPECT_THROW(RunFramePipeline(working.Get(),
                                  [&](std::uint8_t*) {
                                      // Here the work fails and neither end has, so each end must
                                      // be told to stop exactly once.
                                      if (++calls == 5) throw std::runtime_error("interrupted");
                                  }),
                 std::runtime_error);
    EXPECT_EQ(working.stoppedReading, 1);
    EXPECT_EQ(working.stoppedWriting, 1);
}

}  // namespace
