#include "host/media/clip_encoder.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/system/host_error.h"

namespace {

using Args = std::vector<std::string>;

ClipInfo Clip(int width, int height, std::vector<StreamInfo> others) {
    ClipInfo c;
    c.videoIndex = 0;
    c.width = c.storedWidth = width;
    c.height = c.storedHeight = height;
    c.pixFmt = "yuv420p";
    c.rate = c.nominalRate = {25, 1};
    c.streams.push_back({0, "video", "h264"});
    for (StreamInfo& s : others) c.streams.push_back(s);
    return c;
}

// Whether `part` appears in `args` as consecutive arguments.
bool Has(const Args& args, const Args& part) {
    return std::search(args.begin(), args.end(), part.begin(), part.end()) != args.end();
}

bool AnyHas(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& l : lines)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

// One line holding `text`, or none at all for "".
void ExpectLines(const std::vector<std::string>& lines, const std::string& text) {
    if (text.empty()) {
        EXPECT_TRUE(lines.empty()) << lines.front();
    } else {
        EXPECT_TRUE(AnyHas(lines, text)) << text;
    }
}

// Each output extension and encoder choice, with the streams a source
// brings: the arguments that must appear, those that must not, and what
// the user is told.
TEST(PlanEncode, ContainersStreamsAndEncoderOptions) {
    const StreamInfo aac{1, "audio", "aac"}, pcm{1, "audio", "pcm_s16le"},
        srt{2, "subtitle", "subrip"}, movText{2, "subtitle", "mov_text"};
    const struct {
        const char* name;
        std::string output;
        ClipInfo clip;
        Args encoder;
        std::vector<Args> present, absent;
        const char* note;     // "" none expected
        const char* warning;  // "" none expected
    } cases[] = {
        {"mp4 copies AAC and takes H.264",
         "o.mp4",
         Clip(64, 48, {aac}),
         {},
         {{"-map", "0:v:0"},
          {"-map", "1:1"},
          {"-c:a:0", "copy"},
          {"-c:v", "libx264"},
          {"-f", "mp4"}},
         {},
         "",
         ""},
        {"mp4 encodes PCM to AAC and leaves SubRip out",
         "o.MP4",
         Clip(64, 48, {pcm, srt}),
         {},
         {{"-c:a:0", "aac"}},
         {{"-map", "1:2"}},
         "encoded to aac",
         "subtitle stream 2 (subrip) cannot go into .mp4: left out"},
        {"mov keeps mov_text",
         "o.mov",
         Clip(64, 48, {movText}),
         {},
         {{"-map", "1:2"}, {"-c:s:0", "copy"}, {"-f", "mov"}},
         {},
         "",
         ""},
        {"mkv copies every audio codec and SubRip",
         "o.mkv",
         Clip(64, 48, {pcm, srt}),
         {},
         {{"-c:a:0", "copy"}, {"-c:s:0", "copy"}, {"-f", "matroska"}},
         {},
         "",
         ""},
        {"nut takes FFV1",
         "o.nut",
         Clip(64, 48, {}),
         {},
         {{"-c:v", "ffv1"}, {"-f", "nut"}},
         {{"-c:v", "libx264"}},
         "",
         ""},
        {"encoder options replace the default ones, and any extension goes",
         "o.avi",
         Clip(64, 48, {aac}),
         {"-c:v", "mpeg4"},
         {{"-c:v", "mpeg4"}, {"-c:a:0", "copy"}},
         {{"-c:v", "libx264"}, {"-f", "mp4"}},
         "",
         ""},
        {"an odd size into H.264 is padded",
         "o.mp4",
         Clip(65, 49, {}),
         {},
         {{"-s", "66x50"}},
         {},
         "padded to 66x50",
         ""},
        {"an odd size into FFV1 is not",
         "o.nut",
         Clip(65, 49, {}),
         {},
         {{"-s", "65x49"}},
         {},
         "",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const EncodePlan plan =
            PlanEncode(c.clip, {"in.mkv", c.output, "o.part", "yuv420p", c.encoder});
        for (const Args& p : c.present) EXPECT_TRUE(Has(plan.args, p)) << p[0] << " " << p[1];
        for (const Args& p : c.absent) EXPECT_FALSE(Has(plan.args, p)) << p[0] << " " << p[1];
        EXPECT_EQ(plan.args.back(), "file:o.part");
        EXPECT_TRUE(Has(plan.args, {"-map_metadata", "1", "-map_chapters", "1"}));
        ExpectLines(plan.notes, c.note);
        ExpectLines(plan.warnings, c.warning);
    }
}

// Raw frames carry no colour tags and no pixel shape: the encoder's
// command line gives them back from the probe.
TEST(PlanEncode, ColourAndShapeFromTheProbe) {
    ClipInfo c = Clip(64, 48, {});
    c.colorRange = "tv";
    c.colorPrimaries = "bt709";
    c.pixelAspect = {8, 9};
    const EncodePlan plan = PlanEncode(c, {"in.mp4", "o.mkv", "o.part", "yuv420p", {}});
    EXPECT_TRUE(Has(plan.args, {"-color_range", "tv"}));
    EXPECT_TRUE(Has(plan.args, {"-color_primaries", "bt709"}));
    EXPECT_FALSE(Has(plan.args, {"-colorspace"}));
    EXPECT_TRUE(Has(plan.args, {"-aspect", "512:432"}));
}

TEST(PlanEncode, RateNotes) {
    ClipInfo none = Clip(64, 48, {});
    none.rate = none.nominalRate = {};
    EXPECT_TRUE(AnyHas(PlanEncode(none, {"i", "o.mkv", "t", "yuv420p", {}}).notes, "25 frames/s"));
    ClipInfo uneven = Clip(64, 48, {});
    uneven.rate = {24, 1};
    EXPECT_TRUE(
        AnyHas(PlanEncode(uneven, {"i", "o.mkv", "t", "yuv420p", {}}).notes, "unevenly spaced"));
}

TEST(PlanEncode, AnExtensionWithoutAnEncoderIsAUsageError) {
    for (const char* output : {"o.avi", "dir.d/o", "o"}) {
        try {
            PlanEncode(Clip(64, 48, {}), {"i", output, "t", "yuv420p", {}});
            ADD_FAILURE() << output;
        } catch (const HostError& e) {
            EXPECT_EQ(e.code(), kExitUsage);
        }
    }
}

// The value after option in args, or "" when it is not there.
std::string After(const std::vector<std::string>& args, const std::string& option) {
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == option) return args[i + 1];
    return "";
}

// What ffprobe says goes to ffmpeg's colour options as they spell it, on
// 4.1 as on 7.x: BT.470 transfers are gamma22/gamma28 there, GBR is rgb,
// and the names 4.1 lacks go as numbers.
TEST(PlanEncode, ColourNamesAsTheOptionsSpellThem) {
    const struct {
        const char *range, *space, *transfer, *primaries;
        const char *wantRange, *wantSpace, *wantTransfer, *wantPrimaries;
    } cases[] = {
        {"tv", "bt709", "bt709", "bt709", "tv", "bt709", "bt709", "bt709"},
        {"tv", "bt470bg", "bt470bg", "bt470bg", "tv", "bt470bg", "gamma28", "bt470bg"},
        {"pc", "gbr", "bt470m", "bt470m", "pc", "rgb", "gamma22", "bt470m"},
        {"", "ictcp", "smpte2084", "ebu3213", "", "14", "smpte2084", "jedec-p22"},
        {"", "chroma-derived-nc", "arib-std-b67", "bt2020", "", "12", "arib-std-b67", "bt2020"},
        {"", "chroma-derived-c", "reserved", "reserved", "", "13", "", ""},
    };
    for (const auto& c : cases) {
        ClipInfo clip;
        clip.width = 4;
        clip.height = 2;
        clip.rate = {25, 1};
        clip.colorRange = c.range;
        clip.colorSpace = c.space;
        clip.colorTransfer = c.transfer;
        clip.colorPrimaries = c.primaries;
        const EncodePlan plan =
            PlanEncode(clip, {"in.mkv", "out.mkv", "out.tmp.mkv", "yuv420p", {}});
        EXPECT_EQ(After(plan.args, "-color_range"), c.wantRange) << c.space;
        EXPECT_EQ(After(plan.args, "-colorspace"), c.wantSpace) << c.space;
        EXPECT_EQ(After(plan.args, "-color_trc"), c.wantTransfer) << c.space;
        EXPECT_EQ(After(plan.args, "-color_primaries"), c.wantPrimaries) << c.space;
    }
}

}  // namespace
