/*
 * Counts the decoder's error lines and builds one warning from them. Line adds each message to the
 * count and keeps the first few texts; FrameRead notes the latest frame time, which Line copies
 * when the first error comes. The mutex guards the count, that copy and the texts, while the frame
 * time is atomic, so FrameRead takes no lock.
 */
#include "host/media/decode_errors.h"

#include <cstdio>
#include <cstdlib>

#include "host/system/console.h"

namespace {

constexpr std::size_t kShown = 3;

std::string Seconds(double t) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", t);
    return text;
}

}  // namespace

std::int64_t MessagesIn(const std::string& line) {
    const std::string head = "Last message repeated ", tail = " times";
    const std::size_t at = line.find(head);
    // The length test keeps head and tail from overlapping, as in "Last message repeated times",
    // where the subtraction below would wrap around.
    if (at == std::string::npos || line.size() < at + head.size() + tail.size() ||
        line.compare(line.size() - tail.size(), tail.size(), tail) != 0)
        return 1;
    // Only blanks may stand before the phrase; a message that merely quotes it counts as one.
    for (std::size_t i = 0; i < at; ++i)
        if (line[i] != ' ' && line[i] != '\t') return 1;
    const std::string number =
        line.substr(at + head.size(), line.size() - tail.size() - at - head.size());
    // At most 12 digits, so that the number always fits in 64 bits.
    if (number.empty() || number.size() > 12 ||
        number.find_first_not_of("0123456789") != std::string::npos)
        return 1;
    return std::atoll(number.c_str());
}

std::string WithoutAddress(const std::string& line) {
    if (line.empty() || line[0] != '[') return line;
    const std::size_t close = line.find(']');
    const std::size_t at = line.find(" @ 0x");
    // The address must lie inside the leading bracket; one later in the message is left alone.
    if (close == std::string::npos || at == std::string::npos || at > close) return line;
    return line.substr(0, at) + line.substr(close);
}

void DecodeErrors::Line(const std::string& line) {
    const std::int64_t n = MessagesIn(line);
    // "Last message repeated 1 times" also gives 1, so the count alone can't tell it from an
    // ordinary message.
    const bool repeat = n != 1 || line.find("Last message repeated") != std::string::npos;
    std::lock_guard<std::mutex> lock(mutex_);
    if (count_ == 0) first_ = at_;
    count_ += n;
    if (!repeat && messages_.size() < kShown) messages_.push_back(WithoutAddress(line));
}

void DecodeErrors::FrameRead(double seconds) { at_ = seconds; }

std::int64_t DecodeErrors::count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return count_;
}

std::string DecodeErrors::Warning(const std::string& input, const Frames& frames) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (count_ == 0) return "";
    std::string text = "ffmpeg reported " + std::to_string(count_) + " error" +
                       (count_ == 1 ? "" : "s") + " decoding " + input;
    if (frames.timed)
        text += first_ < 0 ? ", the first before any frame came out"
                           : ", the first at " + Seconds(first_) +
                                 " or later (the frame last read when it came)";
    // An unknown count is -1 and fails these tests, which leaves the general wording.
    if (frames.expected > 0 && frames.read >= 0 && frames.read < frames.expected)
        text += "; " + std::to_string(frames.read) + " of its " +
                CountOf(frames.expected, "frame") + " came out, and are kept";
    else
        text += "; the frames it decoded are kept";
    // One message followed by "Last message repeated 4 times" makes a count of 5 with one text
    // kept, so the list is introduced as the first of more.
    text += messages_.size() < static_cast<std::size_t>(count_) ? ". The first:" : ". ffmpeg said:";
    for (const std::string& m : messages_) text += "\n  " + m;
    return text;
}
