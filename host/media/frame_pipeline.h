// Frames through three threads, as a pipe of two ffmpeg processes runs: a
// reader fills frame slots, the calling thread works on each frame in
// order, a writer sends them on. A few slots go round, so reading,
// working and writing overlap and no frame is copied between them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

struct FrameEnds {
    // The next frame into the buffer; false at the end. On the reader.
    std::function<bool(std::uint8_t* frame)> read;
    // All the bytes, or false once the sink takes no more. On the writer.
    std::function<bool(const std::uint8_t* data, std::size_t size)> write;
    // End the source or the sink at once (their child processes), so that
    // a blocked read or write returns; called from the calling thread.
    std::function<void()> stopReading, stopWriting;
};

struct PipelineResult {
    std::int64_t frames = 0;   // worked on and handed to the writer
    bool sinkStopped = false;  // the writer's sink refused a frame
};

// Runs every frame through `work(frame, out)` on this thread: frame holds
// frameBytes read; out has outBytes of room for what is written instead
// of frame when outBytes is not 0. A failure on the reader or the writer
// is rethrown here once both threads are joined. When the sink stops, the
// source is stopped and the sink's own reason is the caller's to find. If
// `work` throws, both ends are stopped and the threads joined before the
// exception goes on.
PipelineResult RunFramePipeline(
    std::size_t frameBytes, std::size_t outBytes, const FrameEnds& ends,
    const std::function<void(std::uint8_t* frame, std::uint8_t* out)>& work);
