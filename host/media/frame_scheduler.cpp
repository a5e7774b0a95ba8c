#include "host/media/frame_scheduler.h"

#include <mutex>
#include <thread>

#include "host/media/bounded_queue.h"
#include "host/system/interrupt.h"

namespace {

enum class Part { kNone, kSource, kWork, kSink };

// The units and the queues that pass their numbers from the reader to the
// working thread, on to the writer and back; and the first failure.
struct Slots {
    static constexpr int kCount = 4;
    const FrameRun& run;
    StreamUnit units[kCount];
    BoundedQueue<int> free{kCount}, read{kCount}, done{kCount};
    std::mutex mutex;
    Part failed = Part::kNone;
    std::exception_ptr failure;

    explicit Slots(const FrameRun& r) : run(r) {
        for (int s = 0; s < kCount; ++s) free.Push(s);
    }

    // The first failure is the run's; every other end is stopped, so that
    // no thread waits on it. A failed end stops itself where it must.
    void Fail(Part part, std::exception_ptr e) {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            if (failed != Part::kNone) return;
            failed = part;
            failure = e;
        }
        free.Close();
        read.Close();
        done.Close();
        if (part != Part::kSource) run.source.Stop();
        if (part != Part::kSink && run.sink != nullptr) run.sink->Stop();
    }

    void Read() {
        int s;
        while (free.Pop(s)) {
            bool more = false;
            try {
                more = run.source.Move(units[s]);
            } catch (...) {
                Fail(Part::kSource, std::current_exception());
                break;
            }
            // What follows the last frame goes on too.
            if ((more || units[s].size != 0) && !read.Push(s)) break;
            if (!more) break;
        }
        read.Close();
    }

    void Write() {
        int s;
        while (done.Pop(s)) {
            try {
                run.sink->Move(units[s]);
            } catch (...) {
                Fail(Part::kSink, std::current_exception());
                return;
            }
            if (!free.Push(s)) return;
        }
        {
            const std::lock_guard<std::mutex> lock(mutex);
            if (failed != Part::kNone) return;
        }
        run.sink->Close();
    }

    void Work() {
        int s;
        while (read.Pop(s)) {
            try {
                run.work(units[s]);
            } catch (...) {
                Fail(Part::kWork, std::current_exception());
                break;
            }
            // Once pushed on, the slot is the writer's and then the reader's.
            if (!(run.sink != nullptr ? done : free).Push(s)) break;
        }
        done.Close();
    }
};

// Joins the threads however the caller leaves, the ends stopped first
// where the run did not come to its end.
struct Threads {
    Slots& slots;
    std::thread reader, writer;
    ~Threads() {
        if (std::uncaught_exceptions() > 0) slots.Fail(Part::kWork, nullptr);
        if (reader.joinable()) reader.join();
        if (writer.joinable()) writer.join();
    }
};

}  // namespace

void MoveFrames(const FrameRun& run) {
    Slots slots(run);
    {
        Threads threads{slots, {}, {}};
        threads.reader = std::thread([&] { slots.Read(); });
        if (run.sink != nullptr) threads.writer = std::thread([&] { slots.Write(); });
        slots.Work();
    }
    StopIfInterrupted();
    if (slots.failure) {
        if (slots.failed == Part::kSource) run.source.Finish(slots.failure);
        if (slots.failed == Part::kSink) run.sink->Finish(slots.failure);
        std::rethrow_exception(slots.failure);
    }
    run.source.Finish(nullptr);
    run.sourceEnded();
    if (run.sink != nullptr) run.sink->Finish(nullptr);
}
