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

// The value after option in args, or "" when it is not there.
std::string After(const std::vector<std::string>& args, const std::string& option) {
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == option) return args[i + 1];
    return "";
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
        {"an odd size into H.264 is padded, the luma plane alone in 4:2:0",
         "o.mp4",
         Clip(65, 49, {}),
         {},
         {{"-filter_complex",
           "[0:v:0]extractplanes=y+u+v[p0][p1][p2];"
           "[p0]pad=66:50,fillborders=right=1:bottom=1:mode=smear[q0];"
           "[q0][p1][p2]mergeplanes=0x001020:yuv420p[v]"},
          {"-map", "[v]"}},
         {{"-map", "0:v:0"}},
         "padded to 66x50",
         ""},
        {"an odd size into FFV1 is not",
         "o.nut",
         Clip(65, 49, {}),
         {},
         {{"-map", "0:v:0"}},
         {{"-filter_complex"}},
         "",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const EncodePlan plan =
            PlanEncode(c.clip, {"in.mkv", c.output, "o.part", "yuv420p", c.encoder, {}});
        for (const Args& p : c.present) EXPECT_TRUE(Has(plan.args, p)) << p.front();
        for (const Args& p : c.absent) EXPECT_FALSE(Has(plan.args, p)) << p.front();
        EXPECT_EQ(plan.args.back(), "file:o.part");
        EXPECT_TRUE(Has(plan.args, {"-map_metadata", "1", "-map_chapters", "1"}));
        ExpectLines(plan.notes, c.note);
        ExpectLines(plan.warnings, c.warning);
    }
}

// The pipe carries no colour tags: the encoder's command line gives them
// back from the probe, and the pixel shape with them.
TEST(PlanEncode, ColourAndShapeFromTheProbe) {
    ClipInfo c = Clip(64, 48, {});
    c.colorRange = "tv";
    c.colorPrimaries = "bt709";
    c.pixelAspect = {8, 9};
    const EncodePlan plan = PlanEncode(c, {"in.mp4", "o.mkv", "o.part", "yuv420p", {}, {}});
    EXPECT_TRUE(Has(plan.args, {"-color_range", "tv"}));
    EXPECT_TRUE(Has(plan.args, {"-color_primaries", "bt709"}));
    EXPECT_FALSE(Has(plan.args, {"-colorspace"}));
    EXPECT_TRUE(Has(plan.args, {"-aspect", "512:432"}));
}

// Frames decoded as full range, or converted from RGB, say so whatever the
// probe said; NUT, which records no range, gets a note.
TEST(PlanEncode, TheFramesOwnRangeAndMatrix) {
    const struct {
        const char *output, *probedRange, *probedSpace;
        bool full;
        const char *matrix, *wantRange, *wantSpace;
        bool noted;
    } cases[] = {
        {"o.mkv", "pc", "", true, "", "pc", "", false},
        {"o.mp4", "", "", true, "", "pc", "", false},
        {"o.mkv", "pc", "gbr", true, "bt470bg", "pc", "bt470bg", false},
        {"o.mkv", "tv", "bt709", false, "", "tv", "bt709", false},
        {"o.nut", "pc", "", true, "", "pc", "", true},
        {"o.nut", "tv", "", false, "", "tv", "", false},
    };
    for (const auto& c : cases) {
        ClipInfo clip = Clip(64, 48, {});
        clip.colorRange = c.probedRange;
        clip.colorSpace = c.probedSpace;
        const EncodePlan plan =
            PlanEncode(clip, {"i", c.output, "t", "yuv444p", {}, {}, c.full, c.matrix});
        const std::string at = std::string(c.output) + " " + c.probedRange + " " + c.matrix;
        EXPECT_EQ(After(plan.args, "-color_range"), c.wantRange) << at;
        EXPECT_EQ(After(plan.args, "-colorspace"), c.wantSpace) << at;
        EXPECT_EQ(AnyHas(plan.notes, "NUT records no colour range"), c.noted) << at;
        // Only the output is tagged: a tagged pipe would be squeezed on its way to yuv420p.
        EXPECT_TRUE(Has(plan.args, {"-copyts", "-f", "nut", "-i", "pipe:0"})) << at;
    }
}

// In 4:2:2 an odd height pads the chroma planes' rows too.
TEST(PlanEncode, PaddingIn422PadsEveryPlaneThatGrows) {
    const EncodePlan plan = PlanEncode(Clip(65, 49, {}), {"i", "o.mp4", "t", "yuv422p", {}, {}});
    EXPECT_EQ(After(plan.args, "-filter_complex"),
              "[0:v:0]extractplanes=y+u+v[p0][p1][p2];"
              "[p0]pad=66:50,fillborders=right=1:bottom=1:mode=smear[q0];"
              "[p1]pad=33:50,fillborders=right=0:bottom=1:mode=smear[q1];"
              "[p2]pad=33:50,fillborders=right=0:bottom=1:mode=smear[q2];"
              "[q0][q1][q2]mergeplanes=0x001020:yuv422p[v]");
}

// The frames keep the times the pipe brings, whatever rate the probe
// states, uneven or none: no rate is given, and no note made of one.
TEST(PlanEncode, TimesFromThePipe) {
    ClipInfo none = Clip(64, 48, {});
    none.rate = none.nominalRate = {};
    ClipInfo uneven = Clip(64, 48, {});
    uneven.rate = {24, 1};
    MediaFeatures older;
    older.fpsMode = false;
    for (const ClipInfo& clip : {none, uneven}) {
        const EncodePlan plan = PlanEncode(clip, {"i", "o.mkv", "t", "yuv420p", {}, {}});
        EXPECT_TRUE(Has(plan.args, {"-copyts", "-f", "nut", "-i", "pipe:0", "-i", "file:i"}));
        EXPECT_TRUE(Has(plan.args, {"-fps_mode", "passthrough", "-enc_time_base:v", "-1"}));
        EXPECT_FALSE(Has(plan.args, {"-framerate"}));
        EXPECT_TRUE(plan.notes.empty());
        EXPECT_TRUE(Has(PlanEncode(clip, {"i", "o.mkv", "t", "yuv420p", {}, older}).args,
                        {"-vsync", "passthrough", "-enc_time_base:v", "-1"}));
    }
    // Before 5.1, MP4's last frame would fall out of its edit list.
    const Args mp4 = PlanEncode(uneven, {"i", "o.mp4", "t", "yuv420p", {}, older}).args;
    EXPECT_TRUE(Has(mp4, {"-vsync", "passthrough"}));
    EXPECT_FALSE(Has(mp4, {"-enc_time_base:v"}));
}

TEST(PlanEncode, AnExtensionWithoutAnEncoderIsAUsageError) {
    for (const char* output : {"o.avi", "dir.d/o", "o"}) {
        try {
            PlanEncode(Clip(64, 48, {}), {"i", output, "t", "yuv420p", {}, {}});
            ADD_FAILURE() << output;
        } catch (const HostError& e) {
            EXPECT_EQ(e.code(), kExitUsage);
        }
    }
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
            PlanEncode(clip, {"in.mkv", "out.mkv", "out.tmp.mkv", "yuv420p", {}, {}});
        EXPECT_EQ(After(plan.args, "-color_range"), c.wantRange) << c.space;
        EXPECT_EQ(After(plan.args, "-colorspace"), c.wantSpace) << c.space;
        EXPECT_EQ(After(plan.args, "-color_trc"), c.wantTransfer) << c.space;
        EXPECT_EQ(After(plan.args, "-color_primaries"), c.wantPrimaries) << c.space;
    }
}

}  // namespace
