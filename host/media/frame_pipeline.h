// Frames through three threads, as a pipe of two ffmpeg processes runs: a
// reader fills units of the stream, the calling thread works on each frame
// in order, a writer sends the units on. A few units go round, so reading,
// working and writing overlap and no frame is copied between them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "host/media/stream_unit.h"

struct FrameEnds {
    // The next unit; false at the end, when the unit may still hold bytes
    // to send. On the reader.
    std::function<bool(StreamUnit& unit)> read;
    // All the bytes, or false once the sink takes no more. On the writer.
    std::function<bool(const std::uint8_t* data, std::size_t size)> write;
    // End the source or the sink at once (their child processes), so that
    // a blocked read or write returns; called from the calling thread.
    std::function<void()> stopReading, stopWriting;
};

struct PipelineResult {
    std::int64_t frames = 0;   // worked on and handed to the writer
    bool sinkStopped = false;  // the writer's sink refused a unit
};

// Runs every frame through `work(frame)` on this thread, in place; the
// bytes around it go on untouched. A failure on the reader or the writer
// is rethrown here once both threads are joined. When the sink stops, the
// source is stopped and the sink's own reason is the caller's to find. If
// `work` throws, both ends are stopped and the threads joined before the
// exception goes on.
PipelineResult RunFramePipeline(const FrameEnds& ends,
                                const std::function<void(std::uint8_t* frame)>& work);
