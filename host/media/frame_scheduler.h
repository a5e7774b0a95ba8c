// How a clip's frames move: a reader takes units from the source, the
// calling thread works on each in order, a writer hands them to the sink,
// a few units going round. The one place gammahost starts threads of its own.
#pragma once

#include <exception>
#include <functional>

#include "host/media/stream_unit.h"

// An end of a run: the decoder units come from, or the encoder they go to.
class FrameEnd {
  public:
    virtual ~FrameEnd() = default;
    // On the end's own thread. A source reads the next unit, false at its
    // end (the unit may still hold bytes that go on); a sink writes it and
    // returns true. Throws when it cannot go on.
    virtual bool Move(StreamUnit& unit) = 0;
    // Ends it at once, so that a Move waiting on it returns; from any thread.
    virtual void Stop() = 0;
    // A sink, on its own thread, once the last unit has gone to it: nothing
    // more comes, so that it can finish while the source closes down.
    virtual void Close() {}
    // After the run, on the calling thread: waits for it to end and throws
    // HostError where it failed. `broke` is what its Move threw, null where
    // every Move went through.
    virtual void Finish(std::exception_ptr broke) = 0;
};

struct FrameRun {
    FrameEnd& source;
    // Each unit in order, on the calling thread, in place.
    std::function<void(StreamUnit& unit)> work{};
    FrameEnd* sink = nullptr;  // none: the units end at the work
    // Once the source has ended well and before the sink is told the end:
    // a check that fails the run leaves the sink unfinished.
    std::function<void()> sourceEnded = [] {};
};

// Runs every unit through the work. Throws one error: an interrupt first,
// else the first part to fail in its own words; after a run that went
// through, the source is finished, then sourceEnded, the sink last.
void MoveFrames(const FrameRun& run);
