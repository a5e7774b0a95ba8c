#include "host/media/clip_decoder.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

bool Has(const std::vector<std::string>& args, const std::string& word) {
    return std::find(args.begin(), args.end(), word) != args.end();
}

// A decoder told no format is told none in either output; the luma plane
// alone is gray whatever the source.
TEST(DecodeArguments, NoFormatGivenWhereNoneIsAsked) {
    for (const bool timed : {false, true}) {
        const auto args = DecodeArguments("ffmpeg", {}, "0:v:0", "in.mp4", {"", "", -1, timed});
        EXPECT_FALSE(Has(args, "-pix_fmt")) << timed;
        EXPECT_EQ(args.back(), "pipe:1");
    }
    const auto luma = DecodeArguments("ffmpeg", {}, "0:v:0", "in.mp4", {"", "", -1, false, true});
    EXPECT_EQ(std::vector<std::string>(luma.end() - 7, luma.end()),
              (std::vector<std::string>{"-vf", "extractplanes=y", "-f", "rawvideo", "-pix_fmt",
                                        "gray", "pipe:1"}));
}

// An H.264 clip in its own yuv420p: stream 0 video, 1 audio.
ClipInfo Clip() {
    ClipInfo clip;
    clip.videoIndex = 0;
    clip.pixFmt = "yuv420p";
    clip.streams = {{0, "video", "h264"}, {1, "audio", "aac"}};
    return clip;
}

TEST(EarlyRequestFits, OnlyWhereItDecodesWhatIsAsked) {
    const DecodeRequest luma{"", "", -1, false, true}, frameAt{"", "2.5", 1};
    MediaFeatures older;
    older.fpsMode = false;
    DecodeErrors shared;
    ClipInfo coverFirst = Clip();
    coverFirst.streams = {{0, "video", "mjpeg", true}, {1, "video", "h264"}};
    coverFirst.videoIndex = 1;
    ClipInfo secondVideo = Clip();
    secondVideo.streams.push_back({2, "video", "h264"});
    ClipInfo tenBit = Clip();
    tenBit.pixFmt = "yuv420p10le";
    struct Case {
        const char* what;
        DecodeRequest early;
        ClipInfo clip;
        DecodeRequest request;
        MediaFeatures features;
        bool fits;
    } cases[] = {
        {"the whole clip's luma", luma, Clip(), {"yuv420p", "", -1, false, true}, {}, true},
        {"a frame in the clip's own format", frameAt, Clip(), {"yuv420p", "2.5", 1}, {}, true},
        {"a second video after the first", frameAt, secondVideo, {"yuv420p", "2.5", 1}, {}, true},
        {"cover art before the video", frameAt, coverFirst, {"yuv420p", "2.5", 1}, {}, false},
        {"a format converted to", frameAt, tenBit, {"yuv422p", "2.5", 1}, {}, false},
        {"another time", frameAt, Clip(), {"yuv420p", "2.50", 1}, {}, false},
        {"more frames", frameAt, Clip(), {"yuv420p", "2.5", 2}, {}, false},
        {"whole frames, not the luma", luma, Clip(), {"yuv420p", "", -1}, {}, false},
        {"timed frames", frameAt, Clip(), {"yuv420p", "2.5", 1, true}, {}, false},
        {"an ffmpeg before -fps_mode", frameAt, Clip(), {"yuv420p", "2.5", 1}, older, false},
        {"a shared error sink", luma, Clip(), {"yuv420p", "", -1, false, true, &shared}, {}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EarlyRequestFits(c.early, c.clip, c.request, c.features), c.fits) << c.what;
}

}  // namespace
