// The errors ffmpeg meets while it decodes a run that goes on (with "-v
// error" every line is one), gathered as they come and said once at the end.
// Its messages carry no times, and the decoder runs ahead of its reader, so
// the time given is a lower bound: the frame last read when the first came.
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
