/*
 * Checks two helpers on literal tables, without running an encoder: WriteFailureIn, which picks
 * the line about a failed write out of an encoder's messages, and KeepsEveryFrame, which tells
 * from the encoder's options whether the frame count stays the same.
 */
#include "host/media/output_check.h"

#include <gtest/gtest.h>

#include "host/media/probe.h"

namespace {

TEST(OutputCheck, FindsTheEncodersFailedWrites) {
    // The messages name this part file, with or without "file:" before it; the expected failures
    // show out.mkv in its place.
    const std::string path = "dir/out.gammahost-12.part.mkv";
    const struct {
        const char* text;
        const char* failure;
    } cases[] = {
        {"", ""},
        {"[mp4 @ 0x1] Timestamps are unset in a packet for stream 0.", ""},
        {"Error writing trailer of file:dir/out.gammahost-12.part.mkv: No space left on device",
         "Error writing trailer of out.mkv: No space left on device"},
        {"[libx264 @ 0x1] frame I:1\nav_interleaved_write_frame(): File too large\nlast",
         "av_interleaved_write_frame(): File too large"},
        {"[matroska @ 0x1] Error muxing a packet", "[matroska @ 0x1] Error muxing a packet"},
        {"Error closing file dir/out.gammahost-12.part.mkv: Input/output error",
         "Error closing file out.mkv: Input/output error"},
        {"[file @ 0x1] Disk quota exceeded", "[file @ 0x1] Disk quota exceeded"},
    };
    // Only the line that tells of the failure comes back, without the lines around it, and ""
    // means that none was found.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(WriteFailureIn(c.text, path, "out.mkv"), c.failure);
    }
}

TEST(OutputCheck, OptionsThatChangeTheFrameCount) {
    const struct {
        std::vector<std::string> options;
        bool every;
    } cases[] = {
        {{}, true},
        {{"-c:v", "ffv1"}, true},
        {{"-c:v", "libx264", "-crf", "20", "-preset", "slow"}, true},
        {{"-c:v", "libx264", "-r", "10"}, false},
        {{"-vf", "select=not(mod(n\\,2))"}, false},
        {{"-frames:v", "5"}, false},
        {{"-c:v", "ffv1", "-t", "1"}, false},
        // A value that only looks like one of them.
        {{"-metadata", "title=-r"}, true},
    };
    for (const auto& c : cases) EXPECT_EQ(KeepsEveryFrame(c.options), c.every);
}

}  // namespace
