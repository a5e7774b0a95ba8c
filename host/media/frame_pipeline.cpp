#include "host/media/frame_pipeline.h"

#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "host/media/bounded_queue.h"

namespace {

// The units and the queues that pass their numbers from the reader
// to the working thread, on to the writer and back. The first failure on
// a thread is kept for the working thread to report.
struct FrameSlots {
    static constexpr int kCount = 4;
    StreamUnit units[kCount];
    BoundedQueue<int> free{kCount}, read{kCount}, done{kCount};
    std::mutex mutex;
    std::exception_ptr failure;

    FrameSlots() {
        for (int s = 0; s < kCount; ++s) free.Push(s);
    }
    void CloseAll() {
        free.Close();
        read.Close();
        done.Close();
    }
    // Runs a thread's work; a failure stops the whole pipeline.
    template <typename Work>
    void Guard(Work work) {
        try {
            work();
        } catch (...) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (!failure) failure = std::current_exception();
            }
            CloseAll();
        }
    }
};

}  // namespace

PipelineResult RunFramePipeline(const FrameEnds& ends,
                                const std::function<void(std::uint8_t* frame)>& work) {
    FrameSlots slots;
    PipelineResult result;
    std::thread reader([&] {
        slots.Guard([&] {
            int s;
            while (slots.free.Pop(s)) {
                const bool more = ends.read(slots.units[s]);
                // What follows the last frame goes on too.
                if ((more || slots.units[s].size != 0) && !slots.read.Push(s)) break;
                if (!more) break;
            }
            slots.read.Close();
        });
    });
    std::thread writer([&] {
        slots.Guard([&] {
            int s;
            while (slots.done.Pop(s)) {
                const StreamUnit& unit = slots.units[s];
                if (!ends.write(unit.bytes.data(), unit.size)) {
                    result.sinkStopped = true;
                    slots.CloseAll();
                    return;
                }
                slots.free.Push(s);
            }
        });
    });
    // However this thread leaves, the ends are stopped where the run did
    // not finish, and the threads joined before anything they use goes.
    struct Joiner {
        FrameSlots& slots;
        const FrameEnds& ends;
        std::thread &reader, &writer;
        bool finished = false;
        ~Joiner() {
            if (!finished) {
                slots.CloseAll();
                ends.stopReading();
                ends.stopWriting();
            }
            if (reader.joinable()) reader.join();
            if (writer.joinable()) writer.join();
        }
    } joiner{slots, ends, reader, writer};

    int s;
    while (slots.read.Pop(s)) {
        StreamUnit& unit = slots.units[s];
        // Once pushed, the unit is the writer's and then the reader's again.
        const bool frame = unit.hasFrame;
        if (frame) work(unit.bytes.data() + unit.frame);
        if (!slots.done.Push(s)) break;
        if (frame) ++result.frames;
    }
    slots.done.Close();
    writer.join();
    joiner.finished = true;
    // A sink that stopped leaves the source writing on.
    if (result.sinkStopped) ends.stopReading();
    reader.join();
    if (!result.sinkStopped && slots.failure) std::rethrow_exception(slots.failure);
    return result;
}
