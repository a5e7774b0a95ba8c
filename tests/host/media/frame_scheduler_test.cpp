#include "host/media/frame_scheduler.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/system/host_error.h"

namespace {

// What the ends and the run did, in order, across the threads.
struct Log {
    std::mutex mutex;
    std::vector<std::string> events;
    void Add(const std::string& e) {
        const std::lock_guard<std::mutex> lock(mutex);
        events.push_back(e);
    }
    bool Has(const std::string& e) {
        const std::lock_guard<std::mutex> lock(mutex);
        return std::find(events.begin(), events.end(), e) != events.end();
    }
};

// A source of `count` units, each a header byte 'h' and a one-byte frame 0,
// 1, 2, ..., then `tail` bytes 't' without a frame; or a sink that keeps
// the frames it is given. Either throws at unit `failAt`; its Finish
// throws "NAME failed" where it was broken or `failsAtFinish`.
class FakeEnd : public FrameEnd {
  public:
    FakeEnd(std::string name, Log& log) : name_(std::move(name)), log_(log) {}
    int count = 10, failAt = -1, tail = 0;
    bool failsAtFinish = false;
    std::vector<std::uint8_t> written;
    int tails = 0;
    std::atomic<int> stops{0};

    bool Move(StreamUnit& u) override {
        if (next_ == failAt) throw std::runtime_error(name_ + " broke");
        if (name_ == "sink") {
            ++next_;
            if (u.size == 2 && u.bytes[0] == 'h')
                written.push_back(u.bytes[1]);
            else
                ++tails;
            return true;
        }
        if (next_ == count) {
            u.bytes.assign(std::size_t(tail), 't');
            u.size = u.bytes.size();
            u.hasFrame = false;
            return false;
        }
        u.bytes = {'h', static_cast<std::uint8_t>(next_++)};
        u.size = 2;
        u.frame = 1;
        u.hasFrame = true;
        return true;
    }
    void Stop() override { ++stops; }
    void Close() override { log_.Add(name_ + " closed"); }
    void Finish(std::exception_ptr broke) override {
        log_.Add(name_ + (broke ? " finished broken" : " finished"));
        if (broke || failsAtFinish) throw HostError(kExitData, name_ + " failed");
    }

  private:
    std::string name_;
    Log& log_;
    int next_ = 0;
};

struct FakeRun {
    Log log;
    FakeEnd source{"source", log}, sink{"sink", log};
    std::vector<std::uint8_t> seen;
    int workFailsAt = -1;
    bool checkFails = false;

    // The message the run ended with, "" for none.
    std::string Go(bool withSink = true) {
        try {
            MoveFrames({
                .source = source,
                .work =
                    [&](StreamUnit& u) {
                        if (!u.hasFrame) return;
                        if (static_cast<int>(seen.size()) == workFailsAt)
                            throw std::runtime_error("work broke");
                        seen.push_back(u.bytes[u.frame]);
                        u.bytes[u.frame] += 100;
                    },
                .sink = withSink ? &sink : nullptr,
                .sourceEnded =
                    [&] {
                        log.Add("source ended");
                        if (checkFails) throw HostError(kExitData, "check failed");
                    },
            });
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }
};

TEST(MoveFrames, EveryFrameInOrderThroughTheWorkToTheSink) {
    FakeRun r;
    r.source.tail = 3;
    EXPECT_EQ(r.Go(), "");
    ASSERT_EQ(r.seen.size(), 10u);
    ASSERT_EQ(r.sink.written.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(r.seen[i], i);
        EXPECT_EQ(r.sink.written[i], 100 + i);
    }
    EXPECT_EQ(r.sink.tails, 1);  // what follows the last frame goes on too
    // The sink is told the end as soon as the last unit has gone, and
    // finished after the source.
    EXPECT_EQ(r.log.events, (std::vector<std::string>{"sink closed", "source finished",
                                                      "source ended", "sink finished"}));
    EXPECT_EQ(r.source.stops + r.sink.stops, 0);

    FakeRun alone;  // no sink: the units end at the work, and an empty tail goes nowhere
    EXPECT_EQ(alone.Go(false), "");
    EXPECT_EQ(alone.seen.size(), 10u);
    EXPECT_EQ(alone.log.events, (std::vector<std::string>{"source finished", "source ended"}));
}

// Whatever fails first is said in its own words; the ends stopped because
// of it are neither finished nor heard.
TEST(MoveFrames, TheFirstFailureIsTheOneSaid) {
    struct Case {
        const char* what;
        int sourceFailsAt, sinkFailsAt, workFailsAt;
        bool sourceFailsAtFinish, checkFails;
        const char* message;
        std::vector<std::string> events;
        int sourceStops, sinkStops;
    } cases[] = {
        // clang-format off
        {"the sink stops taking units", -1, 3, -1, false, false, "sink failed",
         {"sink finished broken"}, 1, 0},
        {"the source breaks", 4, -1, -1, false, false, "source failed",
         {"source finished broken"}, 0, 1},
        {"the work throws", -1, -1, 5, false, false, "work broke", {}, 1, 1},
        {"the source fails as it ends", -1, -1, -1, true, false, "source failed",
         {"sink closed", "source finished"}, 0, 0},
        {"the check after the source", -1, -1, -1, false, true, "check failed",
         {"sink closed", "source finished", "source ended"}, 0, 0},
        // clang-format on
    };
    for (const Case& c : cases) {
        FakeRun r;
        r.source.count = 1000;
        r.source.failAt = c.sourceFailsAt;
        r.sink.failAt = c.sinkFailsAt;
        r.workFailsAt = c.workFailsAt;
        r.source.failsAtFinish = c.sourceFailsAtFinish;
        r.checkFails = c.checkFails;
        EXPECT_EQ(r.Go(), c.message) << c.what;
        EXPECT_EQ(r.log.events, c.events) << c.what;
        EXPECT_EQ(r.source.stops, c.sourceStops) << c.what;
        EXPECT_EQ(r.sink.stops, c.sinkStops) << c.what;
        // Nothing read after a failure is written.
        if (c.sourceFailsAt >= 0) {
            EXPECT_LE(r.sink.written.size(), 4u) << c.what;
        }
    }
}

}  // namespace
