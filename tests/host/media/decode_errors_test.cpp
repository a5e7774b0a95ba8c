/*
 * Checks how ffmpeg's error output is turned into a count and a single warning. Single lines go
 * through two free functions, one giving how many messages a line stands for and one the text
 * without the bracketed address. A DecodeErrors object is then fed frame times and lines in the
 * order they arrive, since that order decides which time the warning gives.
 */
#include "host/media/decode_errors.h"

#include <gtest/gtest.h>

namespace {

TEST(DecodeErrors, ReadsFfmpegsLines) {
    const struct {
        const char* line;
        // A folded line counts for its number, 12 for "repeated 12 times"; an unreadable number,
        // or one too big for 64 bits, leaves the line as one message.
        std::int64_t messages;
        const char* shown;
    } cases[] = {
        {"[h264 @ 0x55d0c2a8e640] error while decoding MB 2 1, bytestream -7", 1,
         "[h264] error while decoding MB 2 1, bytestream -7"},
        {"    Last message repeated 12 times", 12, "    Last message repeated 12 times"},
        {"Last message repeated 1 times", 1, "Last message repeated 1 times"},
        // Not ffmpeg's folding: a message of its own.
        {"[h264 @ 0x1] Last message repeated 3 times", 1, "[h264] Last message repeated 3 times"},
        {"    Last message repeated many times", 1, "    Last message repeated many times"},
        {"    Last message repeated 99999999999999999999 times", 1,
         "    Last message repeated 99999999999999999999 times"},
        {"[matroska,webm @ 0x5581c564c980] File ended prematurely", 1,
         "[matroska,webm] File ended prematurely"},
        {"Error while decoding stream #0:0: Invalid data found", 1,
         "Error while decoding stream #0:0: Invalid data found"},
        {"[no address] kept as it is", 1, "[no address] kept as it is"},
        {"[h264] text @ 0x1 after the bracket", 1, "[h264] text @ 0x1 after the bracket"},
        {"[unclosed @ 0x1 bracket", 1, "[unclosed @ 0x1 bracket"},
    };
    for (const auto& c : cases) {
        // Names the row in a failure of either check below.
        SCOPED_TRACE(c.line);
        EXPECT_EQ(MessagesIn(c.line), c.messages);
        EXPECT_EQ(WithoutAddress(c.line), c.shown);
    }
}

TEST(DecodeErrors, OneWarningWithCountTimeAndFirstMessages) {
    DecodeErrors errors;
    EXPECT_EQ(errors.Warning("in.mp4", {true, 10, 10}), "");
    errors.FrameRead(0.04);
    errors.FrameRead(1.88);
    // The last frame read by now was at 1.88, so the warning says 1.880 s; the 2.5 read later must
    // not move it.
    errors.Line("[h264 @ 0x1] one");
    errors.Line("    Last message repeated 4 times");
    errors.FrameRead(2.5);
    for (const char* line : {"[h264 @ 0x2] two", "[h264 @ 0x3] three", "[h264 @ 0x4] four"})
        errors.Line(line);
    // 1 + 4 repeats + 3 = 8, though only three texts are listed: the repeat line and "four" are
    // left out.
    EXPECT_EQ(errors.count(), 8);
    EXPECT_EQ(errors.Warning("in.mp4", {true, 47, 50}),
              "ffmpeg reported 8 errors decoding in.mp4, the first at 1.880 s or later (the "
              "frame last read when it came); 47 of its 50 frames came out, and are kept. The "
              "first:\n  [h264] one\n  [h264] two\n  [h264] three");
    // Untimed, with every frame: no time, no count of frames.
    EXPECT_EQ(errors.Warning("in.mp4", {false, -1, 50}),
              "ffmpeg reported 8 errors decoding in.mp4; the frames it decoded are kept. The "
              "first:\n  [h264] one\n  [h264] two\n  [h264] three");

    DecodeErrors early;
    // No frame was read before this line, so there is no time to give.
    early.Line("[mov @ 0x1] stream 0, offset 0x30: partial file");
    EXPECT_EQ(early.Warning("cut.mp4", {true, 50, 50}),
              "ffmpeg reported 1 error decoding cut.mp4, the first before any frame came out; "
              "the frames it decoded are kept. ffmpeg said:\n  [mov] stream 0, offset 0x30: "
              "partial file");
}

}  // namespace
