#include "host/media/clip_decoder.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// An H.264 clip in its own yuv420p: stream 0 video, 1 audio.
ClipInfo Clip(const std::string& pixFmt = "yuv420p") {
    ClipInfo clip;
    clip.videoIndex = 0;
    clip.pixFmt = pixFmt;
    clip.streams = {{0, "video", "h264"}, {1, "audio", "aac"}};
    return clip;
}

std::vector<std::string> Tail(const std::vector<std::string>& args, std::size_t n) {
    return {args.end() - static_cast<std::ptrdiff_t>(n), args.end()};
}

// What follows the choice of stream, for each shape of unit; the luma of a
// format that is converted comes from the conversion.
TEST(DecodeArguments, EachShapeOfUnit) {
    struct Case {
        const char* what;
        ClipInfo clip;
        DecodeRequest request;
        std::vector<std::string> tail;
    } cases[] = {
        {"timed frames",
         Clip(),
         {.pixFmt = "yuv422p", .units = DecodeUnits::kTimedStream},
         {"-map_metadata", "-1", "-c:v", "rawvideo", "-pix_fmt", "yuv422p", "-enc_time_base", "-1",
          "-f", "nut", "pipe:1"}},
        // The streams that go out beside the video, copied to nothing.
        {"timed frames, the sound read beside them",
         Clip(),
         {.pixFmt = "yuv420p", .units = DecodeUnits::kTimedStream, .beside = {"0:a?"}},
         {"-f", "nut", "pipe:1", "-map", "0:0", "-map", "0:a?", "-c", "copy", "-f", "null", "-"}},
        {"raw frames",
         Clip(),
         {.pixFmt = "yuvj422p"},
         {"-f", "rawvideo", "-pix_fmt", "yuvj422p", "pipe:1"}},
        // The clip's own format is left unnamed, in either shape.
        {"timed frames in the clip's own format",
         Clip(),
         {.pixFmt = "yuv420p", .units = DecodeUnits::kTimedStream},
         {"-c:v", "rawvideo", "-enc_time_base", "-1", "-f", "nut", "pipe:1"}},
        {"raw frames in the clip's own format",
         Clip(),
         {.pixFmt = "yuv420p", .frames = 1},
         {"-frames:v", "1", "-f", "rawvideo", "pipe:1"}},
        {"the luma of the clip's own format",
         Clip(),
         {.pixFmt = "yuv420p", .units = DecodeUnits::kLumaPieces},
         {"-vf", "extractplanes=y", "-f", "rawvideo", "-pix_fmt", "gray", "pipe:1"}},
        {"the luma of a conversion",
         Clip("yuv420p10le"),
         {.pixFmt = "yuv422p", .units = DecodeUnits::kLumaPieces},
         {"-vf", "format=yuv422p,extractplanes=y", "-f", "rawvideo", "-pix_fmt", "gray", "pipe:1"}},
    };
    for (const Case& c : cases) {
        const auto args = DecodeArguments("ffmpeg", {}, c.clip, "in.mp4", c.request);
        EXPECT_EQ(Tail(args, c.tail.size()), c.tail) << c.what;
        // The clock is ffmpeg's own: its start and jump corrections stay on.
        EXPECT_EQ(std::find(args.begin(), args.end(), "-copyts"), args.end()) << c.what;
    }
}

}  // namespace
