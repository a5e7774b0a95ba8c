#include "host/media/closed_captions.h"

#include <gtest/gtest.h>

namespace {

// ffprobe's flat answer: an MPEG-TS names the stream under its program
// too; a Windows ffprobe ends its lines with "\r\n".
TEST(ClosedCaptions, FoundInTheFlatAnswer) {
    const struct {
        const char* flat;
        bool captions;
    } cases[] = {
        {"streams.stream.0.closed_captions=1\n", true},
        {"programs.program.0.streams.stream.0.closed_captions=1\n"
         "streams.stream.0.closed_captions=1\n",
         true},
        {"streams.stream.0.closed_captions=1\r\n", true},
        {"streams.stream.0.closed_captions=0\n", false},
        {"streams.stream.0.closed_captions=10\n", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(HasCaptions(c.flat), c.captions) << c.flat;
}

TEST(ClosedCaptions, AskedOnlyOfCodecsThatCarryThem) {
    for (const char* codec : {"h264", "hevc", "mpeg2video"}) EXPECT_TRUE(MayCarryCaptions(codec));
    for (const char* codec : {"ffv1", "vp9", "prores", "mpeg4", ""})
        EXPECT_FALSE(MayCarryCaptions(codec));
}

}  // namespace
