// What ffmpeg says while it decodes a clip in a run that goes on. With
// "-v error" every line it writes is an error it met (damaged or missing
// data), and the frames it could still decode keep coming; they are kept,
// as ffmpeg itself keeps them. The lines are gathered as they come, on the
// thread that reads them, and said once at the end: how many, the first
// few, and where the first came. ffmpeg's messages carry no times, so
// that is the time of the frame last read from the decoder when it came.
// The decoder runs ahead of what it hands on (its demuxer's read-ahead,
// its frame threads, the pipe: 0.7 s at 25 frames/s was seen on a machine
// of 15 cores, and more than the whole clip's first frame under load), so
// the damage lies at that time or later.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class DecodeErrors {
  public:
    // A line of the decoder's standard error.
    void Line(const std::string& line);
    // A frame of this time (in seconds, as the clip's timestamps give it)
    // has been read.
    void FrameRead(double seconds);

    std::int64_t count() const;
    struct Frames {
        bool timed = false;          // FrameRead was told their times
        std::int64_t read = -1;      // how many came out; -1 unknown
        std::int64_t expected = -1;  // how many the clip holds; -1 unknown
    };
    // "" without errors; otherwise the warning for a clip called input,
    // its first messages on lines of their own.
    std::string Warning(const std::string& input, const Frames& frames) const;

  private:
    mutable std::mutex mutex_;
    std::atomic<double> at_{-1};  // the last frame's time; -1 before the first
    std::int64_t count_ = 0;
    double first_ = -1;  // at_ at the first message
    std::vector<std::string> messages_;
};

// How many messages a line of ffmpeg's log stands for: N for its "Last
// message repeated N times", which follows the message it repeats; 1 for
// any other line.
std::int64_t MessagesIn(const std::string& line);

// The message without the address ffmpeg gives its source: "[h264 @
// 0x55d0c2a8] error" reads "[h264] error".
std::string WithoutAddress(const std::string& line);
