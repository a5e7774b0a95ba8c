// What goes through the frame pipeline: a piece of the decoder's stream,
// sent on to the encoder as it is once its frame, if any, is filtered.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A piece of the stream: bytes[0, size) go on as they are, and when
// hasFrame, bytes[frame, frame + frameBytes) hold a video frame's payload.
struct StreamUnit {
    std::vector<std::uint8_t> bytes;  // grows to the largest unit; never shrinks
    std::size_t size = 0;
    std::size_t frame = 0;
    bool hasFrame = false;
    double seconds = 0;  // the frame's time, in a timed stream
};
